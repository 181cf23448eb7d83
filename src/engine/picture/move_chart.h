// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "history/kept_bars.h"
#include "picture/price_picture.h"
#include "swings/confluence.h"
#include "swings/swing.h"

// The chart of a move on its symbol's last bars: what the window's price view and --plot draw.
namespace kestova {

// How many of the last bars a picture of a move shows at the least: about three months of
// daily bars.
inline constexpr size_t kShownBars = 60;

// The chart of `move` on `bars`, the last of `barsRead` bars (oldest first), its ends placed
// among them (-1 where an end lies before them). The levels, labels, caption and words are the
// caller's.
PriceChart ChartOfMove(std::vector<PriceBarShown> bars, long barsRead, const Swing& move);
// The same chart's marks alone, for a view that holds the bars already.
PriceChartMarks MarksOfMove(const std::vector<PriceBarShown>& bars, long barsRead,
                            const Swing& move);

// The decimals of the prices of the stretch a move and the close stand in: the bars from its
// first end (`firstBar` among `bars`; before them: every bar) to the last. Old prices
// adjusted for splits, written with ten decimals, leave a move of 0.01 ticks at two.
int DecimalsOfMove(const std::vector<PriceBarShown>& bars, long firstBar);

// How many of the chart's last bars a picture shows unless asked for more: kShownBars, or as
// many as reach a few bars before the move's first end, never more than the chart holds.
size_t DefaultShownBars(const PriceChart& chart);

// The chart's last `count` bars (all, where it holds fewer), the move's ends counted among them.
PriceChart LastBarsOf(const PriceChart& chart, size_t count);
// `count` bars of the chart from its bar `first` on (fewer where it ends before), the move's
// ends counted among them (-1 where outside).
PriceChart StretchOf(const PriceChart& chart, size_t first, size_t count);

// The legs (oldest first) and the zones where their levels meet, as the chart draws them; the
// legs' bars counted from the history's first, of which the chart's first bar is `first`.
void SetLegs(PriceChart& chart, const std::vector<Swing>& legs, long first,
             const std::vector<LevelZone>& zones);

}  // namespace kestova
