// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/price_position.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "error_of.h"
#include "test_support.h"

namespace kestova {
namespace {

// Support and resistance are indexes into the levels as given, not prices, so the order of the
// list matters to the expected numbers. For price 13 in 15, 13.09, 12.5, 11.91 the support is
// index 2 (12.5) and the resistance index 1 (13.09).
TEST(AroundPrice, GivesDistancesAndTheNearestLevelsOnEitherSide) {
    struct Case {
        const char* name;
        std::vector<double> levels;
        double price;
        std::optional<size_t> support;
        std::optional<size_t> resistance;
    } const cases[] = {
        {"between two levels", {11.91, 12.5, 13.09, 15}, 13, 1, 2},
        {"on a level: it supports", {11.91, 12.5, 13.09}, 12.5, 1, 2},
        {"levels in falling order", {15, 13.09, 12.5, 11.91}, 13, 2, 1},
        {"below every level", {11.91, 12.5}, 10, std::nullopt, 0},
        {"above every level", {11.91, 12.5}, 20, 1, std::nullopt},
        {"equal levels: the first counts", {12, 12, 14, 14}, 13, 0, 2},
        {"no levels", {}, 13, std::nullopt, std::nullopt},
        {"a negative price", {-12, -10}, -11, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PricePosition p = AroundPrice(c.price, c.levels);
        EXPECT_EQ(p.price, c.price);
        EXPECT_EQ(p.support, c.support);
        EXPECT_EQ(p.resistance, c.resistance);
        // Stops the case here on a wrong size, because the loop below indexes by level.
        ASSERT_EQ(p.distance.size(), c.levels.size());
        for (size_t i = 0; i < c.levels.size(); ++i) {
            EXPECT_DOUBLE_EQ(p.distance[i], c.levels[i] - c.price);
            // The divisor keeps its sign: level -10 at price -11 lies 1 above, yet its percent is
            // about -9.09.
            EXPECT_DOUBLE_EQ(p.percent[i], (c.levels[i] - c.price) / c.price * 100);
        }
    }
}

TEST(AroundPrice, RefusesAZeroPriceAndReportsOverflow) {
    EXPECT_THROW(AroundPrice(0, std::vector<double>{1.0}), Error);
    // Both inputs are finite, but their distance, 3.4e308, is beyond the largest double, about
    // 1.8e308.
    EXPECT_EQ(testing_support::ErrorOf([] { AroundPrice(-1.7e308, std::vector<double>{1.7e308}); }),
              "Floating point overflow");
}

}  // namespace
}  // namespace kestova
