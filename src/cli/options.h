// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "ratios/levels.h"
#include "reading/date_reading.h"
#include "swings/periods.h"
#include "swings/swing.h"

// The command line's options: parsed strictly, checked before any input is read.
namespace kestova::cli {

enum class Format { Table, Csv, Json, Jsonl };  // tsv is Csv, written apart by tabs

struct Options {
    std::optional<std::string> low;
    std::optional<std::string> high;
    std::optional<std::string> offset;
    std::optional<std::string> price;
    std::optional<std::string> ratios;
    std::optional<std::string> ini;
    std::optional<std::string> batch;
    std::optional<std::string> encoding;  // of the batch or history input; UTF-8 without it
    std::optional<std::string> history;   // a price history to find the move in
    // Every path --history names: a file, or the files and folders of a market (its first is
    // `history`).
    std::vector<std::string> historyPaths;
    std::optional<std::string> lookback;    // bars the lookback rule looks at
    std::optional<std::string> swing;       // the zigzag rule's turn, in percent
    std::optional<std::string> dateFormat;  // strptime-style, for the history's dates
    std::optional<std::string> jobs;        // threads for a file of many symbols or rows
    std::optional<std::string> plot;        // an SVG file to draw the history's move in
    std::optional<std::string> symbol;      // the symbol --plot draws
    std::optional<std::string> columns;     // the history's columns by position
    std::optional<std::string> near;        // a screen: symbols within this percent of a level
    std::optional<std::string> crossed;     // a screen: symbols that crossed a level lately
    std::optional<std::string> sort;        // the screen's order: distance
    std::optional<std::string> asOf;        // the history's bars up to this date alone
    std::optional<std::string> period;      // the bars combined into weeks, months, minutes
    std::optional<std::string> legs;        // the zigzag's last legs, printed
    std::optional<std::string> confluence;  // where those legs' levels meet, within this %
    bool stats = false;                     // how price met each level in the past legs
    bool watch = false;                     // the screen kept, its new events printed
    // Not an option: the paths are files of one market (those --watch saw written), read as
    // the market reads them whatever their number.
    bool market = false;
    bool quiet = false;                    // no notes on standard error, problems alone
    bool notify = false;                   // --watch's events as desktop notifications too
    std::optional<std::string> output;     // standard output written whole to this file
    std::optional<std::string> tolerance;  // of --stats, in the ratio's units
    std::optional<std::string> after;      // --stats: the bars the close is measured over
    std::optional<std::string> from;       // projections from this price, after the move
    std::vector<Mode> modes;               // the modes shown, in menu order
    bool modesGiven = false;               // --mode was on the command line
    std::optional<Format> format;
    bool tsv = false;                     // --format tsv: the CSV rows, apart by tabs
    std::optional<std::string> decimals;  // the most decimals numbers are printed with
    Scale scale = Scale::Linear;          // of rebound and pullback levels
    bool skipBad = false;
    bool bom = false;  // a UTF-8 byte-order mark first, for spreadsheets
    bool help = false;
    bool where = false;
    bool version = false;
};

// A mistake in the command line; reported with a hint to --help.
class UsageError : public Error {
public:
    explicit UsageError(const std::string& message) : Error(ErrorKind::Usage, message) {}
};

// Throws UsageError.
Options ParseOptions(int argc, char** argv);

// The number an option's value `text` gives; a text that is none is the option's usage error,
// naming it ("--low: 'x' is not a valid floating point value").
double NumberOption(const std::string& text, const char* option);

// The threads --jobs asks for, if it is given; throws UsageError for fewer than one.
std::optional<int> JobsOption(const Options& options);

// The price --price gives, if any; throws UsageError for one that cannot be placed among levels.
std::optional<double> PriceOption(const Options& options);

// A screen of a market: --near P (percent) or --crossed N (bars).
struct Screen {
    std::optional<double> nearPercent;
    std::optional<long> crossedBars;
    bool sortByDistance = false;  // --sort distance
    bool Any() const { return nearPercent || crossedBars; }
};

// What a history run's options ask, read once, before the file is read: every thread's run
// shares it.
struct HistorySettings {
    SwingRule rule;
    Screen screen;
    std::optional<Moment> asOf;
    // --period: the bars combined before the move is found, the latest period measured
    // against `now` (--as-of, else the clock).
    std::optional<Period> period;
    Moment now = 0;
    std::optional<double> confluence;  // --confluence: the zones' width, in percent
    // --stats: every symbol's retracements, and the market's total of them.
    std::shared_ptr<class StatsTotal> statsTotal;
    std::optional<double> price;
    double offset = 0;
    std::optional<double> from;  // --from: projections from this price
    // --columns: the names of the columns by position.
    std::optional<std::vector<std::string>> columns;
};

// The --decimals asked for, if any: a whole number from 0 to 17; throws UsageError.
std::optional<int> DecimalsOption(const Options& options);

// Reads the options of a --history run; throws UsageError for a value it cannot take.
HistorySettings HistorySettingsFrom(const Options& options);

}  // namespace kestova::cli
