#include "levels.h"

#include <gtest/gtest.h>

#include "error.h"
#include "ratio_list.h"
#include "test_support.h"

namespace kestova {
namespace {

// The worked example: the default list, low 10, high 15, one column per mode.
struct ExampleRow {
    const char* ratio;
    double mode[4];
};

const ExampleRow kExample[] = {
    {"0.191", {11.91, 12.135, 10.955, 14.045}},
    {"0.236", {12.36, 11.46, 11.18, 13.82}},
    {"1/3", {13.3333, 10.0, 11.6667, 13.3333}},
    {"0.382", {13.82, 9.27, 11.91, 13.09}},
    {"0.5", {15.0, 7.5, 12.5, 12.5}},
    {"0.618", {16.18, 5.73, 13.09, 11.91}},
    {"2/3", {16.6667, 5.0, 13.3333, 11.6667}},
    {"0.809", {18.09, 2.865, 14.045, 10.955}},
    {"1", {0, 0, 15.0, 10.0}},
    {"1.191", {0, 0, 15.955, 9.045}},
    {"1.236", {0, 0, 16.18, 8.82}},
    {"1.382", {0, 0, 16.91, 8.09}},
    {"1.5", {0, 0, 17.5, 7.5}},
    {"1.618", {0, 0, 18.09, 6.91}},
    {"1.809", {0, 0, 19.045, 5.955}},
    {"2", {0, 0, 20.0, 5.0}},
};

TEST(BarValues, MatchTheWorkedExampleInEveryModeWithAndWithoutOffset) {
    const RatioList list = ParseRatioList(kDefaultRatioText);
    ASSERT_EQ(list.labels.size(), std::size(kExample));
    for (const double offset : {0.0, 0.5}) {
        for (int mode = 0; mode < kModeCount; ++mode) {
            const TgoldArray values = BarValues(mode, list.values, 10, 15, offset);
            for (size_t i = 0; i < values.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "offset " << offset << " mode " << mode
                                                << " ratio " << kExample[i].ratio);
                EXPECT_EQ(list.labels[i], kExample[i].ratio);
                EXPECT_NEAR(values[i], kExample[i].mode[mode] + offset, 0.00005);
            }
        }
    }
}

TEST(CalcLevels, HandlesTheEdgeCasesOfTheFormulas) {
    struct Case {
        const char* name;
        int mode;
        TgoldArray ratios;
        double low, high;
        TgoldArray levels;
    } const cases[] = {
        {"rebound over 20..40", 2, {0.382, 0.5, 0.618}, 20, 40, {27.64, 30, 32.36}},
        {"rebound with the low above the high",
         2,
         {0.382, 0.5, 0.618},
         15,
         10,
         {13.09, 12.5, 11.91}},
        {"pullback with the low above the high",
         3,
         {0.382, 0.5, 0.618},
         15,
         10,
         {11.91, 12.5, 13.09}},
        {"a ratio of exactly 1 gives 0 in mode 0", 0, {1}, 10, 15, {0}},
        {"a ratio of exactly 1 gives 0 in mode 1", 1, {1}, 10, 15, {0}},
        {"a negative ratio is below 1", 0, {-0.5}, 10, 15, {5}},
        {"an unknown mode gives zeros", 7, {0.5, 2}, 10, 15, {0, 0}},
        {"no ratios", 2, {}, 10, 15, {}},
        {"equal low and high", 3, {0.382, 1.618}, 12, 12, {12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TgoldArray levels = CalcLevels(c.mode, c.ratios, c.low, c.high);
        ASSERT_EQ(levels.size(), c.levels.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            EXPECT_NEAR(levels[i], c.levels[i], 1e-12);
        }
    }
}

TEST(BarValues, OverflowIsAllOrNothing) {
    EXPECT_THROW(CalcLevels(0, {0.5}, 1.5e308, 0), Error);
    EXPECT_THROW(BarValues(2, {0.5, 1}, 0, 1e308, 1e308), Error);
    EXPECT_EQ(testing_support::ErrorOf([] { BarValues(3, {2}, -1.7e308, 1.7e308, 0); }),
              "Floating point overflow");
    // The difference high - low is formed at extended precision, so it does not overflow on
    // its own when the level itself fits.
    EXPECT_DOUBLE_EQ(BarValues(2, {0.5}, -1.5e308, 1.5e308, 0)[0], 0);
}

}  // namespace
}  // namespace kestova
