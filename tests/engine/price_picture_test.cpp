// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/price_picture.h"

#include "numbers/axis_step.h"
#include "picture/move_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kestova {
namespace {

TEST(XmlEscaped, WritesTheFiveCharactersAsXmlDoesAndDropsControls) {
    EXPECT_EQ(XmlEscaped("a&b<c>\"d'e"), "a&amp;b&lt;c&gt;&quot;d&apos;e");
    EXPECT_EQ(XmlEscaped(std::string("x\0y\x1bz", 5)), "xyz");
    EXPECT_EQ(XmlEscaped("低 1,330"), "低 1,330");
    EXPECT_EQ(XmlEscaped("A\xEF\xBF\xBE\xEF\xBF\xBF"
                         "B\xEF\xBF\xBD"),
              "AB\xEF\xBF\xBD")
        << "U+FFFE and U+FFFF are left out, U+FFFD stays";
}

TEST(SvgOf, WritesShapesAndTextsWithShortCoordinates) {
    Picture p;
    p.width = 100;
    p.height = 50.5;
    p.rects.push_back({1.5, 2, 10.125, 3, {1, 2, 3}, std::nullopt});
    p.lines.push_back({0, -0.001, 7, 8, {255, 0, 0}, 1, true});
    PictureText t;
    t.x = 4;
    t.y = 9;
    t.text = "0.618 <3>";
    t.anchor = PictureText::Anchor::End;
    p.texts.push_back(t);
    EXPECT_EQ(SvgOf(p),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50.5\" "
              "viewBox=\"0 0 100 50.5\" font-family=\"sans-serif\">\n"
              "<rect width=\"100%\" height=\"100%\" fill=\"rgb(255,255,255)\"/>\n"
              "<rect x=\"1.5\" y=\"2\" width=\"10.12\" height=\"3\" fill=\"none\" "
              "stroke=\"rgb(1,2,3)\"/>\n"
              "<line x1=\"0\" y1=\"0\" x2=\"7\" y2=\"8\" stroke=\"rgb(255,0,0)\" "
              "stroke-width=\"1\" stroke-dasharray=\"4 3\"/>\n"
              "<text x=\"4\" y=\"9\" font-size=\"12\" fill=\"rgb(0,0,0)\" "
              "text-anchor=\"end\" xml:space=\"preserve\">0.618 &lt;3&gt;</text>\n"
              "</svg>\n");
}

// Every character ten pixels wide.
const TextWidth kWidth = [](const std::string& text, double) {
    return 10.0 * static_cast<double>(text.size());
};

PriceChart ThreeBars() {
    PriceChart chart;
    chart.bars = {{"d1", 10, 12, 9, 11}, {"d2", 11, 15, 10, 14}, {"d3", 14, 14.5, 12, 12.5}};
    chart.lowBar = 0;
    chart.highBar = 1;
    chart.labels = {"0.5", "1"};
    chart.levels = {12, 15};
    chart.caption = "rebound";
    return chart;
}

const PictureText* TextStarting(const Picture& p, const std::string& start) {
    const auto it = std::find_if(p.texts.begin(), p.texts.end(),
                                 [&](const PictureText& t) { return t.text.rfind(start, 0) == 0; });
    return it == p.texts.end() ? nullptr : &*it;
}

TEST(LayoutPriceChart, DrawsCandlesLevelsTheSwingAndTheClose) {
    const Picture p = LayoutPriceChart(ThreeBars(), 600, 400, kWidth);
    // The plot, then one body per bar: rising hollow red, falling filled green.
    ASSERT_EQ(p.rects.size(), 4u);
    EXPECT_FALSE(p.rects[1].fill.has_value());
    EXPECT_EQ(p.rects[1].stroke.r, 220);
    EXPECT_TRUE(p.rects[3].fill.has_value());
    EXPECT_EQ(p.rects[3].fill->g, 150);
    // Each level is a line across the plot in its bar colour, the higher one above.
    auto levelLine = [&](int index) {
        const Rgb c = LevelColor(index);
        return *std::find_if(p.lines.begin(), p.lines.end(), [&](const PictureLine& l) {
            return l.color.r == c.r && l.color.g == c.g && l.color.b == c.b && l.y1 == l.y2 &&
                   l.width == 1.5;
        });
    };
    const PictureLine half = levelLine(0);
    const PictureLine whole = levelLine(1);
    EXPECT_LT(whole.y1, half.y1);
    EXPECT_DOUBLE_EQ(half.x1, p.rects[0].x);
    EXPECT_DOUBLE_EQ(half.x2, p.rects[0].x + p.rects[0].width);
    // The price scale is linear: 12 and 15 stand as far apart as the scale says.
    const PictureText* label = TextStarting(p, "1  15");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(TextStarting(p, "0.5  12"), nullptr);
    EXPECT_NE(TextStarting(p, "low 9 d1"), nullptr);
    EXPECT_NE(TextStarting(p, "high 15 d2"), nullptr);
    // The close and the levels around it, on a second line where one would not fit.
    const PictureText* close = TextStarting(p, "close 12.5  support 0.5 12 (-0.5, -4%)");
    ASSERT_NE(close, nullptr);
    const PictureText* resistance = TextStarting(p, "resistance 1 15 (+2.5, +20%)");
    ASSERT_NE(resistance, nullptr);
    EXPECT_GT(resistance->y, close->y);
    // Every text lies inside the picture.
    for (const PictureText& t : p.texts) {
        const TextBox box = BoxOf(t, kWidth(t.text, t.size));
        EXPECT_GE(box.x, -2) << t.text;
        EXPECT_LE(box.x + box.width, 602) << t.text;
    }
}

TEST(LayoutPriceChart, AFileOfClosesIsALine) {
    PriceChart chart = ThreeBars();
    for (PriceBarShown& bar : chart.bars) {
        bar.open = std::numeric_limits<double>::quiet_NaN();
        bar.low = bar.high = bar.close;
    }
    const Picture p = LayoutPriceChart(chart, 600, 400, kWidth);
    EXPECT_EQ(p.rects.size(), 1u) << "no candle bodies";
    EXPECT_EQ(
        std::count_if(p.lines.begin(), p.lines.end(),
                      [](const PictureLine& l) { return l.color.b == 128 && l.width == 1.5; }),
        2);
}

// Flat and all but flat series, at any magnitude: the layout ends, with a few ticks, each a
// different price, and every coordinate a number.
TEST(LayoutPriceChart, FlatAndNearlyFlatSeriesEndWithTicksThatDiffer) {
    const double kUlp = std::numeric_limits<double>::epsilon();
    struct Case {
        const char* name;
        double price;
        double step;  // from one bar to the next
    } const cases[] = {
        {"flat at 0.001", 1e-3, 0},  {"a few ulps at 0.001", 1e-3, 1e-3 * kUlp},
        {"flat at 100", 100, 0},     {"one ulp at 100", 100, 100 * kUlp},
        {"flat at 1e15", 1e15, 0},   {"a unit at 1e15", 1e15, 1},
        {"flat at 1e300", 1e300, 0}, {"one ulp at 1e300", 1e300, 1e300 * kUlp},
        {"flat at 0", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PriceChart chart;
        for (int i = 0; i < 3; ++i) {
            const double p = c.price + (i == 1 ? c.step : 0);
            chart.bars.push_back({std::string("d").append(std::to_string(i)), p, p, p, p});
        }
        chart.levels = {c.price, c.price + c.step};
        chart.labels = {"0.5", "1"};
        const Picture picture = LayoutPriceChart(chart, 600, 400, kWidth);
        std::vector<double> ticks;
        for (const PictureLine& line : picture.lines) {
            EXPECT_TRUE(std::isfinite(line.y1) && std::isfinite(line.y2));
            if (line.x2 == picture.scale.right + 4) {
                ticks.push_back(line.y1);  // a tick of the price axis
            }
        }
        EXPECT_LE(ticks.size(), 20u);
        EXPECT_EQ(std::adjacent_find(ticks.begin(), ticks.end()), ticks.end())
            << "two ticks at one height";
        EXPECT_LT(picture.scale.low, picture.scale.high);
    }
}

TEST(AxisStep, RoundStepsNoFinerThanTheDoublesCanShow) {
    struct Case {
        const char* name;
        long double raw;
        long double largest;
        long double step;
    } const cases[] = {
        {"a round step", 0.3L, 10, 0.5L},
        {"an exact step stays", 2, 10, 2},
        {"a hair less than a step is that step", 2 * (1 - 1e-13L), 10, 2},
        {"the next power", 6, 100, 10},
        {"below the doubles near 100", 1e-16L, 100, 1e-13L},
        {"below the doubles near 1e300", 1e280L, 1e300L, 1e285L},
        {"nothing", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long double step = AxisStep(c.raw, c.largest);
        EXPECT_NEAR(static_cast<double>(step / (c.step == 0 ? 1 : c.step)), c.step == 0 ? 0.0 : 1.0,
                    1e-9);
        if (c.largest > 0) {
            const double v = static_cast<double>(c.largest);
            EXPECT_NE(v + static_cast<double>(step), v) << "a tick that would not move on";
        }
    }
}

// Rise and fall give ratios of 1 and more no price (their bars show 0 plus the offset): such
// levels are neither drawn nor named, and the axis does not reach down to 0.
TEST(LayoutPriceChart, LevelsTheModeGivesNoPriceAreLeftOut) {
    PriceChart chart;
    for (int i = 0; i < 5; ++i) {
        const double p = 10 + i;
        chart.bars.push_back({std::string("d").append(std::to_string(i)), p, p + 1, p - 1, p});
    }
    chart.labels = {"0.5", "1", "2"};
    chart.levels = {13.5, 0, 0};
    chart.drawn = {true, false, false};
    const Picture picture = LayoutPriceChart(chart, 600, 400, kWidth);
    EXPECT_GT(picture.scale.low, 5) << "the axis stretched down to the 0 of an undrawn level";
    for (const PictureText& text : picture.texts) {
        EXPECT_EQ(text.text.find("1  0"), std::string::npos) << text.text;
        EXPECT_EQ(text.text.find(" 1 0 "), std::string::npos) << text.text;
    }
    const auto labelled = std::count_if(picture.texts.begin(), picture.texts.end(),
                                        [](const PictureText& t) { return t.text == "0.5  13.5"; });
    EXPECT_EQ(labelled, 1);
}

// Every level line stands out from the plot, the white and the yellow ones too.
// What 复制数值 copies of the price view is what the view shows: the caption, the close band and
// each level as its label writes it (the file's decimals, no binary noise), without grouping.
TEST(ShownValues, CopyTheLevelsAsTheLabelsShowThem) {
    PriceChart chart = ThreeBars();
    chart.caption = "反弹阻力  低点 9  高点 15  低点日期 d1  高点日期 d2";
    chart.labels = {"0.191", "0.809", "2"};
    chart.levels = {230.9076494511774, 11888.096599999997, 0};
    chart.drawn = {true, true, false};
    chart.decimals = 2;
    const std::string copied = ShownValues(chart);
    EXPECT_EQ(copied.substr(0, copied.find('\n')), chart.caption);
    EXPECT_NE(copied.find("\n" + CloseAndLevelsAround(chart) + "\n"), std::string::npos) << copied;
    EXPECT_NE(copied.find("比例\t价位\n0.191\t230.91\n0.809\t11888.10\n"), std::string::npos)
        << copied;
    EXPECT_EQ(copied.find("\n2\t"), std::string::npos) << "a level the mode gives no price";
    // Without the file's decimals, as the labels write a level: at most three decimals.
    chart.decimals = 0;
    EXPECT_NE(ShownValues(chart).find("0.191\t230.908\n0.809\t11888.097\n"), std::string::npos);
}

TEST(LayoutPriceChart, EveryLevelLineStandsOutFromThePlot) {
    PriceChart chart;
    for (int i = 0; i < 5; ++i) {
        const double p = 10 + i;
        chart.bars.push_back({std::string("d").append(std::to_string(i)), p, p + 1, p - 1, p});
    }
    for (int i = 0; i < 16; ++i) {
        chart.labels.push_back(std::to_string(i));
        chart.levels.push_back(9 + i * 0.4);
    }
    const Picture picture = LayoutPriceChart(chart, 600, 400, kWidth);
    const Rgb plot = *picture.rects.front().fill;
    int levelLines = 0;
    for (const PictureLine& line : picture.lines) {
        if (line.width == 1.5 && line.y1 == line.y2) {
            ++levelLines;
            EXPECT_GE(Contrast(line.color, plot), kLeastLineContrast)
                << int(line.color.r) << "," << int(line.color.g) << "," << int(line.color.b);
        }
    }
    EXPECT_EQ(levelLines, 16);
    EXPECT_LT(Contrast(LevelColor(4), plot), kLeastLineContrast) << "white itself would not show";
}

// In the light chart and the dark one, every text stands out from what it is written on (its
// box, the plot, or the ground around it) and every line from the plot.
TEST(LayoutPriceChart, EveryTextAndLineReadsInTheLightChartAndTheDark) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        PriceChart chart;
        for (int i = 0; i < 30; ++i) {
            const double p = 10 + (i % 7) + i * 0.2;
            PriceBarShown bar{"2024-01-" + std::to_string(10 + i % 18),
                              p,
                              p + 1,
                              p - 1,
                              p + (i % 2 ? 0.5 : -0.5),
                              int64_t{i} * 86'400'000};
            bar.volume = 1000 + 100 * i;
            chart.bars.push_back(bar);
        }
        for (int i = 0; i < 16; ++i) {
            chart.labels.push_back(std::to_string(i));
            chart.levels.push_back(9 + i * 1.2);
        }
        chart.lowBar = 2;
        chart.highBar = 25;
        chart.caption = "pullback  low 9  high 27";
        chart.marks = {{11, "breaks"}};
        chart.averages = {5, 10};
        chart.averageValues = {std::vector<double>(30, 14), std::vector<double>(30, 15)};
        chart.legs = {{2, 9, 25, 27}};
        chart.dark = dark;
        const Picture picture = LayoutPriceChart(chart, 800, 500, kWidth);
        const Rgb plot = *picture.rects.front().fill;
        EXPECT_EQ(IsLight(plot), !dark);
        const PriceScale& s = picture.scale;
        for (const PictureText& text : picture.texts) {
            const bool inPlot = text.x >= s.left && text.x <= s.right && text.y >= s.top &&
                                text.y <= picture.datesY;
            const Rgb ground = text.box ? *text.box : inPlot ? plot : picture.background;
            EXPECT_GE(Contrast(text.color, ground), kLeastTextContrast) << text.text;
        }
        for (const PictureLine& line : picture.lines) {
            if (line.x1 >= s.left && line.x2 <= s.right && line.y1 >= s.top &&
                line.y1 <= s.bottom && line.color != picture.colors.tick) {
                EXPECT_GE(Contrast(line.color, plot), kLeastLineContrast)
                    << int(line.color.r) << "," << int(line.color.g) << "," << int(line.color.b);
            }
        }
    }
}

// A move's high at the plot's top left is named clear of the averages' legend written there.
TEST(LayoutPriceChart, TheHighsNameStandsClearOfTheAveragesLegend) {
    for (const double width : {900.0, 420.0}) {  // room right of the legend, and none
        SCOPED_TRACE(width);
        PriceChart chart;
        for (int i = 0; i < 3; ++i) {
            const double p = 20 - 4 * i;
            chart.bars.push_back({"2024-10-0" + std::to_string(8 + i), p, p + 1, p - 1, p - 0.5,
                                  int64_t{i} * 86'400'000});
        }
        chart.highBar = 0;
        chart.lowBar = 2;
        chart.labels = {"0.5"};
        chart.levels = {15};
        chart.averages = {5, 10, 20};
        chart.averageValues = {std::vector<double>(3, 18), std::vector<double>(3, 17),
                               std::vector<double>(3, 16)};
        const Picture picture = LayoutPriceChart(chart, width, 500, kWidth);
        const auto boxOf = [&](const PictureText& t) { return BoxOf(t, kWidth(t.text, t.size)); };
        const auto high =
            std::find_if(picture.texts.begin(), picture.texts.end(),
                         [](const PictureText& t) { return t.text.rfind("high ", 0) == 0; });
        ASSERT_NE(high, picture.texts.end());
        const TextBox h = boxOf(*high);
        for (const PictureText& t : picture.texts) {
            if (t.text.rfind("MA", 0) != 0) {
                continue;
            }
            const TextBox m = boxOf(t);
            const bool apart = h.x + h.width <= m.x || m.x + m.width <= h.x ||
                               h.y + h.height <= m.y || m.y + m.height <= h.y;
            EXPECT_TRUE(apart) << high->text << " over " << t.text;
        }
    }
}

// Labels never cover candles or each other: the level labels stand right of the last bar,
// moved apart where their levels are close; the close's note stands above the plot.
TEST(LayoutPriceChart, LabelsStandClearOfTheCandlesAndOfEachOther) {
    struct Case {
        const char* name;
        size_t bars;
        double levelSpread;  // of the levels around the last close
    } const cases[] = {{"3 bars", 3, 2},
                       {"250 bars, levels packed near the close", 250, 0.05},
                       {"60 bars", 60, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PriceChart chart;
        unsigned seed = 7;
        double price = 100;
        for (size_t i = 0; i < c.bars; ++i) {
            seed = seed * 1103515245u + 12345u;
            price += static_cast<double>((seed >> 16) % 5) - 2;
            chart.bars.push_back(
                {std::string("d").append(std::to_string(i)), price, price + 1, price - 1, price});
        }
        chart.highBar = static_cast<long>(c.bars) - 1;  // the swing ends on the last bar
        for (int i = 0; i < 16; ++i) {
            chart.labels.push_back(std::to_string(i));
            chart.levels.push_back(price + (i - 8) * c.levelSpread);
        }
        const Picture picture = LayoutPriceChart(chart, 800, 500, kWidth);
        std::vector<TextBox> labels;
        for (const PictureText& t : picture.texts) {
            const TextBox box = BoxOf(t, kWidth(t.text, t.size));
            if (t.text.find("  ") != std::string::npos && t.box) {
                EXPECT_GE(box.x, picture.scale.right) << t.text << " over the bars";
                labels.push_back(box);
            }
            if (t.text.starts_with("close")) {
                EXPECT_LE(t.y, picture.scale.top) << "the close's note crosses the plot";
            }
        }
        // Every level in view is labelled; those beyond make one tag at each edge.
        const auto inView = std::count_if(chart.levels.begin(), chart.levels.end(), [&](double v) {
            return v >= picture.scale.low && v <= picture.scale.high;
        });
        const bool above = std::any_of(chart.levels.begin(), chart.levels.end(),
                                       [&](double v) { return v > picture.scale.high; });
        const bool below = std::any_of(chart.levels.begin(), chart.levels.end(),
                                       [&](double v) { return v < picture.scale.low; });
        EXPECT_EQ(labels.size(), static_cast<size_t>(inView) + above + below);
        for (size_t a = 0; a < labels.size(); ++a) {
            for (size_t b = a + 1; b < labels.size(); ++b) {
                const bool apart = labels[a].y + labels[a].height <= labels[b].y ||
                                   labels[b].y + labels[b].height <= labels[a].y;
                EXPECT_TRUE(apart) << a << " and " << b << " overlap";
            }
        }
    }
}

// Levels beyond the axis never push the labels of those in view off their lines: they make
// one tag at each edge, the nearest level that way with the count of the others, whose whole
// text names them all.
TEST(LayoutPriceChart, LevelsBeyondTheAxisLeaveTheLabelsInViewAtTheirLines) {
    PriceChart chart = ThreeBars();  // lows and highs from 9 to 15
    chart.decimals = 2;
    chart.labels = {"0", "0.5", "0.809", "1", "1.191", "1.382", "1.5", "1.618", "-1"};
    chart.levels = {14.5, 12, 10, 40, 45, 50, 55, 60, 2};
    const Picture p = LayoutPriceChart(chart, 700, 400, kWidth);
    for (const auto& [text, level] :
         {std::pair{"0  14.50", 14.5}, {"0.5  12.00", 12.0}, {"0.809  10.00", 10.0}}) {
        const PictureText* label = TextStarting(p, text);
        ASSERT_NE(label, nullptr) << text;
        const TextBox box = BoxOf(*label, kWidth(label->text, label->size));
        EXPECT_NEAR(box.y + box.height / 2, p.scale.Y(level), 2) << text << " far from its line";
    }
    const PictureText* up = TextStarting(p, "▲ 1  40.00  +4");
    ASSERT_NE(up, nullptr) << "the nearest level above, and four more";
    EXPECT_EQ(up->full,
              "▲ 1  40.00\n▲ 1.191  45.00\n▲ 1.382  50.00\n▲ 1.5  55.00\n"
              "▲ 1.618  60.00");
    EXPECT_LE(up->y, p.scale.Y(14.5)) << "the tag stands above every label in view";
    const PictureText* down = TextStarting(p, "▼ -1  2.00");
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->text, "▼ -1  2.00") << "alone beyond the bottom: no count";
    EXPECT_GE(down->y, p.scale.Y(10));
}

// The price axis fits the bars: a tick about every 60 pixels at any height, far levels as
// tags at its edge (every level where asked), a tag for the last close; candles keep their
// width when there are few, a hollow body has no wick through it, and a dashed line joins the
// move's ends.
TEST(LayoutPriceChart, TheAxisFitsTheBarsAndTagsWhatLiesBeyond) {
    PriceChart chart = ThreeBars();
    chart.labels = {"0.5", "1", "1.618"};
    chart.levels = {12, 15, 30};  // 30 lies far above the bars
    chart.decimals = 2;
    auto axisLabels = [](const Picture& p) {
        return std::count_if(p.texts.begin(), p.texts.end(), [&](const PictureText& t) {
            return t.x > p.scale.right + 20 && !t.box;
        });
    };
    const Picture shortPicture = LayoutPriceChart(chart, 600, 300, kWidth);
    const Picture tallPicture = LayoutPriceChart(chart, 600, 900, kWidth);
    EXPECT_GE(axisLabels(tallPicture), axisLabels(shortPicture) + 3);
    for (const Picture* p : {&shortPicture, &tallPicture}) {
        // Round steps (1, 2, 5) put a tick every 24 to 150 pixels.
        const double height = p->scale.bottom - p->scale.top;
        EXPECT_GE(axisLabels(*p), static_cast<long>(height / 150));
        EXPECT_LE(axisLabels(*p), static_cast<long>(height / 24) + 1);
    }

    const Picture& p = tallPicture;
    EXPECT_LT(p.scale.high, 20) << "the far level squashes the candles";
    const PictureText* far = TextStarting(p, "▲ 1.618  30.00");
    ASSERT_NE(far, nullptr);
    EXPECT_GE(far->y, p.scale.top);
    EXPECT_EQ(std::count_if(p.lines.begin(), p.lines.end(),
                            [](const PictureLine& l) { return l.width == 1.5 && l.y1 == l.y2; }),
              2)
        << "a line for each level on the axis, none for the tag";
    EXPECT_NE(TextStarting(p, "0.5  12.00"), nullptr) << "the file's two decimals";
    const PictureText* closeTag = TextStarting(p, "12.50");
    ASSERT_NE(closeTag, nullptr);
    EXPECT_NEAR(closeTag->y - 4, p.scale.Y(12.5), 1e-9);
    ASSERT_TRUE(closeTag->box.has_value());

    chart.fitLevels = true;
    const Picture all = LayoutPriceChart(chart, 600, 900, kWidth);
    EXPECT_GE(all.scale.high, 30);
    EXPECT_EQ(TextStarting(all, "▲"), nullptr);

    // Three bars on 600 pixels: bodies of a candle's width; the rising first bar's wick stops
    // at its body.
    for (const PictureRect& body : std::vector<PictureRect>(p.rects.begin() + 1, p.rects.end())) {
        EXPECT_LE(body.width, 15);
    }
    const PictureRect& hollow = p.rects[1];
    const double middle = hollow.x + hollow.width / 2;
    for (const PictureLine& l : p.lines) {
        if (l.x1 == middle && l.x2 == middle) {
            const double a = std::min(l.y1, l.y2), b = std::max(l.y1, l.y2);
            EXPECT_TRUE(b <= hollow.y + 1e-9 || a >= hollow.y + hollow.height - 1e-9)
                << "a wick through the hollow body";
        }
    }
    const auto joining = std::find_if(p.lines.begin(), p.lines.end(), [&](const PictureLine& l) {
        return l.dashed && l.x1 == p.scale.X(0) && l.x2 == p.scale.X(1);
    });
    ASSERT_NE(joining, p.lines.end());
    EXPECT_DOUBLE_EQ(joining->y1, p.scale.Y(9));
    EXPECT_DOUBLE_EQ(joining->y2, p.scale.Y(15));
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

// A minute file's axis writes times of day, with the day where it changes; an epoch file's,
// dates.
TEST(LayoutPriceChart, TheDateAxisWritesTheBarsPeriod) {
    PriceChart minutes;
    const int64_t day = 1704153600000;  // 2024-01-02 00:00 UTC
    for (int i = 0; i < 40; ++i) {
        const int64_t moment = day + (i < 20 ? 0 : 86'400'000) + (9 * 60 + 31 + i % 20) * 60'000;
        minutes.bars.push_back({std::to_string(moment), 10, 11, 9, 10.5, moment});
    }
    minutes.lowBar = 0;
    minutes.highBar = 1;
    const Picture p = LayoutPriceChart(minutes, 900, 400, &EstimatedTextWidth);
    std::vector<std::string> axis;
    for (const PictureText& t : p.texts) {
        if (t.y > p.scale.bottom && t.y < p.height) {
            axis.push_back(t.text);
        }
    }
    ASSERT_GE(axis.size(), 3u);
    EXPECT_EQ(axis.front().rfind("01-02 09:3", 0), 0u) << axis.front();
    EXPECT_EQ(axis[1].size(), 5u) << axis[1];  // 09:4x: the day is the same
    EXPECT_TRUE(std::any_of(axis.begin(), axis.end(),
                            [](const std::string& t) { return t.rfind("01-03 ", 0) == 0; }));
    EXPECT_NE(TextStarting(p, "low 9 2024-01-02 09:31 UTC"), nullptr)
        << "an epoch's date is read as a date";

    PriceChart days = minutes;
    for (int i = 0; i < 40; ++i) {
        days.bars[static_cast<size_t>(i)].moment = day + int64_t{i} * 86'400'000;
        days.bars[static_cast<size_t>(i)].date =
            std::to_string((day + int64_t{i} * 86'400'000) / 1000);
    }
    const Picture d = LayoutPriceChart(days, 900, 400, &EstimatedTextWidth);
    EXPECT_NE(TextStarting(d, "2024-01-0"), nullptr) << "dates, not epoch numbers";
    EXPECT_EQ(TextStarting(d, "170"), nullptr);
}

// At the view's least size every level keeps its label, inside the picture and clear of the
// others; a text too long for its room is shortened with "…" and keeps its whole.
TEST(LayoutPriceChart, AtTheLeastSizeEveryLabelFitsOrIsShortened) {
    PriceChart chart;
    for (int i = 0; i < 60; ++i) {
        const double p = 1500 + 10 * std::sin(i / 5.0) + i * 6;
        chart.bars.push_back(
            {std::string("2024-01-").append(std::to_string(10 + i % 20)), p, p + 8, p - 8, p + 2});
    }
    chart.decimals = 2;
    chart.lowBar = 3;
    chart.highBar = 58;
    const char* ratios[] = {"0.191", "0.236", "1/3",   "0.382", "0.5", "0.618", "2/3",   "0.809",
                            "1",     "1.191", "1.236", "1.382", "1.5", "1.618", "1.809", "2"};
    for (int i = 0; i < 16; ++i) {
        chart.labels.emplace_back(ratios[i]);
        chart.levels.push_back(1495 + 400 * i / 15.0);
        chart.drawn.push_back(true);
    }
    chart.caption =
        "回调支撑  低点 1495.00  高点 1871.00  附加点 0  文件 a-long-file-name.csv  代码 600519";
    const Picture p = LayoutPriceChart(chart, 480, 300, &EstimatedTextWidth);
    std::vector<TextBox> labels;
    for (const PictureText& t : p.texts) {
        const TextBox box = BoxOf(t, EstimatedTextWidth(t.text, t.size));
        EXPECT_GE(box.x, -2) << t.text;
        EXPECT_LE(box.x + box.width, 482) << t.text;
        if (t.x > p.scale.right && t.x < p.axisX) {
            labels.push_back(box);
        }
    }
    ASSERT_EQ(labels.size(), 16u) << "a label left out";
    std::sort(labels.begin(), labels.end(),
              [](const TextBox& a, const TextBox& b) { return a.y < b.y; });
    for (size_t i = 1; i < labels.size(); ++i) {
        EXPECT_GE(labels[i].y + 0.01, labels[i - 1].y + labels[i - 1].height) << "labels overlap";
    }
    const PictureText& caption = p.texts.front();
    EXPECT_EQ(caption.full, chart.caption);
    EXPECT_TRUE(caption.text.ends_with("…")) << caption.text;
}

// The moving averages of a stretch take in the bars before it; where fewer bars come before a
// bar than the period, it has none. Each is drawn and named with its last value.
TEST(StretchOf, MovingAveragesTakeInTheBarsBeforeTheStretch) {
    PriceChart chart;
    for (int i = 1; i <= 10; ++i) {
        const double p = i;
        chart.bars.push_back({std::string("d").append(std::to_string(i)), p, p + 0.5, p - 0.5, p});
    }
    chart.averages = {5};
    chart.decimals = 2;
    const PriceChart late = StretchOf(chart, 6, 4);  // closes 7 to 10
    ASSERT_EQ(late.averageValues.size(), 1u);
    EXPECT_EQ(late.averageValues[0], (std::vector<double>{5, 6, 7, 8}));
    const PriceChart early = StretchOf(chart, 0, 6);
    EXPECT_TRUE(std::isnan(early.averageValues[0][3]));
    EXPECT_DOUBLE_EQ(early.averageValues[0][4], 3);
    EXPECT_DOUBLE_EQ(early.averageValues[0][5], 4);
    const Picture p = LayoutPriceChart(late, 700, 400, kWidth);
    EXPECT_NE(TextStarting(p, "MA5 8.00"), nullptr);
}

// Prices under 0.001 keep their digits: on the axis, the labels, the close and the marks.
TEST(LayoutPriceChart, PricesUnderAThousandthAreNotZero) {
    PriceChart chart;
    for (int i = 0; i < 30; ++i) {
        const double p = 0.0001 + 0.000001 * i;
        chart.bars.push_back(
            {std::string("d").append(std::to_string(i)), p, p + 0.0000005, p - 0.0000005, p});
    }
    chart.decimals = DecimalsOfMove(chart.bars, 0);
    chart.lowBar = 0;
    chart.highBar = 29;
    chart.labels = {"0.5"};
    chart.levels = {0.0001145};
    const Picture p = LayoutPriceChart(chart, 700, 400, &EstimatedTextWidth);
    std::vector<std::string> ticks;
    for (const PictureText& t : p.texts) {
        EXPECT_EQ(t.text.find(" 0 "), std::string::npos) << t.text;
        if (t.x > p.scale.right && t.text.find("0.0001") == 0) {
            ticks.push_back(t.text);
        }
    }
    EXPECT_GE(ticks.size(), 2u);
    EXPECT_EQ(std::unique(ticks.begin(), ticks.end()), ticks.end()) << "ticks told apart";
    EXPECT_NE(TextStarting(p, "0.5  0.0001145"), nullptr);
    EXPECT_NE(TextStarting(p, "close 0.0001290"), nullptr);
}

}  // namespace
}  // namespace kestova
