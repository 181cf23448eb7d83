// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/remembered_move.h"

namespace kestova {
namespace {

RememberedEnd EndOf(const PriceBarShown& bar, bool atHigh) {
    return {bar.date, atHigh, bar.high, bar.low};
}

// The last bar dated `date`.
std::optional<size_t> BarOf(const std::vector<PriceBarShown>& bars, const std::string& date) {
    for (size_t i = bars.size(); i-- > 0;) {
        if (bars[i].date == date) {
            return i;
        }
    }
    return std::nullopt;
}

bool SameBar(const RememberedEnd& end, const PriceBarShown& bar) {
    return end.barHigh && end.barLow && *end.barHigh == bar.high && *end.barLow == bar.low;
}

}  // namespace

RememberedMove MoveToRemember(const std::vector<PriceBarShown>& bars,
                              const Session::MoveEnds& ends) {
    return {EndOf(bars.at(ends.low.bar), ends.low.high),
            EndOf(bars.at(ends.high.bar), ends.high.high)};
}

FoundMove FindRememberedMove(const RememberedMove& move, const std::vector<PriceBarShown>& bars) {
    const std::optional<size_t> low = BarOf(bars, move.low.date);
    const std::optional<size_t> high = BarOf(bars, move.high.date);
    if (!low || !high || *low == *high) {
        return {};
    }
    if (!SameBar(move.low, bars[*low]) || !SameBar(move.high, bars[*high])) {
        return {FoundMove::Fit::OtherPrices, {}};
    }
    return {FoundMove::Fit::Same, {{*low, move.low.atHigh}, {*high, move.high.atHigh}}};
}

}  // namespace kestova
