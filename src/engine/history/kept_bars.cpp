// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/kept_bars.h"

#include <algorithm>

namespace kestova {

void LastBars::Add(const PriceBar& bar, TimeOrder order) {
    newestFirst_ = order == TimeOrder::NewestFirst;
    if (newestFirst_ && kept_.size() >= kKeptBars) {
        return;
    }
    kept_.push_back({bar.date, bar.open, bar.high, bar.low, bar.close, bar.moment});
    if (kept_.size() > kKeptBars) {
        kept_.pop_front();
    }
}

std::vector<PriceBarShown> LastBars::OldestFirst() const {
    std::vector<PriceBarShown> bars(kept_.begin(), kept_.end());
    if (newestFirst_) {
        std::reverse(bars.begin(), bars.end());
    }
    return bars;
}

}  // namespace kestova
