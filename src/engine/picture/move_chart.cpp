// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/move_chart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "numbers/number_format.h"

namespace kestova {

PriceChartMarks MarksOfMove(const std::vector<PriceBarShown>& bars, long barsRead,
                            const Swing& move) {
    PriceChartMarks marks;
    const long start = barsRead - static_cast<long>(bars.size());
    const auto among = [&](long bar) { return bar >= start ? bar - start : -1L; };
    marks.lowBar = among(move.low.bar);
    marks.highBar = among(move.high.bar);
    marks.decimals = DecimalsOfMove(bars, std::min(move.low.bar, move.high.bar) - start);
    marks.lowPrice = move.low.price;
    marks.highPrice = move.high.price;
    if (!bars.empty()) {
        marks.lastClose = bars.back().close;
    }
    return marks;
}

PriceChart ChartOfMove(std::vector<PriceBarShown> bars, long barsRead, const Swing& move) {
    PriceChart chart;
    static_cast<PriceChartMarks&>(chart) = MarksOfMove(bars, barsRead, move);
    chart.bars = std::move(bars);
    return chart;
}

int DecimalsOfMove(const std::vector<PriceBarShown>& bars, long firstBar) {
    const size_t first = firstBar > 0 ? std::min(static_cast<size_t>(firstBar), bars.size()) : 0;
    // Bar by bar, the most any needs: a long stretch takes no copy of its prices.
    int decimals = DecimalsOfPrices({});
    for (size_t i = first; i < bars.size() && decimals < kMostPriceDecimals; ++i) {
        const PriceBarShown& bar = bars[i];
        const std::array<double, 4> prices{bar.open, bar.high, bar.low, bar.close};
        decimals = std::max(decimals, DecimalsOfPrices(prices));
    }
    return decimals;
}

size_t DefaultShownBars(const PriceChart& chart) {
    const size_t n = chart.bars.size();
    const long first = std::min(chart.lowBar, chart.highBar);
    // An end before the kept bars: all of them.
    const long wanted = first >= 0 ? static_cast<long>(n) - first + 5 : static_cast<long>(n);
    // With 250 bars and the first end at 100, 155 are shown; the outer min holds for charts
    // shorter than kShownBars.
    return std::min(n, std::max(kShownBars, static_cast<size_t>(wanted)));
}

PriceChart LastBarsOf(const PriceChart& chart, size_t count) {
    const size_t n = chart.bars.size();
    return StretchOf(chart, n - std::min(n, count), count);
}

void SetLegs(PriceChart& chart, const std::vector<Swing>& legs, long first,
             const std::vector<LevelZone>& zones) {
    chart.legs.clear();
    for (const Swing& leg : legs) {
        const bool up = leg.direction == Direction::Up;
        const SwingPoint& from = up ? leg.low : leg.high;
        const SwingPoint& to = up ? leg.high : leg.low;
        chart.legs.push_back({from.bar - first, from.price, to.bar - first, to.price});
    }
    chart.zones.clear();
    for (const LevelZone& zone : zones) {
        chart.zones.push_back({zone.low, zone.high, zone.legs});
    }
}

PriceChart StretchOf(const PriceChart& chart, size_t first, size_t count) {
    // The marks are copied and the bars of the stretch alone: a history may hold millions.
    PriceChart shown;
    static_cast<PriceChartMarks&>(shown) = chart;
    const size_t n = chart.bars.size();
    first = std::min(first, n);
    const size_t end = first + std::min(count, n - first);
    shown.bars.assign(chart.bars.begin() + static_cast<long>(first),
                      chart.bars.begin() + static_cast<long>(end));
    const auto among = [&](long bar) {
        return bar >= static_cast<long>(first) && bar < static_cast<long>(end)
                   ? bar - static_cast<long>(first)
                   : -1L;
    };
    shown.lowBar = among(chart.lowBar);
    shown.highBar = among(chart.highBar);
    shown.fromBar = among(chart.fromBar);
    shown.lastClose = LastCloseOf(chart);  // the history's, whatever stretch is shown
    for (ChartLeg& leg : shown.legs) {
        leg.fromBar -= static_cast<long>(first);
        leg.toBar -= static_cast<long>(first);
    }
    // The averages of the stretch's first bars take in the bars before it.
    shown.averageValues.clear();
    for (const int period : chart.averages) {
        std::vector<double> values(end - first, std::nan(""));
        double sum = 0;
        const size_t p = static_cast<size_t>(std::max(1, period));
        const size_t from = first >= p ? first - p + 1 : 0;
        for (size_t i = from; i < end; ++i) {
            sum += chart.bars[i].close;
            if (i >= from + p) {
                sum -= chart.bars[i - p].close;
            }
            if (i >= first && i + 1 >= p) {
                values[i - first] = sum / static_cast<double>(p);
            }
        }
        shown.averageValues.push_back(std::move(values));
    }
    return shown;
}

}  // namespace kestova
