// SPDX-License-Identifier: GPL-3.0-or-later
#include "swings/swing.h"

#include <algorithm>

#include "base/error.h"

namespace kestova {

namespace {

// The result of a move between two extremes: up when the low came first (or with the high).
SwingResult MoveBetween(SwingPoint low, SwingPoint high, double lastClose, long bars) {
    SwingResult result;
    result.move.direction = low.bar <= high.bar ? Direction::Up : Direction::Down;
    result.move.low = std::move(low);
    result.move.high = std::move(high);
    result.lastClose = lastClose;
    result.bars = bars;
    return result;
}

}  // namespace

void LookbackSwing::Add(const PriceBar& bar) {
    const long index = bars_++;
    lastClose_ = bar.close;
    if (count_ == 0) {
        // The whole history: only the extremes so far; of equal ones the later counts.
        if (index == 0 || bar.low <= low_.price) {
            low_ = {bar.low, bar.date, index, bar.moment};
        }
        if (index == 0 || bar.high >= high_.price) {
            high_ = {bar.high, bar.date, index, bar.moment};
        }
        return;
    }
    if (static_cast<long>(ring_.size()) < count_) {
        ring_.push_back({bar.low, bar.high, ShortText(bar.date), bar.moment});
        return;
    }
    Kept& slot = ring_[static_cast<size_t>(index % count_)];
    Leave(index - count_, slot);
    slot.low = bar.low;
    slot.high = bar.high;
    slot.date.Assign(bar.date);
    slot.moment = bar.moment;
}

void LookbackSwing::Leave(long bar, Kept& kept) {
    // A bar whose low is not below a later bar's is neither the lowest low of a stretch that
    // reaches the window nor the latest bar below any price: it leaves the stack. Likewise
    // for highs.
    if (beforeDates_.empty()) {
        // A year of daily bars without growing: this runs for every bar of every symbol.
        for (std::vector<Before>* stack : {&lowsBefore_, &highsBefore_}) {
            stack->reserve(256);
        }
        beforeDates_.reserve(256);
    }
    const size_t date = beforeDates_.size();
    beforeDates_.push_back(std::move(kept.date));
    while (!lowsBefore_.empty() && lowsBefore_.back().price >= kept.low) {
        lowsBefore_.pop_back();
    }
    lowsBefore_.push_back({kept.low, bar, date, kept.moment});
    while (!highsBefore_.empty() && highsBefore_.back().price <= kept.high) {
        highsBefore_.pop_back();
    }
    highsBefore_.push_back({kept.high, bar, date, kept.moment});
    if (beforeDates_.size() > 2 * (lowsBefore_.size() + highsBefore_.size()) + 4096) {
        CompactDates();
    }
}

void LookbackSwing::CompactDates() {
    std::vector<size_t> used;
    used.reserve(lowsBefore_.size() + highsBefore_.size());
    for (const std::vector<Before>* stack : {&lowsBefore_, &highsBefore_}) {
        for (const Before& before : *stack) {
            used.push_back(before.date);
        }
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<ShortText> dates;
    dates.reserve(used.size());
    for (const size_t date : used) {
        dates.push_back(std::move(beforeDates_[date]));
    }
    for (std::vector<Before>* stack : {&lowsBefore_, &highsBefore_}) {
        for (Before& before : *stack) {
            before.date = static_cast<size_t>(
                std::lower_bound(used.begin(), used.end(), before.date) - used.begin());
        }
    }
    beforeDates_ = std::move(dates);
}

std::optional<SwingResult> LookbackSwing::Result() const {
    if (bars_ == 0) {
        return std::nullopt;
    }
    if (count_ == 0) {
        return MoveBetween(low_, high_, lastClose_, bars_);
    }
    // The window's bars, oldest first; of equal extremes the later counts.
    const long first = bars_ > count_ ? bars_ - count_ : 0;
    long low = first;
    long high = first;
    auto at = [&](long bar) -> const Kept& { return ring_[static_cast<size_t>(bar % count_)]; };
    for (long bar = first; bar < bars_; ++bar) {
        const Kept& kept = at(bar);
        if (kept.low <= at(low).low) {
            low = bar;
        }
        if (kept.high >= at(high).high) {
            high = bar;
        }
    }
    SwingPoint lowPoint{at(low).low, std::string(at(low).date.View()), low, at(low).moment};
    SwingPoint highPoint{at(high).high, std::string(at(high).date.View()), high, at(high).moment};
    // The bars before the window as far back as the latest one below `price` (above it, for
    // highs): the bars after that one.
    auto after = [](const std::vector<Before>& beyond, auto isBeyond) {
        const auto end = std::partition_point(beyond.begin(), beyond.end(), isBeyond);
        return end == beyond.begin() ? -1L : std::prev(end)->bar;
    };
    auto firstAfter = [](const std::vector<Before>& stack, long bar) {
        return std::partition_point(stack.begin(), stack.end(),
                                    [bar](const Before& p) { return p.bar <= bar; });
    };
    if (high == first && low > high) {
        // A fall cut short: its high is the highest since the prices were last below its low.
        const double floor = lowPoint.price;
        const long since = after(lowsBefore_, [floor](const Before& p) { return p.price < floor; });
        const auto begun = firstAfter(highsBefore_, since);
        if (begun != highsBefore_.end() && begun->price > highPoint.price) {
            highPoint = PointOf(*begun);
        }
    } else if (low == first && low <= high) {
        // A rise cut short: its low is the lowest since the prices were last above its high.
        const double ceiling = highPoint.price;
        const long since =
            after(highsBefore_, [ceiling](const Before& p) { return p.price > ceiling; });
        const auto begun = firstAfter(lowsBefore_, since);
        if (begun != lowsBefore_.end() && begun->price < lowPoint.price) {
            lowPoint = PointOf(*begun);
        }
    }
    return MoveBetween(std::move(lowPoint), std::move(highPoint), lastClose_, bars_);
}

void NewestFirstLookbackSwing::Add(const PriceBar& bar) {
    const long row = bars_++;
    if (row == 0) {
        lastClose_ = bar.close;
    }
    if (count_ != 0 && row >= count_) {
        FollowBack(bar, row);
        return;
    }
    // Of equal extremes the later counts: here the one nearer the top of the file.
    if (row == 0 || bar.low < low_.price) {
        low_ = {bar.low, bar.date, row, bar.moment};
    }
    if (row == 0 || bar.high > high_.price) {
        high_ = {bar.high, bar.date, row, bar.moment};
    }
}

void NewestFirstLookbackSwing::FollowBack(const PriceBar& bar, long row) {
    if (follow_ == Follow::Unknown) {
        // Rows count from the newest: the window's oldest bar is row count_ - 1, and a move
        // is up when its low is the older end (or the same bar).
        const long edge = count_ - 1;
        const bool up = low_.bar >= high_.bar;
        follow_ = !up && high_.bar == edge ? Follow::High
                  : up && low_.bar == edge ? Follow::Low
                                           : Follow::Done;
    }
    // Of equal extremes the later counts: an older row must go beyond.
    if (follow_ == Follow::High) {
        if (bar.low < low_.price) {
            follow_ = Follow::Done;
        } else if (bar.high > high_.price) {
            high_ = {bar.high, bar.date, row, bar.moment};
        }
    } else if (follow_ == Follow::Low) {
        if (bar.high > high_.price) {
            follow_ = Follow::Done;
        } else if (bar.low < low_.price) {
            low_ = {bar.low, bar.date, row, bar.moment};
        }
    }
}

std::optional<SwingResult> NewestFirstLookbackSwing::Result() const {
    if (bars_ == 0) {
        return std::nullopt;
    }
    // Rows were counted from the top of the file; bars count from the oldest.
    return MoveBetween({low_.price, low_.date, bars_ - 1 - low_.bar, low_.moment},
                       {high_.price, high_.date, bars_ - 1 - high_.bar, high_.moment}, lastClose_,
                       bars_);
}

void ZigzagSwing::Add(const PriceBar& bar) {
    const long index = bars_++;
    lastClose_ = bar.close;
    if (tally_) {
        tally_->Bar(index, bar.close);
    }
    const SwingPoint low{bar.low, bar.date, index, bar.moment};
    const SwingPoint high{bar.high, bar.date, index, bar.moment};
    switch (trend_) {
        case Trend::Unknown:
            if (index == 0 || low.price <= firstLow_.price) {
                firstLow_ = low;
            }
            if (index == 0 || high.price >= firstHigh_.price) {
                firstHigh_ = high;
            }
            // The first leg's start is known on the bar that leaves it far enough.
            if (firstLow_.bar < firstHigh_.bar &&
                firstHigh_.price >= firstLow_.price * (1 + fraction_)) {
                trend_ = Trend::Rising;
                pivot_ = firstLow_;
                pivotConfirmed_ = SwingPoint{bar.close, bar.date, index, bar.moment};
                extreme_ = firstHigh_;
            } else if (firstHigh_.bar < firstLow_.bar &&
                       firstLow_.price <= firstHigh_.price * (1 - fraction_)) {
                trend_ = Trend::Falling;
                pivot_ = firstHigh_;
                pivotConfirmed_ = SwingPoint{bar.close, bar.date, index, bar.moment};
                extreme_ = firstLow_;
            }
            break;
        case Trend::Rising:
        case Trend::Falling: {
            // A leg goes on where a bar passes its extreme and ends where a bar turns back far
            // enough. A bar that only ties the extreme is checked for the turn first: the turn
            // ends the leg at the earlier extreme; without a turn the later of equal extremes
            // counts.
            const bool rising = trend_ == Trend::Rising;
            const SwingPoint& ahead = rising ? high : low;
            const SwingPoint& back = rising ? low : high;
            const bool beyond =
                rising ? ahead.price > extreme_.price : ahead.price < extreme_.price;
            const bool turned = rising ? back.price <= extreme_.price * (1 - fraction_)
                                       : back.price >= extreme_.price * (1 + fraction_);
            if (beyond) {
                extreme_ = ahead;
            } else if (turned) {
                // This bar confirms the leg's extreme: the leg is complete.
                const SwingPoint confirmed{bar.close, bar.date, index, bar.moment};
                completed_ =
                    rising ? Swing{pivot_, extreme_, Direction::Up, pivotConfirmed_, confirmed}
                           : Swing{extreme_, pivot_, Direction::Down, confirmed, pivotConfirmed_};
                if (legsKept_ > 0) {
                    legs_.push_back(*completed_);
                    if (static_cast<long>(legs_.size()) > legsKept_) {
                        legs_.pop_front();
                    }
                }
                if (tally_) {
                    tally_->Leg(*completed_, index, bar.close);
                }
                pivot_ = extreme_;
                pivotConfirmed_ = confirmed;
                extreme_ = back;
                trend_ = rising ? Trend::Falling : Trend::Rising;
            } else if (ahead.price == extreme_.price) {
                extreme_ = ahead;
            }
            break;
        }
    }
}

std::optional<SwingResult> ZigzagSwing::Result() const {
    if (!completed_) {
        return std::nullopt;
    }
    SwingResult result;
    result.move = *completed_;
    result.inProgress =
        trend_ == Trend::Rising
            ? Swing{pivot_, extreme_, Direction::Up, pivotConfirmed_, std::nullopt}
            : Swing{extreme_, pivot_, Direction::Down, std::nullopt, pivotConfirmed_};
    result.lastClose = lastClose_;
    result.bars = bars_;
    result.legs.assign(legs_.begin(), legs_.end());
    result.stats = tally_;
    return result;
}

MoveTriggers TriggersOf(const SwingResult& found, const SwingRule& rule) {
    const Swing& move = found.move;
    const bool up = move.direction == Direction::Up;
    MoveTriggers triggers{up ? move.low.price : move.high.price, std::nullopt, std::nullopt};
    if (rule.zigzagPercent) {
        if (found.inProgress) {
            // The leg in progress ends where price turns back from its extreme by the rule.
            const double fraction = *rule.zigzagPercent / 100;
            triggers.confirmsAt = found.inProgress->direction == Direction::Up
                                      ? found.inProgress->high.price * (1 - fraction)
                                      : found.inProgress->low.price * (1 + fraction);
        }
    } else {
        triggers.extendsAt = up ? move.high.price : move.low.price;
    }
    return triggers;
}

SymbolSwing::SymbolSwing(const SwingRule& rule) : rule_(rule) {}

void SymbolSwing::Start(TimeOrder order) {
    order_ = order;
    if (rule_.zigzagPercent) {
        zigzag_.emplace(*rule_.zigzagPercent, rule_.legs, rule_.stats);
    } else if (order == TimeOrder::NewestFirst) {
        newestFirst_.emplace(rule_.lookback);
    } else {
        lookback_.emplace(rule_.lookback);
    }
}

void SymbolSwing::Add(const PriceBar& bar, TimeOrder order) {
    if (order_ == TimeOrder::Unknown) {
        if (order == TimeOrder::Unknown) {
            first_ = bar;
            return;
        }
        Start(order);
        if (first_) {
            Add(*first_, order);
            first_.reset();
        }
    }
    if (order_ == TimeOrder::OldestFirst) {
        if (zigzag_) {
            zigzag_->Add(bar);
        } else {
            lookback_->Add(bar);
        }
    } else if (zigzag_) {
        newestFirstBars_.push_back(bar);
    } else {
        newestFirst_->Add(bar);
    }
}

std::optional<SwingResult> SymbolSwing::Result() {
    if (order_ == TimeOrder::Unknown) {
        if (!first_) {
            return std::nullopt;
        }
        const PriceBar only = *first_;
        first_.reset();
        Start(TimeOrder::OldestFirst);
        Add(only, TimeOrder::OldestFirst);
    }
    if (zigzag_) {
        for (auto it = newestFirstBars_.rbegin(); it != newestFirstBars_.rend(); ++it) {
            zigzag_->Add(*it);
        }
        newestFirstBars_.clear();
        return zigzag_->Result();
    }
    return lookback_ ? lookback_->Result() : newestFirst_->Result();
}

}  // namespace kestova
