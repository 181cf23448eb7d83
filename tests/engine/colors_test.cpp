// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/colors.h"

#include <gtest/gtest.h>

namespace kestova {
namespace {

// Ratios the accessibility guidelines' own examples and the common checkers publish.
TEST(Contrast, GivesThePublishedRatios) {
    struct Case {
        const char* name;
        Rgb a;
        Rgb b;
        double ratio;
    } const cases[] = {
        {"black on white", {0, 0, 0}, {255, 255, 255}, 21.0},
        {"white on white", {255, 255, 255}, {255, 255, 255}, 1.0},
        {"the lightest grey that passes on white, #767676", {118, 118, 118}, {255, 255, 255}, 4.54},
        {"one step lighter fails, #777777", {119, 119, 119}, {255, 255, 255}, 4.48},
        {"red on white", {255, 0, 0}, {255, 255, 255}, 4.00},
        {"blue on white", {0, 0, 255}, {255, 255, 255}, 8.59},
        {"green #008000 on white", {0, 128, 0}, {255, 255, 255}, 5.14},
        {"yellow on black", {255, 255, 0}, {0, 0, 0}, 19.56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(Contrast(c.a, c.b), c.ratio, 0.005);
        EXPECT_DOUBLE_EQ(Contrast(c.a, c.b), Contrast(c.b, c.a)) << "the order does not count";
    }
}

// A colour is shaded in its own hue until it stands out: darker on a light ground, lighter on a
// dark one; one that already stands out is kept.
TEST(Readable, ShadesAColourInItsHueUntilItStandsOut) {
    const Rgb paper{246, 246, 248};
    const Rgb night{30, 30, 35};
    const Rgb lime{0, 255, 0};
    const Rgb onPaper = Readable(lime, paper, kLeastTextContrast);
    EXPECT_GE(Contrast(onPaper, paper), kLeastTextContrast);
    EXPECT_EQ(onPaper.r, 0);
    EXPECT_EQ(onPaper.b, 0);
    EXPECT_LT(onPaper.g, 255) << "darker";
    const Rgb blue{0, 0, 255};
    const Rgb onNight = Readable(blue, night, kLeastTextContrast);
    EXPECT_GE(Contrast(onNight, night), kLeastTextContrast);
    EXPECT_GT(onNight.r, 0) << "lighter";
    EXPECT_EQ(onNight.r, onNight.g);
    const Rgb black{0, 0, 0};
    EXPECT_EQ(Readable(black, paper, kLeastTextContrast), black) << "already readable";
    EXPECT_TRUE(IsLight(paper));
    EXPECT_FALSE(IsLight(night));
}

}  // namespace
}  // namespace kestova
