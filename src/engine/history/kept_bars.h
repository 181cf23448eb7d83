// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "history/price_bar.h"

// The last bars of one symbol, kept for drawing its move on its prices.
namespace kestova {

// How many of a symbol's last bars are kept to be drawn: about a year of daily bars.
inline constexpr size_t kKeptBars = 250;

struct PriceBarShown {
    std::string date;  // as the file wrote it
    double open = 0;   // NaN in a file of closes alone: a line is drawn instead of candles
    double high = 0;
    double low = 0;
    double close = 0;
    int64_t moment = 0;  // the date as read: milliseconds since 1970 UTC
};

// Keeps the last kKeptBars bars of the bars added, in either order of the file: oldest first
// the earlier ones leave as later ones come; newest first the first rows are the last bars and
// the rest is passed over.
class LastBars {
public:
    void Add(const PriceBar& bar, TimeOrder order);
    // The bars kept, oldest first.
    std::vector<PriceBarShown> OldestFirst() const;

private:
    std::deque<PriceBarShown> kept_;
    bool newestFirst_ = false;
};

}  // namespace kestova
