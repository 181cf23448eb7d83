// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/keyed_hash.h"
#include "history/history_reader.h"
#include "input.h"
#include "levels_output.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "parallel_run.h"
#include "plot.h"
#include "ratios/ratio_list.h"
#include "screen.h"
#include "swings/swing.h"

// A history's symbols read and each one's result written as its rows end: the work every
// history run shares, whether it reads a file on one thread, the parts of a file on several, or
// the files of a market.
namespace kestova::cli {

// A line as a reader numbered it: its number in the file is counted only for a message.
struct ReadLine {
    const HistoryReader& reader;
    long line;
    long InFile() const { return reader.FileLine(line); }
};

// Each symbol's result as its rows end: its levels, its screen row or its picture.
class SymbolResults {
public:
    SymbolResults(const Options& options, const HistorySettings& settings, const RatioList& ratios,
                  Format format, bool symbols)
        : options_(options),
          settings_(settings),
          ratios_(ratios),
          format_(format),
          symbols_(symbols),
          screen_(settings.screen.Any()
                      ? std::optional<ScreenRows>(std::in_place, settings.screen, format)
                      : std::nullopt),
          rule_(settings.rule) {
        if (rule_.stats) {
            rule_.stats->ratios = ratios.values;  // the list's ratios are tallied
        }
    }

    const SwingRule& Rule() const { return rule_; }
    bool Screens() const { return screen_.has_value(); }
    ScreenRows* Screen() { return screen_ ? &*screen_ : nullptr; }
    // A file of one instrument: the symbol its rows go by in machine output (its file name's
    // stem), so that one file gives the columns a market gives.
    void SetFileSymbol(std::string symbol) { fileSymbol_ = std::move(symbol); }
    // The file's name column, where it has one: a screen's rows give each symbol's name.
    void SetNames(bool names) {
        if (screen_) {
            screen_->SetNames(names);
        }
    }
    // A symbol's first bar comes.
    void StartSymbol(const std::string& name) {
        if (screen_) {
            screen_->StartSymbol(name);
        }
    }
    void SetPlotter(Plotter* plotter) { plotter_ = plotter; }
    // --period, and the moment its latest period is measured against.
    const std::optional<kestova::Period>& Period() const { return settings_.period; }
    Moment Now() const { return settings_.now; }
    // With --period: whether the symbol's latest combined bar is of a period still running.
    void SetLatestInProgress(bool inProgress) { latestInProgress_ = inProgress; }
    // Whether the bar counts: none after --as-of.
    bool Takes(const PriceBar& bar) const {
        return !settings_.asOf || bar.moment <= *settings_.asOf;
    }
    // A bar of the symbol being read, for a screen.
    void AddBar(const PriceBar& bar, TimeOrder order) { screen_->AddBar(bar, order); }

    // Writes the result of `symbol`, whose last line is `line`; false when it has none or it
    // cannot be computed (then says why, or throws when the file is of one symbol or rows are
    // not skipped).
    bool Write(Output& out, Reports& reports, const std::string& symbol, ReadLine line,
               SymbolSwing& finder, long taken);

    // The one symbol's JSON object of a file with a symbol column, once it has been read (as
    // an item of an array: without its line end).
    void WriteOnlyResult(Output& out, bool asItem = false) {
        if (onlyResult_) {
            WriteJson(out, *onlyResult_, !asItem);
        }
    }
    bool HoldsOnlyResult() const { return onlyResult_.has_value(); }

    // Whether a result was written; the CSV header's length when one was.
    bool WroteResult() const { return wroteResult_ || (screen_ && screen_->WroteRow()); }
    uintmax_t HeaderBytes() const { return screen_ ? screen_->HeaderBytes() : headerBytes_; }

    // The one mode a picture or a screen takes: the one --mode gives, else the one that fits
    // the move.
    Mode OneModeFor(Direction direction) const {
        const bool oneMode = options_.modesGiven && options_.modes.size() == 1;
        return oneMode ? options_.modes.front() : FittingMode(direction);
    }

private:
    // A symbol whose levels cannot be computed: the run stops there, or with --skip-bad it
    // is said and passed over (false).
    bool Unusable(Reports& reports, const std::string& who, ReadLine line, const Error& e) const;

