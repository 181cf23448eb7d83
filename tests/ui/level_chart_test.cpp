// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_chart.h"

#include <QApplication>

#include <QToolTip>

#include <QHelpEvent>

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "base/error.h"
#include "error_of.h"
#include "test_support.h"

namespace kestova {
namespace {

// Tests LevelChart on its own, without the main window: its bars and their indexes, when it
// paints, what it paints, its fonts and its tooltip. PaintCounter is installed on a chart as an
// event filter and counts its paint events. The tests of colours take positions from the chart's
// own layout and look up those pixels in a grabbed picture, so they hold wherever the layout puts
// the bars.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // False lets the event go on to the chart, so counting does not stop the painting.
        return false;
    }
    int paints = 0;
};

TEST(LevelChart, AddBarReturnsTheNewIndex) {
    LevelChart chart;
    // A bar added and cleared first shows that the indexes start again from 0, not from where they
    // left off.
    chart.AddBar(0, "x");
    chart.ClearBars();
    EXPECT_EQ(chart.BarCount(), 0);
    EXPECT_EQ(chart.AddBar(0, "1/3"), 0);
    EXPECT_EQ(chart.AddBar(1.5, ""), 1);
    EXPECT_EQ(chart.AddBar(0, "2"), 2);
    EXPECT_EQ(chart.Bar(0).label, "1/3");
    EXPECT_EQ(chart.Bar(1).value, 1.5);
}

TEST(LevelChart, SetBarValueOutsideTheBarsFailsAndChangesNothing) {
    LevelChart chart;
    for (int i = 0; i < 16; ++i) {
        chart.AddBar(i, QString::number(i));
    }
    // 16 is one past the last bar; the message must carry the index that was asked for.
    for (const int index : {16, -1, 1000}) {
        EXPECT_EQ(testing_support::ErrorOf([&] { chart.SetBarValue(index, 99); }),
                  "List index out of bounds (" + std::to_string(index) + ")");
    }
    // Each bar was given its own index as value, so a 99 written anywhere would show.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(chart.Bar(i).value, i);
    }
}

TEST(LevelChart, ChangesCoalesceIntoOnePaintAndRefreshPaintsAtOnce) {
    LevelChart chart;
    chart.resize(650, 450);
    chart.show();
    // The first paint on showing must be over before the counter goes in, or it would be counted
    // too.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    PaintCounter counter;
    chart.installEventFilter(&counter);

    for (int i = 0; i < 16; ++i) {
        chart.AddBar(0, QString::number(i));
    }
    for (int i = 0; i < 16; ++i) {
        chart.SetBarValue(i, i);
    }
    // 32 changes so far and no return to the event loop: the repaint is pending, not done.
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
    QCoreApplication::processEvents();  // a second paint would be posted by now
    EXPECT_EQ(counter.paints, 1);

    // The count is read straight after the call, with no event loop in between, so the paint must
    // happen inside RefreshChart.
    chart.RefreshChart();
    EXPECT_EQ(counter.paints, 2);
}

// A 650 x 450 chart of `count` bars of rising values, its layout and its picture.
struct PaintedChart {
    // Values start at 10 so that no bar has zero length and InsideBar has a colour to find. The
    // layout is taken after the size and the bars are set, and the grab needs no shown window.
    // Both are snapshots: a later change to the chart does not reach them.
    explicit PaintedChart(int count) {
        chart.resize(650, 450);
        for (int i = 0; i < count; ++i) {
            chart.AddBar(10 + i, QString::number(i));
        }
        layout = chart.Layout();
        image = chart.grab().toImage();
    }
    // The colour halfway along bar i, on its centre line.
    QColor InsideBar(int i) const {
        const BarShape& bar = layout.bars[static_cast<size_t>(i)];
        return image.pixelColor(static_cast<int>((layout.plot.left() + bar.endX) / 2),
                                static_cast<int>(bar.centerY));
    }
    LevelChart chart;
    ChartLayout layout;
    QImage image;
};

