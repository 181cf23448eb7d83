// SPDX-License-Identifier: GPL-3.0-or-later
// A move picked by hand is found again on the same bars alone.
#include <gtest/gtest.h>

#include <vector>

#include "session/remembered_move.h"

namespace kestova {
namespace {

TEST(RememberedMove, ItComesBackOnTheSameBarsAlone) {
    const std::vector<PriceBarShown> bars = {
        {"2024-01-02", 10, 11, 9, 10.5, 0},
        {"2024-01-03", 10.5, 12, 10, 11.5, 0},
        {"2024-01-04", 11.5, 14, 11, 13.5, 0},
    };
    const RememberedMove picked = MoveToRemember(bars, {{0, false}, {2, true}});
    EXPECT_EQ(picked.low.date, "2024-01-02");
    EXPECT_EQ(picked.low.barLow, 9);
    EXPECT_EQ(picked.high.barHigh, 14);

    std::vector<PriceBarShown> otherPrices = bars;
    otherPrices[2].high = 1.4;
    otherPrices[2].low = 1.1;
    std::vector<PriceBarShown> grown(bars.begin() + 1, bars.end());
    grown.push_back({"2024-01-05", 13, 15, 12, 14, 0});
    RememberedMove withoutPrices = picked;
    withoutPrices.low.barHigh.reset();
    withoutPrices.low.barLow.reset();
    struct Case {
        const char* name;
        RememberedMove move;
        std::vector<PriceBarShown> bars;
        FoundMove::Fit fit;
    };
    const Case cases[] = {
        {"the same bars", picked, bars, FoundMove::Fit::Same},
        {"other prices under the same dates", picked, otherPrices, FoundMove::Fit::OtherPrices},
        {"an end's bar no longer kept", picked, grown, FoundMove::Fit::NotKept},
        {"remembered before prices were", withoutPrices, bars, FoundMove::Fit::OtherPrices},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FoundMove found = FindRememberedMove(c.move, c.bars);
        EXPECT_EQ(found.fit, c.fit);
        if (c.fit == FoundMove::Fit::Same) {
            EXPECT_EQ(found.ends.low.bar, 0u);
            EXPECT_FALSE(found.ends.low.high);
            EXPECT_EQ(found.ends.high.bar, 2u);
            EXPECT_TRUE(found.ends.high.high);
        }
    }
}

}  // namespace
}  // namespace kestova
