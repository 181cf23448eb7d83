// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace kestova {
namespace {

// Fixed-width fonts, so every position can be worked out by hand.
const TextMetrics kAxis{[](const QString& s) { return 8.0 * static_cast<double>(s.size()); }, 16};
// Marks are measured at 7 px a character and axis labels at 8, so the same text has two widths:
// "1,234.5" is 49 px as a mark and 56 px as an axis label.
const TextMetrics kMark{[](const QString& s) { return 7.0 * static_cast<double>(s.size()); }, 14};
const QSizeF kSize(650, 450);

// Default-constructed separators group with a comma and put a point before the decimals, as the
// "1,234.5" expected further down relies on. A test of other separators has to call LayoutChart
// itself.
ChartLayout Layout(const std::vector<ChartBar>& bars, QSizeF size = kSize) {
    return LayoutChart(bars, size, kAxis, kMark, NumberSeparators{});
}

// Labels count up from "0" in the order given, so Bars({5, 7}) is labelled "0" and "1". The first
// label is therefore not empty, and the layout takes the labels as they are instead of numbering
// the rows.
std::vector<ChartBar> Bars(std::initializer_list<double> values) {
    std::vector<ChartBar> bars;
    int i = 0;
    for (double v : values) {
        bars.push_back({v, QString::number(i++)});
    }
    return bars;
}

TEST(ChartLayout, TheAxisLabelsStandOutsideThePlotAndEverythingInsideTheWidget) {
    for (const QSizeF size : {kSize, QSizeF(200, 120), QSizeF(1600, 900)}) {
        SCOPED_TRACE(size.width());
        const ChartLayout layout = Layout({{10, "0.191"}, {12, "1/3"}, {15, "1.618"}}, size);
        const QRectF widget(QPointF(0, 0), size);
        EXPECT_TRUE(widget.contains(layout.plot));
        // For the default 650 x 450 chart the plot must cover more than 146,250 square px, so
        // margins that grow with the labels cannot eat the chart, even at 200 x 120.
        EXPECT_GT(layout.plot.width() * layout.plot.height(), size.width() * size.height() / 2)
            << "the plot takes most of the chart";
        ASSERT_EQ(layout.rowLabels.size(), 3u);
        for (const AxisLabel& label : layout.rowLabels) {
            EXPECT_LE(label.rect.right(), layout.plot.left() - kTickLength) << "left of the ticks";
            EXPECT_GE(label.rect.left(), 0);
        }
        // Without this check an empty list would skip the loop below and the test would pass with
        // nothing compared.
        ASSERT_FALSE(layout.valueLabels.empty());
        for (const AxisLabel& label : layout.valueLabels) {
            EXPECT_GE(label.rect.top(), layout.plot.bottom() + kTickLength) << "below the ticks";
            EXPECT_LE(label.rect.bottom(), size.height());
        }
    }
}

// With no bars there is no smallest or largest value to scale by. The plot must still have a
// width, since the axes are drawn from it.
TEST(ChartLayout, WithoutBarsOnlyTheAxesRemain) {
    const ChartLayout layout = Layout({});
    EXPECT_TRUE(layout.bars.empty());
    EXPECT_TRUE(layout.rowLabels.empty());
    EXPECT_TRUE(layout.valueLabels.empty());
    EXPECT_GT(layout.plot.width(), 0);
}

// When all values are equal the range is 0, and scaling by (value - min) / (max - min) would be 0
// / 0. The expected rule is to end each bar at the plot's centre, arrow included, whatever the
// size or sign of the value.
TEST(ChartLayout, EqualValuesEndInTheMiddleWithOneValueLabel) {
    for (const double value : {0.0, 12.5, 1e15, -3.0}) {
        SCOPED_TRACE(value);
        const ChartLayout layout = Layout(Bars({value, value, value}));
        for (const BarShape& bar : layout.bars) {
            EXPECT_DOUBLE_EQ(bar.endX, layout.plot.center().x());
            EXPECT_FALSE(bar.arrow.isEmpty());
        }
        ASSERT_EQ(layout.valueLabels.size(), 1u);
        EXPECT_DOUBLE_EQ(layout.valueLabels[0].at, layout.plot.center().x());
        // The one value label must read like the marks, so both have to go through the same number
        // formatting.
        EXPECT_EQ(layout.valueLabels[0].text, layout.bars[0].markText);
    }
    EXPECT_EQ(Layout(Bars({0, 0})).valueLabels[0].text, "0");
}

// The smallest value, 10.955, is given twice, first and last, so the rule for the minimum has to
// hold for each bar that shares it and not just for the first one found.
TEST(ChartLayout, TheSmallestValueHasNoArrowAndTheWidestMarkFitsInThePlot) {
    const ChartLayout layout = Layout(Bars({10.955, 20, 1234.5, 10.955}));
    EXPECT_TRUE(layout.bars[0].arrow.isEmpty());
    EXPECT_TRUE(layout.bars[3].arrow.isEmpty());
    EXPECT_DOUBLE_EQ(layout.bars[0].endX, layout.plot.left());
    // A bar of the smallest value has zero length, so its lead line starts right at the plot's
    // left edge, at the height of the row's centre.
    EXPECT_EQ(layout.bars[0].lead.p1(), QPointF(layout.plot.left(), layout.bars[0].centerY));
    EXPECT_DOUBLE_EQ(layout.bars[0].lead.length(), kLeadLength);
    for (const BarShape& bar : layout.bars) {
        // The largest value has both the longest bar and the widest mark, so the scale must leave
        // room for the mark to the right of the bar's end. The 1e-9 absorbs rounding.
        EXPECT_LE(bar.markRect.right(), layout.plot.right() + 1e-9) << bar.markText.toStdString();
        EXPECT_DOUBLE_EQ(bar.markRect.center().y(), bar.centerY);
    }
    EXPECT_EQ(layout.bars[2].markText, "1,234.5");
    EXPECT_GT(layout.bars[2].endX, layout.bars[1].endX);
}

TEST(ChartLayout, RowsRunDownwardsAndEachBarIsHalfItsRow) {
    const ChartLayout layout = Layout(Bars({1, 2, 3, 4}));
    const double row = layout.plot.height() / 4;
    for (size_t i = 0; i < 4; ++i) {
        // Row i is centred half a row below its top edge: with rows of 100 px, bar 0 is centred 50
        // px below the plot's top and bar 3 at 350 px.
        EXPECT_DOUBLE_EQ(layout.bars[i].centerY, layout.plot.top() + (i + 0.5) * row);
    }
    // The head is as high as the bar, the shaft half of it.
    const QRectF head = layout.bars[3].arrow.boundingRect();
    EXPECT_DOUBLE_EQ(head.height(), row / 2);
    EXPECT_DOUBLE_EQ(head.right(), layout.bars[3].endX);
    // Point 0 of the arrow is on the shaft's upper edge. With a row of 100 px the head is 50 px
    // high and the shaft 25, so that edge lies 12.5 px, row / 8, above the centre.
    EXPECT_DOUBLE_EQ(layout.bars[3].arrow[0].y(), layout.bars[3].centerY - row / 8);
}

// A lone bar is both the smallest and the largest value, so the rule for equal values sets its
// end, and its single row fills the plot's height.
TEST(ChartLayout, ASingleBarSitsInTheMiddleOfThePlot) {
    const ChartLayout layout = Layout(Bars({42}));
    ASSERT_EQ(layout.bars.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.bars[0].centerY, layout.plot.center().y());
    EXPECT_DOUBLE_EQ(layout.bars[0].endX, layout.plot.center().x());
}

TEST(ChartLayout, AShortBarIsOnlyAHead) {
    // 0 and 1000 across ~500 px: the bar of 1 is far shorter than half its height.
    const ChartLayout layout = Layout(Bars({0, 1, 1000}));
    // Three points are the head's triangle alone. Seven are the head's three plus four for the
    // shaft: two at its base and two where it meets the head.
    EXPECT_EQ(layout.bars[1].arrow.size(), 3);
    EXPECT_EQ(layout.bars[2].arrow.size(), 7);
}

TEST(ChartLayout, CrowdedRowLabelsAreLeftOutButEveryBarStays) {
    std::vector<ChartBar> bars;
    for (int i = 0; i < 100; ++i) {
        bars.push_back({static_cast<double>(i), QString::number(i)});
    }
    const ChartLayout layout = Layout(bars);
    EXPECT_EQ(layout.bars.size(), 100u);
    // A hundred rows in less than 450 px are under 4.5 px each, too low for a line of axis text.
    // The two bounds leave the exact spacing open but rule out both labelling each row and
    // dropping nearly all.
    EXPECT_LT(layout.rowLabels.size(), 100u);
    EXPECT_GT(layout.rowLabels.size(), 10u);
    EXPECT_EQ(layout.rowLabels.front().text, "0");
    for (size_t i = 1; i < layout.rowLabels.size(); ++i) {
        // Neighbouring labels may touch but not overlap.
        EXPECT_GE(layout.rowLabels[i].rect.top(), layout.rowLabels[i - 1].rect.bottom());
    }
}

TEST(ChartLayout, RowLabelsAreTheBarLabelsOrRowNumbersWhenTheFirstIsEmpty) {
    const ChartLayout labelled = Layout({{0, "1/3"}, {0, "0.618"}});
    EXPECT_EQ(labelled.rowLabels[0].text, "1/3");
    // Row labels are right-aligned, 3 px clear of the tick's outer end, so "1/3" and "0.618" end
    // at the same x although their widths differ.
    EXPECT_DOUBLE_EQ(labelled.rowLabels[1].rect.right(), labelled.plot.left() - kTickLength - 3);
    // Only the first label decides: since it is empty, "0.618" and "x" are ignored too and the
    // rows are numbered from 0.
    const ChartLayout numbered = Layout({{0, ""}, {0, "0.618"}, {0, "x"}});
    ASSERT_EQ(numbered.rowLabels.size(), 3u);
    EXPECT_EQ(numbered.rowLabels[0].text, "0");
    EXPECT_EQ(numbered.rowLabels[2].text, "2");
}

TEST(ChartLayout, HugeValuesAreShortenedAndTheBarsAndAxisStay) {
    const ChartLayout layout = Layout(Bars({1, 5e299, 1e300}));
    ASSERT_EQ(layout.bars.size(), 3u);
    for (const BarShape& bar : layout.bars) {
        EXPECT_LE(bar.markRect.right(), kSize.width()) << bar.markText.toStdString();
    }
    const BarShape& largest = layout.bars[2];
    EXPECT_TRUE(largest.markText.endsWith(QStringLiteral("…")));
    EXPECT_TRUE(largest.markFull.startsWith(QStringLiteral("1,000,000,000,000")));
    EXPECT_EQ(largest.markFull.size(), 401) << "301 digits and 100 separators";
    // The shortened mark is a prefix of the full text plus an ellipsis, which chopped(1) takes off
    // before comparing.
    EXPECT_TRUE(largest.markFull.startsWith(largest.markText.chopped(1)));
    EXPECT_TRUE(layout.bars[0].markFull.isEmpty()) << "a short mark stays whole";
    EXPECT_GT(largest.endX - layout.plot.left(), layout.plot.width() / 2) << "the bars keep room";
    ASSERT_FALSE(layout.valueLabels.empty());
    for (const AxisLabel& label : layout.valueLabels) {
        // A value label may take up to a quarter of the plot's width, so numbers of some 300
        // digits have to be shortened on the axis as well.
        EXPECT_LE(label.rect.width(), layout.plot.width() / 4 + 1e-9);
    }
}

TEST(ChartLayout, ValueLabelsStandAtRoundStepsWithoutCrowding) {
    // The huge range matters most: 1e308 - (-1e308) exceeds the largest double, about 1.8e308, so
    // a plain max - min would be infinite and spoil the positions. The finiteness checks below
    // guard against that.
    struct Case {
        const char* name;
        std::vector<ChartBar> bars;
    } const cases[] = {
        {"rebound levels of 10 to 15", Bars({10.955, 11.18, 20})},
        {"negative to positive", Bars({-7.5, 3})},
        {"tiny range", Bars({1.0001, 1.0003})},
        {"huge range", Bars({-1e308, 1e308})},
        {"large values", Bars({1e6, 3.5e6})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChartLayout layout = Layout(c.bars);
        ASSERT_GE(layout.valueLabels.size(), 1u);
        for (size_t i = 0; i < layout.valueLabels.size(); ++i) {
            const AxisLabel& label = layout.valueLabels[i];
            EXPECT_TRUE(std::isfinite(label.at));
            EXPECT_GE(label.at, layout.plot.left() - 1e-6);
            EXPECT_LE(label.at, layout.plot.right() + 1e-6);
            if (i > 0) {
                // Strictly greater: value labels may not even touch, or two numbers would read as
                // one.
                EXPECT_GT(label.rect.left(), layout.valueLabels[i - 1].rect.right());
            }
        }
        for (const BarShape& bar : layout.bars) {
            EXPECT_TRUE(std::isfinite(bar.endX));
        }
    }
    const ChartLayout example = Layout(Bars({10.955, 20}));
    std::vector<QString> texts;
    for (const AxisLabel& l : example.valueLabels) {
        texts.push_back(l.text);
    }
    // The smallest value, 10.955, is not a round step, so the first label is the 11 above it. The
    // largest, 20, is a step itself and must be labelled; the steps between are left open.
    EXPECT_EQ(texts.front(), "11");
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString("20")), texts.end());
}

