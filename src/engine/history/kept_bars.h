// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "history/price_bar.h"

// The last bars of one symbol, kept for drawing its move on its prices.
namespace kestova {

// How many of a symbol's last bars a picture of its move draws: about a year of daily bars.
inline constexpr size_t kKeptBars = 250;
// How many of a symbol's bars the window keeps to be seen: its whole history, up to about
// eight thousand years of daily bars, or four years of minute bars traded day and night.
inline constexpr size_t kWindowBars = 2'000'000;

struct PriceBarShown {
    std::string date;  // as the file wrote it
    double open = 0;   // NaN in a file of closes alone: a line is drawn instead of candles
    double high = 0;
    double low = 0;
    double close = 0;
    int64_t moment = 0;            // the date as read: milliseconds since 1970 UTC
    double volume = std::nan("");  // NaN where the file gives none
};

// Keeps the last `most` of the bars added, in either order of the file: oldest first the
// earlier ones leave as later ones come; newest first the first rows are the last bars and
// the rest is passed over. The bars are held in one array that grows only as bars come.
class LastBars {
public:
    explicit LastBars(size_t most = kKeptBars) : most_(most) {}
    void Add(const PriceBar& bar, TimeOrder order);
    // True once bars were passed over because more came than are kept.
    bool Cut() const { return cut_; }
    // The bars kept, oldest first; they are given away, leaving none.
    std::vector<PriceBarShown> Take();

private:
    size_t most_;
    std::vector<PriceBarShown> kept_;
    size_t oldest_ = 0;  // where the oldest bar stands, once the array is full
    bool newestFirst_ = false;
    bool cut_ = false;
};

}  // namespace kestova
