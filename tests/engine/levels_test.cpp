// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/levels.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "case_tables.h"
#include "error_of.h"
#include "ratios/ratio_list.h"
#include "test_support.h"

namespace kestova {
namespace {

// Pins the levels LevelValues gives for a low, a high, a list of ratios and an offset, on the
// linear and the log scale, and those ProjectionValues gives from a third point. The first test
// runs a parsed ratio list against a shared table, while the later ones keep inputs and expected
// levels in local case arrays. Results come back in the order of the ratios, so they are compared
// index by index. A level too large for a double, or a price the formula cannot use, must end in
// an error, whose text ErrorOf hands back for comparison.
TEST(LevelValues, GiveTheDefaultListsLevelsInEveryModeWithAndWithoutOffset) {
    const auto& table = cases::kDefaultListLow10High15;
    const RatioList list = ParseRatioList(kDefaultRatioText);
    // The loops below index the table by positions in the list, so a differing length has to stop
    // the test here.
    ASSERT_EQ(list.labels.size(), std::size(table));
    for (const double offset : {0.0, 0.5}) {
        for (const Mode mode : kAllModes) {
            const std::vector<double> values = LevelValues(mode, list.values, 10, 15, offset);
            // The mode's numeric value picks the table column, so the columns must stand in the
            // order of the Mode enumerators.
            const auto column = static_cast<size_t>(mode);
            for (size_t i = 0; i < values.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "offset " << offset << " mode " << ModeName(mode)
                                                << " ratio " << table[i].ratio);
                EXPECT_EQ(list.labels[i], table[i].ratio);
                EXPECT_NEAR(values[i], table[i].level[column] + offset, cases::kLevelTolerance);
            }
        }
    }
}

TEST(LevelValues, HandleTheEdgeCasesOfTheFormulas) {
    struct Case {
        const char* name;
        Mode mode;
        std::vector<double> ratios;
        // The low may lie above the high: a pullback with low 15 and high 10 gives 10 - (10 - 15)
        // x 0.382 = 11.91, so its levels rise with the ratio.
        double low, high;
        std::vector<double> levels;
    } const cases[] = {
        {"rebound over 20..40", Mode::Rebound, {0.382, 0.5, 0.618}, 20, 40, {27.64, 30, 32.36}},
        {"rebound with the low above the high",
         Mode::Rebound,
         {0.382, 0.5, 0.618},
         15,
         10,
         {13.09, 12.5, 11.91}},
        {"pullback with the low above the high",
         Mode::Pullback,
         {0.382, 0.5, 0.618},
         15,
         10,
         {11.91, 12.5, 13.09}},
        {"a ratio of exactly 1 gives 0 rising from the low", Mode::Rise, {1}, 10, 15, {0}},
        {"a ratio of exactly 1 gives 0 falling from the high", Mode::Fall, {1}, 10, 15, {0}},
        {"a negative ratio is below 1", Mode::Rise, {-0.5}, 10, 15, {5}},
        {"a value outside the modes gives zeros", static_cast<Mode>(7), {0.5, 2}, 10, 15, {0, 0}},
        {"no ratios", Mode::Rebound, {}, 10, 15, {}},
        {"equal low and high", Mode::Pullback, {0.382, 1.618}, 12, 12, {12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> levels = LevelValues(c.mode, c.ratios, c.low, c.high, 0);
        ASSERT_EQ(levels.size(), c.levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_NEAR(levels[i], c.levels[i], 1e-12);
        }
    }
}

TEST(LevelValues, OverflowIsAllOrNothing) {
    // 1.5e308 x (1 + 0.5) = 2.25e308, past the largest double of about 1.8e308.
    EXPECT_THROW(LevelValues(Mode::Rise, std::vector<double>{0.5}, 1.5e308, 0, 0), Error);
    // The ratio 0.5 alone would fit, as 0.5e308 + 1e308 = 1.5e308, but the ratio 1 gives 2e308,
    // and that one level makes the whole call throw.
    EXPECT_THROW(LevelValues(Mode::Rebound, std::vector<double>{0.5, 1}, 0, 1e308, 1e308), Error);
    EXPECT_EQ(testing_support::ErrorOf([] {
                  LevelValues(Mode::Pullback, std::vector<double>{2}, -1.7e308, 1.7e308, 0);
              }),
              "Floating point overflow");
    // The difference high - low is formed at extended precision, so it does not overflow on
    // its own when the level itself fits.
    EXPECT_DOUBLE_EQ(LevelValues(Mode::Rebound, std::vector<double>{0.5}, -1.5e308, 1.5e308, 0)[0],
                     0);
}

// Log levels: rebound low x (high/low)^r and pullback high x (low/high)^r, against exact
// values; rise and fall are as on the linear scale.
TEST(LevelValues, LogLevelsAreSpacedByRatioOfPrice) {
    const std::vector<double> ratios{0, 0.5, 1, 2, 1.0 / 3};
    struct Case {
        Mode mode;
        double low, high, offset;
        // One level per ratio, offset included: between 4 and 16 with offset 1, the ratio 0.5
        // gives 4 x (16/4)^0.5 + 1 = 9.
        std::vector<double> levels;
    } const cases[] = {
        {Mode::Rebound, 10, 1000, 0, {10, 100, 1000, 100000, 46.415888336127786}},
        {Mode::Pullback, 10, 1000, 0, {1000, 100, 10, 0.1, 215.44346900318837}},
        {Mode::Rebound, 4, 16, 1, {5, 9, 17, 65, 7.3496042078727974}},
        {Mode::Rise, 10, 1000, 0, {10, 15, 0, 0, 13.333333333333334}},
        {Mode::Fall, 10, 1000, 0, {1000, 500, 0, 0, 666.66666666666663}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ModeName(c.mode)) + " " + std::to_string(c.high));
        const std::vector<double> got =
            LevelValues(c.mode, ratios, c.low, c.high, c.offset, Scale::Log);
        ASSERT_EQ(got.size(), c.levels.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // The tolerance is relative above 1 and absolute below it: 1e-7 for the level 100000,
            // 1e-12 for 0.1 and for the zeros.
            EXPECT_NEAR(got[i], c.levels[i], 1e-12 * std::max(1.0, c.levels[i])) << i;
        }
    }
    // The log form divides one price by the other, so a low of zero or less is refused before any
    // level is given.
    for (const double low : {0.0, -5.0}) {
        EXPECT_EQ(testing_support::ErrorOf(
                      [&] { LevelValues(Mode::Pullback, ratios, low, 10, 0, Scale::Log); }),
                  kLogNeedsPrices);
    }
    EXPECT_NO_THROW(LevelValues(Mode::Rise, ratios, 0, 10, 0, Scale::Log))
        << "rise has no log form";
}

// Projection from a third point C: C + (B - A) x r after a rise, C - (B - A) x r after a fall.
TEST(ProjectionValues, ProjectTheMoveFromTheThirdPointInItsDirection) {
    const std::vector<double> ratios{0, 0.618, 1, 1.618};
    struct Case {
        // The direction comes from the caller's flag alone: the same 10, 15 and 12 give 15.09 at
        // 0.618 when rising and 8.91 when falling.
        double low, high, from, offset;
        bool rise;
        std::vector<double> levels;
    } const cases[] = {
        {10, 15, 12, 0, true, {12, 15.09, 17, 20.09}},
        {10, 15, 12, 0, false, {12, 8.91, 7, 3.91}},
        {10, 15, 12, 0.5, true, {12.5, 15.59, 17.5, 20.59}},
        {1330, 1910, 1598, 0, true, {1598, 1956.44, 2178, 2536.44}},
    };
    for (const auto& c : cases) {
        const std::vector<double> got =
            ProjectionValues(ratios, c.low, c.high, c.from, c.rise, c.offset);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.levels[i], 1e-9) << c.from << (c.rise ? " up " : " down ") << i;
        }
    }
    for (const double from : {0.0, -1.0}) {
        EXPECT_EQ(
            testing_support::ErrorOf([&] { ProjectionValues(ratios, 10, 15, from, true, 0); }),
            kProjectionNeedsStart);
    }
    // 1e308 + 1e308 x 2 = 3e308 does not fit a double, though both inputs do.
    EXPECT_EQ(testing_support::ErrorOf(
                  [&] { ProjectionValues(std::vector<double>{2}, 0, 1e308, 1e308, true, 0); }),
              "Floating point overflow");
}

}  // namespace
}  // namespace kestova