// The decimal separator comes first in NumberSeparators and the grouping one second; swapped,
// 1234.5 would come out as "1,234.5".
TEST(ChartLayout, MarksUseTheLocaleSeparators) {
    const ChartLayout layout =
        LayoutChart(Bars({1234.5, 2}), kSize, kAxis, kMark, NumberSeparators{",", "."});
    EXPECT_EQ(layout.bars[0].markText, "1.234,5");
}

TEST(BarColor, CyclesThroughSixteenColours) {
    EXPECT_EQ(BarColor(0), QColor(255, 0, 0));
    EXPECT_EQ(BarColor(1), QColor(0, 128, 0));
    EXPECT_EQ(BarColor(4), QColor(255, 255, 255));
    EXPECT_EQ(BarColor(13), QColor(192, 192, 192));
    EXPECT_EQ(BarColor(15), QColor(0, 0, 0));
    // The index wraps at 16, so bar 16 has the colour of bar 0.
    EXPECT_EQ(BarColor(16), QColor(255, 0, 0));
    std::vector<QRgb> first16;
    for (int i = 0; i < 16; ++i) {
        first16.push_back(BarColor(i).rgb());
    }
    std::sort(first16.begin(), first16.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it. If it returns the
    // old end, all 16 colours differ.
    EXPECT_EQ(std::unique(first16.begin(), first16.end()), first16.end());
}

// Bars thinner than a pixel are drawn as lines, each only where no later bar of its pixel row
// reaches: in every row the lines do not overlap and reach as far as the row's longest bar.
TEST(ChartLayout, ThinBarsAreCulledToWhatShows) {
    std::vector<ChartBar> bars;
    for (int i = 0; i < 5000; ++i) {
        bars.push_back({static_cast<double>((i * 37) % 101), {}});
    }
    ChartLayout layout = Layout(bars);
    CullThinLines(layout);
    std::map<int, double> longest;  // by pixel row
    for (const BarShape& bar : layout.bars) {
        ASSERT_TRUE(bar.hairline);
        double& end = longest[qRound(bar.centerY)];
        end = std::max(end, bar.endX);
    }
    std::map<int, std::vector<QLineF>> rows;
    size_t lines = 0;
    for (const ColoredLines& colored : layout.hairlines) {
        for (const QLineF& line : colored.lines) {
            rows[qRound(line.y1())].push_back(line);
            ++lines;
        }
    }
    EXPECT_LT(lines, bars.size() / 4) << "far fewer lines than bars";
    for (auto& [row, inRow] : rows) {
        SCOPED_TRACE(row);
        std::sort(inRow.begin(), inRow.end(),
                  [](const QLineF& a, const QLineF& b) { return a.x1() < b.x1(); });
        for (size_t i = 1; i < inRow.size(); ++i) {
            EXPECT_LE(inRow[i - 1].x2(), inRow[i].x1()) << "overlapping";
        }
        EXPECT_DOUBLE_EQ(inRow.back().x2(), longest[row]);
    }
    std::set<std::pair<int, int>> starts;
    for (const QLineF& lead : layout.leads) {
        EXPECT_TRUE(starts.insert({lead.p1().toPoint().x(), lead.p1().toPoint().y()}).second)
            << "a lead-in line twice on one pixel";
    }
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

// A bar is half its row: in less than 450 px, 30 bars are under 7.5 px high each and 100 bars
// under 2.25 px. The switch must fall between those two counts, and it applies to all bars of a
// chart alike, even the smallest one, which has no arrow.
TEST(ChartLayout, BarsTooThinForTheirFillLoseTheirOutline) {
    struct Case {
        size_t bars;
        bool outlined;
    } const cases[] = {{16, true}, {30, true}, {100, false}, {300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bars);
        std::vector<ChartBar> bars;
        for (size_t i = 0; i < c.bars; ++i) {
            bars.push_back({static_cast<double>(i), QString::number(i)});
        }
        const ChartLayout layout = Layout(bars);
        for (const BarShape& bar : layout.bars) {
            ASSERT_EQ(bar.outlined, c.outlined);
        }
    }
}

}  // namespace
}  // namespace kestova
