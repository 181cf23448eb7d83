// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "history/history_reader.h"
#include "history/market_files.h"
#include "reading/date_reading.h"
#include "swings/periods.h"
#include "swings/swing.h"

// A price history file read for its move, as the window reads a file it is given: its first
// symbol (or the one asked for), past its bad rows, with the symbols it holds.
namespace kestova {

// One symbol's move of a price history, and the bad rows read past to find it.
struct HistoryMove {
    SwingResult swing;                   // its symbol and last bars filled
    std::string name;                    // the symbol's name, where the file gives one
    long skippedRows = 0;                // bad rows passed over
    std::optional<BadRow> firstSkipped;  // the first of them
    long daysWithoutTrading = 0;         // rows without prices, passed over
    long rowsAtOrBelowZero = 0;          // rows of prices at or below 0, passed over
    // A file of many symbols: its symbols in the file's order, up to kListedSymbols.
    std::vector<SymbolName> symbols;
};
// More symbols than any market holds; a file of more lists its first ones.
inline constexpr size_t kListedSymbols = 1'000'000;

// What the user told of a file the reader could not read alone: which of 03/04/2024 is the
// month, the encoding (iconv's name) and the columns' roles by position ("date", "time",
// "open", "high", "low", "close", "volume", "-" for one to pass over), as --columns names them.
struct ReadingChoices {
    DayOrder dayOrder = DayOrder::Unknown;
    std::optional<std::string> encoding = {};
    std::optional<std::vector<std::string>> columns = {};
    std::optional<std::string> dateFormat = {};  // strptime-style, as --date-format takes it
};

// How the reader reads a file by what the user told of it: every bar's open and volume too, as
// the window shows them; stopped once `stop` is asked for.
HistoryOptions ReadingOptions(const ReadingChoices& choices, std::stop_token stop = {});

// The swing of the first symbol of the price history in `path` (the whole file for a file of
// one instrument), or of `wanted` in a file of many, by the default rule, with its bars (the
// last kWindowBars); bad rows up to its end are passed over and counted, and a file of many
// symbols lists them. `choices` settle what the file leaves open (dates such as 03/04/2024)
// or the reader could not tell (the encoding, the columns); without them the encoding is the
// one its text shows. Only regular files are read, packed or not. Throws
// Error with the reason when the file cannot be read, lacks the columns, holds no bar, or not
// `wanted`; and of the kind Cancelled once `stop` is asked for.
HistoryMove FirstSymbolSwing(const std::string& path, const ReadingChoices& choices = {},
                             const std::optional<std::string>& wanted = std::nullopt,
                             std::stop_token stop = {});

// The move of a history's bars (oldest first, as FirstSymbolSwing keeps them) combined into
// bars of `period`, by the default rule, with the combined bars: what the command line's
// --period gives for the same file. `now` is the moment the latest period is measured against;
// `latestInProgress`, where given, says whether it still runs. Throws Error where the period is
// finer than the bars, or there are none.
SwingResult SwingOfPeriod(const std::vector<PriceBarShown>& bars, const Period& period, int64_t now,
                          bool* latestInProgress = nullptr);

// How price met each ratio in the retracements of the zigzag legs of `bars` (oldest first) by
// `percent`, as the command line's --stats --swing counts them for the same bars.
RetracementTally StatsOfBars(const std::vector<PriceBarShown>& bars, double percent,
                             const RetracementRule& rule);

// The last `count` completed legs of the zigzag of `bars` (oldest first) by `percent`, oldest
// first: what the command line's --legs --swing gives for the same bars.
std::vector<Swing> LegsOfBars(const std::vector<PriceBarShown>& bars, double percent, long count);

// A file's first lines as the user is shown them to give its columns their roles: decoded
// from `encoding` (else from the encoding its text shows) and split into cells.
struct FilePreview {
    std::string encoding;  // iconv's name of the encoding read; "UTF-8" for UTF-8 or ASCII
    std::vector<std::vector<std::string>> rows;
    size_t columns = 0;  // the most cells of a row
};
// Of a regular file, a gzip file or a zip archive's first member; at most `lines` lines of its
// first 64 KiB. Throws Error where it cannot be read, is no text or is not in `encoding`.
FilePreview PreviewOf(const std::string& path, const std::optional<std::string>& encoding,
                      size_t lines = 20);

}  // namespace kestova
