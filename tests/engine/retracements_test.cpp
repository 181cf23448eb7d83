// SPDX-License-Identifier: GPL-3.0-or-later
#include "swings/retracements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ratios/ratio_list.h"
#include "swings/confluence.h"
#include "swings/swing.h"

namespace kestova {
namespace {

// Bars that walk straight from pivot to pivot in steps of 1 % of the leg, each bar's low, high
// and close the same price: the zigzag's legs are those pivots by construction.
std::vector<PriceBar> Walk(const std::vector<double>& pivots) {
    std::vector<PriceBar> bars;
    for (size_t i = 0; i + 1 < pivots.size(); ++i) {
        for (int step = i == 0 ? 0 : 1; step <= 100; ++step) {
            const double p = pivots[i] + (pivots[i + 1] - pivots[i]) * step / 100.0;
            PriceBar bar;
            bar.date = std::string("d").append(std::to_string(bars.size()));
            bar.low = bar.high = bar.close = bar.open = p;
            bars.push_back(bar);
        }
    }
    return bars;
}

SwingResult Zigzag(const std::vector<PriceBar>& bars, const RetracementRule& rule, long legs) {
    ZigzagSwing zigzag(5, legs, rule);
    for (const PriceBar& bar : bars) {
        zigzag.Add(bar);
    }
    return *zigzag.Result();
}

// Rises of 100 and pullbacks chosen at, just inside and just outside 0.618's tolerance (0.02):
// each pullback is counted against that ratio by the documented rule; each rise after a
// pullback (depths 1/d, from 1.56 to 1.68) reached 0.618 and broke it. The last leg, still in
// progress, never counts.
TEST(RetracementTally, CountsEachRetracementOfTheCompletedLegsByItsDepth) {
    const std::vector<double> pullbacks{0.618, 0.637, 0.639, 0.599, 0.597, 0.5, 0.618};
    std::vector<double> pivots{100, 200};
    for (const double d : pullbacks) {
        pivots.push_back(pivots.back() - 100 * d);
        pivots.push_back(pivots.back() + 100);
    }
    pivots.back() -= 40;  // the last rise ends lower: the leg in progress is its fall below
    pivots.push_back(pivots.back() - 30);
    const SwingResult found = Zigzag(Walk(pivots), {{0.618, 1.618}, 0.02, 10}, 3);
    ASSERT_TRUE(found.stats);
    const RetracementTally& tally = *found.stats;
    // Legs completed: all but the last (in progress); pairs: one fewer.
    EXPECT_EQ(tally.Pairs(), pivots.size() - 3);
    const std::vector<RetracementTally::RatioCounts> r = tally.Ratios();
    ASSERT_EQ(r.size(), 2u);
    // 0.618: the pullbacks 0.618, 0.637, 0.599 and 0.618 held; 0.639 broke; 0.597 and 0.5 did
    // not reach it. The rises after the pullbacks (their depths 1/d above 1.5) all broke it,
    // but the last, cut to 60 and so 60/61.8 = 0.971.
    EXPECT_EQ(r[0].held, 4);
    EXPECT_EQ(r[0].broken, 1 + 7);
    EXPECT_EQ(r[0].reached, 4 + 1 + 7);
    ASSERT_TRUE(r[0].heldShare);
    EXPECT_DOUBLE_EQ(*r[0].heldShare, 4.0 / 12);
    ASSERT_TRUE(r[0].medianAfter);
    EXPECT_GT(*r[0].medianAfter, 0) << "after a pullback that held, the rise went on";
    // 1.618: the rises 100/61.8 = 1.618 (held), 100/63.7 = 1.570 and 100/63.9 = 1.565 (short
    // of it), 100/59.9 = 1.669, 100/59.7 = 1.675 and 100/50 = 2 (beyond), 60/61.8 (short).
    EXPECT_EQ(r[1].held, 1);
    EXPECT_EQ(r[1].broken, 3);
    EXPECT_EQ(r[1].reached, 4);

    // The legs asked for: the last three completed, oldest first, the move the last of them.
    ASSERT_EQ(found.legs.size(), 3u);
    EXPECT_EQ(found.legs.back().low.price, found.move.low.price);
    EXPECT_EQ(found.legs.back().high.price, found.move.high.price);
    EXPECT_EQ(found.legs[1].direction, Direction::Down);
    EXPECT_EQ(found.legs[2].direction, Direction::Up);
}

// The depths' quartiles are numpy's default percentiles: linear between the nearest ranks.
TEST(RetracementTally, QuartilesInterpolateBetweenRanksAsNumpyDoes) {
    RetracementTally tally({{0.5}, 0.02, 10});
    EXPECT_FALSE(tally.Quartiles());
    // Legs of 100, 50, 20, 10: depths 0.5, 0.4, 0.5 (numpy: 0.45, 0.5, 0.5).
    const double pivots[] = {0, 100, 50, 70, 60};
    for (int i = 0; i + 1 < 5; ++i) {
        const bool up = pivots[i + 1] > pivots[i];
        Swing leg;
        leg.direction = up ? Direction::Up : Direction::Down;
        leg.low.price = std::min(pivots[i], pivots[i + 1]);
        leg.high.price = std::max(pivots[i], pivots[i + 1]);
        tally.Leg(leg, i * 10, pivots[i + 1]);
    }
    ASSERT_EQ(tally.Pairs(), 3u);
    const auto q = *tally.Quartiles();
    EXPECT_DOUBLE_EQ(q[0], 0.45);
    EXPECT_DOUBLE_EQ(q[1], 0.5);
    EXPECT_DOUBLE_EQ(q[2], 0.5);
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

// The levels of two legs meet where they lie within the width of each other, chained from the
// lowest: a rise from 100 to 200 (pullback levels 161.8, 150, 138.2) and a fall from 180 to 140
// (rebound levels 155.28, 160, 164.72).
TEST(ZonesOf, LevelsOfTwoLegsWithinTheWidthMakeAZone) {
    Swing rise;
    rise.low = {100, "a", 0};
    rise.high = {200, "b", 10};
    rise.direction = Direction::Up;
    Swing fall;
    fall.high = {180, "c", 20};
    fall.low = {140, "d", 30};
    fall.direction = Direction::Down;
    const RatioList ratios = ParseRatioList("0.382,0.5,0.618");
    const std::vector<LevelZone> zones = ZonesOf({rise, fall}, ratios, 2);
    ASSERT_EQ(zones.size(), 1u) << "the lone levels of one leg are no zone";
    EXPECT_DOUBLE_EQ(zones[0].low, 160);
    EXPECT_DOUBLE_EQ(zones[0].high, 164.72);
    EXPECT_EQ(zones[0].legs, 2u);
    ASSERT_EQ(zones[0].levels.size(), 3u);
    EXPECT_EQ(zones[0].levels[0].leg, 1u);
    EXPECT_EQ(zones[0].levels[1].leg, 0u);
    EXPECT_EQ(zones[0].levels[1].ratio, 0u) << "the rise's 0.382";
    EXPECT_TRUE(ZonesOf({rise, fall}, ratios, 1).empty()) << "161.8 is 1.1 % above 160";
}

}  // namespace
}  // namespace kestova
