// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_file.h"

#include "history/history_reader.h"
#include "text/files.h"

namespace kestova {
namespace {

HistoryMove FirstSymbolSwingIn(std::FILE* in, const std::string& path,
                               const HistoryOptions& options,
                               const std::optional<std::string>& wanted,
                               const std::stop_token& stop) {
    HistoryReader reader(in, path, options);
    SymbolSwing swing(SwingRule{kDefaultLookback, std::nullopt});
    HistoryMove move;
    PriceBar bar;
    std::optional<std::string> symbol;  // the one read
    bool ended = false;                 // its rows are over: the rest only lists symbols
    LastBars kept;
    for (long rows = 0;; ++rows) {
        if (rows % 4096 == 0 && stop.stop_requested()) {
            throw Error(ErrorKind::Cancelled, "the reading of " + path + " was stopped",
                        {.file = path});
        }
        try {
            if (!reader.Next(bar)) {
                break;
            }
        } catch (const BadRow& bad) {
            // Read past, as the command line's --skip-bad does, and counted.
            if (!ended && move.skippedRows++ == 0) {
                move.firstSkipped = bad.At(bad.Line(), path);
            }
            continue;
        } catch (const Error&) {
            if (ended) {
                break;  // a fault past the symbol read: the list ends there
            }
            throw;
        }
        if (!reader.HasSymbols()) {
            // One instrument: every row is its.
        } else if (move.symbols.empty() || move.symbols.back().symbol != bar.symbol) {
            if (move.symbols.size() == kListedSymbols && ended) {
                break;
            }
            if (move.symbols.size() < kListedSymbols) {
                move.symbols.push_back({bar.symbol, bar.name});
            }
        }
        if (ended || (wanted && bar.symbol != *wanted)) {
            continue;
        }
        if (symbol && bar.symbol != *symbol) {
            ended = true;
            continue;
        }
        symbol = bar.symbol;
        move.name = bar.name;
        swing.Add(bar, reader.Order());
        kept.Add(bar, reader.Order());
    }
    std::optional<SwingResult> result = swing.Result();
    if (!result) {
        if (wanted) {
            throw Error(ErrorKind::NoBars, path + " holds no rows of " + *wanted,
                        {.file = path, .found = *wanted});
        }
        if (move.skippedRows > 0) {
            throw *move.firstSkipped;  // nothing but bad rows
        }
        throw Error(ErrorKind::NoBars, path + " holds no bar", {.file = path});
    }
    result->symbol = symbol.value_or("");
    result->lastBars = kept.OldestFirst();
    move.swing = std::move(*result);
    move.daysWithoutTrading = reader.DaysWithoutTrading();
    move.rowsAtOrBelowZero = reader.RowsAtOrBelowZero();
    return move;
}

}  // namespace

HistoryMove FirstSymbolSwing(const std::string& path, DayOrder dayOrder,
                             const std::optional<std::string>& wanted, std::stop_token stop) {
    const FileHandle in = OpenRegularFile(path);
    // The reader finds the file's encoding from the file, as the command line's does.
    return FirstSymbolSwingIn(in.get(), path, {{}, {}, true, {}, dayOrder}, wanted, stop);
}

}  // namespace kestova
