// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "history/market_files.h"
#include "reading/date_reading.h"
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

// The swing of the first symbol of the price history in `path` (the whole file for a file of
// one instrument), or of `wanted` in a file of many, by the default rule, with its bars (the
// last kWindowBars); bad rows up to its end are passed over and counted, and a file of many
// symbols lists them. `dayOrder` settles dates such as 03/04/2024 where the file does not.
// Only a regular file is read, in the encoding its text shows (UTF-8, or GB18030). Throws
// Error with the reason when the file cannot be read, lacks the columns, holds no bar, or not
// `wanted`; and of the kind Cancelled once `stop` is asked for.
HistoryMove FirstSymbolSwing(const std::string& path, DayOrder dayOrder = DayOrder::Unknown,
                             const std::optional<std::string>& wanted = std::nullopt,
                             std::stop_token stop = {});

}  // namespace kestova
