// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/kept_bars.h"

#include <algorithm>
#include <utility>

namespace kestova {

void LastBars::Add(const PriceBar& bar, TimeOrder order) {
    newestFirst_ = order == TimeOrder::NewestFirst;
    if (most_ == 0) {
        cut_ = true;
        return;
    }
    if (kept_.size() < most_) {
        kept_.push_back({bar.date, bar.open, bar.high, bar.low, bar.close, bar.moment, bar.volume});
        return;
    }
    cut_ = true;
    if (newestFirst_) {
        return;
    }
    // Full: the newest takes the place of the oldest, which moves on by one.
    PriceBarShown& slot = kept_[oldest_];
    slot.date.assign(bar.date);
    slot.open = bar.open;
    slot.high = bar.high;
    slot.low = bar.low;
    slot.close = bar.close;
    slot.moment = bar.moment;
    slot.volume = bar.volume;
    oldest_ = (oldest_ + 1) % most_;
}

std::vector<PriceBarShown> LastBars::Take() {
    std::rotate(kept_.begin(), kept_.begin() + static_cast<long>(oldest_), kept_.end());
    if (newestFirst_) {
        std::reverse(kept_.begin(), kept_.end());
    }
    oldest_ = 0;
    return std::exchange(kept_, {});
}

}  // namespace kestova
