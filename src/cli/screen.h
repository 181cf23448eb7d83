// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/price_bar.h"
#include "options.h"
#include "output.h"
#include "ratios/levels.h"
#include "ratios/ratio_list.h"

namespace kestova::cli {

// A row of --near: the level of a symbol's move nearest its price.
struct NearRow {
    std::string symbol;
    std::string name;
    Mode mode = Mode::Rise;
    std::string ratio;
    double level = 0;
    double price = 0;
    double distance = 0;  // level - price
    double percent = 0;   // of the price
};

// The rows of a screen, a symbol at a time, in csv (one header) or jsonl: --near writes the
// level nearest the price where it lies within the percentage, --crossed the last level the
// close crossed in the last N bars. A file with a column of names gives each symbol's name.
// With --sort distance, the rows of --near are kept, to be written in order once all are found.
class ScreenRows {
public:
    ScreenRows(const Screen& screen, Format format) : screen_(screen), format_(format) {}

    void SetNames(bool names) { names_ = names; }
    // A symbol's first bar comes: what was kept of the one before is forgotten.
    void StartSymbol(const std::string& name);
    // A bar of the symbol being read: --crossed keeps its last N + 1 closes.
    void AddBar(const PriceBar& bar, TimeOrder order);
    // The symbol's row, where it has one, from `levels` (of `mode`, one per ratio) and
    // `price`.
    void Finish(Output& out, const std::string& symbol, Mode mode, const RatioList& ratios,
                const std::vector<double>& levels, double price);

    bool WroteRow() const { return wroteRow_; }
    // Whether the screen is --near's.
    bool Near() const { return screen_.nearPercent.has_value(); }
    uintmax_t HeaderBytes() const { return headerBytes_; }

    // The rows kept for sorting, in the order they were found.
    std::vector<NearRow> TakeKept() { return std::exchange(kept_, {}); }
    // Writes `rows` nearest first (the order they came in among equals), with the header.
    void WriteSorted(Output& out, std::vector<NearRow> rows);

private:
    void WriteNear(Output& out, const NearRow& row);
    // The header before the first row, CSV's, where the file has names with their column.
    void Header(Output& out, std::string text);

    Screen screen_;
    Format format_;
    bool names_ = false;
    std::string name_;  // of the symbol being read
    // --crossed: its last closes, with their dates as written and as read.
    struct Close {
        double price;
        std::string date;
        int64_t moment;
    };
    std::deque<Close> closes_;
    bool newestFirst_ = false;  // its rows are newest first
    bool wroteRow_ = false;
    uintmax_t headerBytes_ = 0;
    std::vector<NearRow> kept_;
};

}  // namespace kestova::cli