TEST(LevelChart, PaintsEachBarInItsPaletteColourWithABlackOutline) {
    const PaintedChart painted(16);
    const ChartLayout& layout = painted.layout;
    const QImage& image = painted.image;
    for (const int i : {1, 3, 4, 8, 15}) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(layout.bars[static_cast<size_t>(i)].outlined);
        EXPECT_EQ(painted.InsideBar(i), BarColor(i));
    }
    // The white bar stands out from the background by its outline only.
    const BarShape& white = layout.bars[4];
    // The same halfway column as InsideBar, so the search upwards starts inside the bar.
    const int x = static_cast<int>((layout.plot.left() + white.endX) / 2);
    bool outline = false;
    // 20 rows are enough: 16 bars share at most 450 rows, about 28 each, so the edge lies within
    // 14 rows of the centre line.
    for (int y = static_cast<int>(white.centerY); y > static_cast<int>(white.centerY - 20); --y) {
        if (image.pixelColor(x, y) == QColor(Qt::black)) {
            outline = true;
            break;
        }
    }
    EXPECT_TRUE(outline);
    // The background is a gradient from grey at the top to white at the bottom.
    EXPECT_EQ(image.pixelColor(640, 0), QColor(222, 222, 222));
    // Near white is enough for the last row, as the exact shade depends on how the gradient is
    // rounded.
    EXPECT_GT(image.pixelColor(640, 449).red(), 250);
}

TEST(LevelChart, ThinBarsShowTheirColourNotTheirOutline) {
    // 250 bars in 450 rows leave less than 2 rows each; an outline would cover the colour, so the
    // layout must switch it off.
    const PaintedChart painted(250);
    for (const int i : {1, 2, 3, 5, 100, 249}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(painted.layout.bars[static_cast<size_t>(i)].outlined);
        EXPECT_EQ(painted.InsideBar(i), BarColor(i));
    }
}

}  // namespace
}  // namespace kestova

#include <QFontDatabase>
#include <QFontInfo>

namespace kestova {
namespace {

TEST(LevelChart, FontsResolveToInstalledFacesOfTheRightKind) {
    // Which face a font resolves to depends on the machine, so the test means nothing without this
    // one.
    if (!QFontDatabase::families().contains("Noto Serif CJK SC")) {
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    }
    LevelChart chart;
    // QFontInfo reports the face really used, where QFont repeats the one asked for.
    const QFontInfo mark(chart.MarkFont());
    EXPECT_TRUE(mark.family().contains("CJK")) << mark.family().toStdString();
    EXPECT_EQ(mark.pixelSize(), 14);
    EXPECT_TRUE(mark.bold());
    const QFontInfo axis(chart.AxisFont());
    EXPECT_FALSE(axis.family().contains("CJK")) << axis.family().toStdString();
    EXPECT_EQ(axis.pixelSize(), 16);
}

TEST(LevelChart, AShortenedMarkShowsItsWholeValueAsTheTooltip) {
    LevelChart chart;
    chart.resize(650, 450);
    chart.AddBar(1, "0.5");
    // 1e300 is far too long to write out beside its bar, which makes the layout shorten the mark
    // and keep the whole value in markFull.
    chart.AddBar(1e300, "1");
    const BarShape bar = chart.Layout().bars[1];
    // With an empty markFull the comparison below could pass with no tooltip at all.
    ASSERT_FALSE(bar.markFull.isEmpty());
    const QPoint at = bar.markRect.center().toPoint();
    // Sent directly, which spares the test the hover delay. The position is in the chart's
    // coordinates, as markRect is.
    QHelpEvent help(QEvent::ToolTip, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &help);
    EXPECT_EQ(QToolTip::text(), bar.markFull);
    // The tooltip belongs to the whole application and would otherwise stay for the next test.
    QToolTip::hideText();
}

}  // namespace
}  // namespace kestova