    // The screen's row of a symbol, where it has one. False where its levels cannot be
    // computed (said, or thrown as for the levels).
    bool WriteScreen(Output& out, Reports& reports, const std::string& symbol, ReadLine line,
                     const SwingResult& found, const std::string& who);

    const Options& options_;
    const HistorySettings& settings_;
    const RatioList& ratios_;
    Format format_;
    bool symbols_;
    std::optional<ScreenRows> screen_;
    Plotter* plotter_ = nullptr;
    std::optional<SingleResult> onlyResult_;
    bool wroteResult_ = false;
    bool latestInProgress_ = false;
    std::optional<std::string> fileSymbol_;
    uintmax_t headerBytes_ = 0;
    SwingRule rule_;
};

// What reading the file, or one part of it, came to.
struct ReadOutcome {
    long skipped = 0;
    long bars = 0;
    long daysWithoutTrading = 0;
    long rowsWidened = 0;  // bars whose close or open lay outside their range
    bool sawDayOrderDates = false;
    // A part of a file read on its own thread lists a hash of each symbol's name, in the order
    // they came, for the check that no symbol's rows come apart across the parts.
    bool listSymbols = false;
    std::vector<NameHash> symbols;
    TextEncoding encoding = TextEncoding::Undecided;  // what the part found of the encoding
    long encodingDecidedAt = 0;
    long rowsAtOrBelowZero = 0;
    // A bad row came before the first bar: read by one thread, it would have come while the
    // symbol before it was still being read.
    bool badRowFirst = false;
    // Its last symbol said something as it ended ("no bars", a move it cannot use): one thread
    // would say it after a bad row at the start of the next part.
    bool endSaid = false;
    // The files of a market count the reader's notes by kind (a title line passed over, a
    // file read as GB18030) rather than say each: a folder of exports would say them
    // thousands of times.
    bool countNotes = false;
    std::array<long, ReaderNote::kKinds> notes{};  // by ReaderNote::Kind

    // Counts what `other` read in with this: its rows, the rows passed over, the notes.
    void Add(const ReadOutcome& other) {
        skipped += other.skipped;
        bars += other.bars;
        daysWithoutTrading += other.daysWithoutTrading;
        rowsWidened += other.rowsWidened;
        rowsAtOrBelowZero += other.rowsAtOrBelowZero;
        for (size_t n = 0; n < notes.size(); ++n) {
            notes[n] += other.notes[n];
        }
    }
};

// The rows --near kept on the threads (`kept`, by task), written nearest first.
void WriteNearestFirst(const Screen& screen, Format format, const PrintStyle& style, bool names,
                       std::vector<std::vector<NearRow>>& kept);

// What the user gave that changes what the command line advises.
Given GivenBy(const Options& options);

// A note of the reader's, as the command line says it.
std::string NoteText(const ReaderNote& note);

// Reads every bar and writes each symbol's result: the work of one thread. A bad row that is
// not passed over ends it, thrown as it is.
void ReadSymbols(const Options& options, HistoryReader& reader, SymbolResults& results, Output& out,
                 Reports& reports, ReadOutcome& outcome, Plotter* plotter = nullptr);

// The format a run writes: the one asked for, where it fits (a file of many symbols takes no
// table), else its default.
Format FormatFor(const Options& options, bool symbols);

// The exit status of a history run, once its output is written; says the days passed over.
// `name` is how the input is called.
int EndStatus(const std::string& name, const ReadOutcome& total);

// A reader's error as the command line says it; a bad row that stops the run says so.
[[noreturn]] void Stop(const Error& error, const Options& options);

// Runs `read`, saying a reader's error as the command line does.
template <typename F>
auto Phrasing(const Options& options, F&& read) {
    try {
        return read();
    } catch (const UsageError&) {
        throw;
    } catch (const Error& e) {
        Stop(e, options);
    }
}

// What the reader is asked for: the user's encoding, date format and columns.
HistoryOptions ReaderOptions(const Options& options, const HistorySettings& settings,
                             bool readOpen);

}  // namespace kestova::cli
