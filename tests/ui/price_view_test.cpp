// SPDX-License-Identifier: GPL-3.0-or-later
// The price view as a trader uses it: the plot that stays under the pointer, the crosshair's
// tags, files handed to it or dropped on it, what a screen reader is told, a projection said
// over the level chart, and a move picked by hand that comes back with its file.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTableWidget>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "placement.h"
#include "price_window.h"
#include "stats_window.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

class PriceView : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    PriceWindow* Open(const std::string& path) {
        window->OpenHistory(QString::fromStdString(path));
        WaitForTheFile();
        PriceWindow* view = window->PriceView();
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(view && QTest::qWaitForWindowExposed(view));
        return view;
    }
    // Where a price of a bar shown stands in the view as it is drawn now.
    static QPoint At(const PriceWindow& view, size_t shownBar, double price) {
        const Picture picture = view.Layout();
        return QPoint(static_cast<int>(picture.scale.X(shownBar)),
                      static_cast<int>(std::lround(picture.scale.Y(price))));
    }
    testing_support::ScratchDir files;
};

// While an end of the move is dragged the plot keeps its width, though the level labels change:
// the bars stay under the pointer.
TEST_F(PriceView, ThePlotStaysPutWhileAnEndIsDragged) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    const auto& bars = view->WholeChart().bars;
    const double right = view->Layout().scale.right;
    const size_t high = static_cast<size_t>(view->WholeChart().highBar);
    const QPoint handle = At(*view, high, bars[high].high);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseMove(view, handle + QPoint(3, 0));
    // Far to the right: the high end on a later, lower bar; the labels change with the levels.
    for (size_t to = high + 1; to < bars.size(); ++to) {
        QTest::mouseMove(view, QPoint(At(*view, to, bars[to].high).x(), handle.y()));
        EXPECT_EQ(view->Layout().scale.right, right) << "bar " << to;
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier,
                        QPoint(At(*view, bars.size() - 1, 0).x(), handle.y()));
    view->close();
}

// The tool bar's keys: a drag of an end is undone at once and redone, L switches the log
// scale as the main window's 对数 does, M shows the move's stretch and Ctrl+0 every bar.
TEST_F(PriceView, TheKeysUndoADragAndShowTheStretches) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    view->activateWindow();
    const auto& bars = view->WholeChart().bars;
    const size_t high = static_cast<size_t>(view->WholeChart().highBar);
    const double readHigh = static_cast<double>(Field(names::kHighField)->Value());
    const QPoint handle = At(*view, high, bars[high].high);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseMove(view, handle + QPoint(3, 0));
    for (const size_t to : {high + 1, high + 2}) {
        QTest::mouseMove(view, QPoint(At(*view, to, bars[to].high).x(), handle.y()));
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier,
                        QPoint(At(*view, high + 2, 0).x(), handle.y()));
    const double dragged = static_cast<double>(Field(names::kHighField)->Value());
    EXPECT_EQ(dragged, bars[high + 2].high);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), readHigh)
        << "the drag's two steps undone at once";
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), dragged);

    QAction* log = window->findChild<QAction*>(QLatin1String(names::kLogScaleAction));
    ASSERT_NE(log, nullptr);
    QTest::keyClick(view, Qt::Key_L);
    EXPECT_TRUE(log->isChecked());
    EXPECT_TRUE(view->WholeChart().logScale);
    QTest::keyClick(view, Qt::Key_L);
    EXPECT_FALSE(log->isChecked());

    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view->ShownBars(), bars.size());
    QTest::keyClick(view, Qt::Key_M);
    const PriceChart shown = view->Shown();
    EXPECT_GE(shown.lowBar, 0) << "the move's low in view";
    EXPECT_GE(shown.highBar, 0);
    EXPECT_LE(view->ShownBars(), bars.size());
    view->close();
}

// Under the pointer the price is tagged on the price axis and the bar's date on the time axis.
TEST_F(PriceView, TheCrosshairTagsThePriceAndTheDate) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    const auto& bars = view->WholeChart().bars;
    const QImage before = view->grab().toImage();
    const QPoint over = At(*view, 10, (bars[10].high + bars[10].low) / 2);
    QMouseEvent hover(QEvent::MouseMove, over, view->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &hover);
    const QImage after = view->grab().toImage();
    const Picture picture = view->Layout();
    const QColor tag(60, 60, 60);
    // The price tag stands at the axis, at the pointer's height.
    EXPECT_EQ(after.pixelColor(static_cast<int>(picture.axisX) + 1, over.y() - 2), tag);
    EXPECT_NE(before.pixelColor(static_cast<int>(picture.axisX) + 1, over.y() - 2), tag);
    // The date tag below the plot, under the bar.
    EXPECT_EQ(after.pixelColor(over.x(), static_cast<int>(picture.datesY) + 6), tag);
    view->close();
}

// A file handed to a window whose view is minimized shows the view with the new file; a file
// dropped on the view opens as one dropped on the window.
TEST_F(PriceView, ANewFileBringsTheViewBackAndOpensWhenDroppedOnIt) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    view->showMinimized();
    ASSERT_TRUE(view->windowState() & Qt::WindowMinimized);
    Open(Fixture("510300_fund.csv"));
    EXPECT_FALSE(view->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowTitle().contains("510300_fund.csv"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Fixture("600519.csv")))});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the view refuses the file";
    QDropEvent drop(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drop);
    WaitForTheFile();
    EXPECT_TRUE(view->windowTitle().contains("600519.csv")) << view->windowTitle().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "1330.00");
    view->close();
}

// A screen reader is told the facts, the close with its support and resistance, and each level
// with the file's decimals, never a level's binary noise.
TEST_F(PriceView, TheDescriptionReadsTheCloseAndTheLevelsAsShown) {
    PriceWindow* view = Open(Fixture("510300_fund.csv"));
    ASSERT_NE(view, nullptr);
    const QString told = view->accessibleDescription();
    EXPECT_TRUE(told.contains("收盘 ")) << told.toStdString();
    EXPECT_TRUE(told.contains("支撑 ") || told.contains("阻力 ")) << told.toStdString();
    EXPECT_TRUE(told.contains("\n0.5  4.233")) << told.toStdString();
    EXPECT_FALSE(told.contains("00000")) << told.toStdString();
    view->close();
}

// Where the bars are a projection, the level chart says so above them.
TEST_F(PriceView, AProjectionIsSaidOverTheLevelChart) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    const auto& bars = view->WholeChart().bars;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 3, bars[3].low));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 20, bars[20].high));
    EXPECT_TRUE(window->LevelChartWidget()->Note().isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 22, bars[22].low));
    EXPECT_TRUE(window->LevelChartWidget()->Note().startsWith("投影目标"))
        << window->LevelChartWidget()->Note().toStdString();
    EXPECT_TRUE(window->LevelChartWidget()->accessibleDescription().startsWith("投影目标"));
    PickMode(Mode::Pullback);
    EXPECT_TRUE(window->LevelChartWidget()->Note().isEmpty()) << "a mode picked ends it";
    view->close();
}

// A move picked by hand is remembered for its file: it comes back when the file opens again,
// as picked (from one high to another here), until 自动走势 goes back to the move read.
TEST_F(PriceView, AMovePickedByHandComesBackWithItsFile) {
    const std::string file = Fixture("600519.csv");
    PriceWindow* view = Open(file);
    ASSERT_NE(view, nullptr);
    const auto bars = view->WholeChart().bars;
    const long readLow = view->WholeChart().lowBar;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 5, bars[5].high));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 20, bars[20].high));
    ASSERT_EQ(view->WholeChart().lowBar, 5);
    const double pickedLow = static_cast<double>(Field(names::kLowField)->Value());
    EXPECT_EQ(pickedLow, bars[5].high);
    auto* automatic = view->findChild<QAction*>(QLatin1String(names::kAutomaticMoveAction));
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->isEnabled());

    Open(Fixture("510300_fund.csv"));
    Open(file);
    EXPECT_EQ(view->WholeChart().lowBar, 5) << "the pick came back";
    EXPECT_EQ(view->WholeChart().highBar, 20);
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), pickedLow)
        << "at the high it was picked at";

    automatic->trigger();
    EXPECT_EQ(view->WholeChart().lowBar, readLow);
    EXPECT_EQ(Field(names::kLowField)->text(), "1330.00");
    EXPECT_FALSE(automatic->isEnabled());
    Open(file);
    EXPECT_EQ(view->WholeChart().lowBar, readLow) << "forgotten";
    view->close();
}

// The view shows the history's weeks and months with the command line's bars and move; a move
// picked on weeks is the weeks', and the period stays while the file is read again.
// 波段 draws the zigzag's last legs, those the command line's --legs gives for the file, and the
// zones where their levels meet; a click on a leg makes it the move.
TEST_F(PriceView, TheLastLegsAreTheCommandLinesAndAClickedOneBecomesTheMove) {
    PriceWindow* view = Open(Fixture("510300_fund.csv"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->Legs().empty()) << "off until asked for";
    QTest::keyClick(view, Qt::Key_W);
    QProcess run;
    run.start(QString::fromLocal8Bit(std::getenv("KESTOVA_LEVELS")),
              {"--history", QString::fromStdString(Fixture("510300_fund.csv")), "--swing", "5",
               "--legs", "5", "--confluence", "1", "--format", "json"});
    ASSERT_TRUE(run.waitForFinished(10000));
    const QJsonObject cli = QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    const QJsonArray legs = cli["legs"].toArray();
    ASSERT_EQ(view->Legs().size(), static_cast<size_t>(legs.size()));
    ASSERT_GE(legs.size(), 2);
    for (qsizetype i = 0; i < legs.size(); ++i) {
        const QJsonObject leg = legs[i].toObject();
        EXPECT_EQ(view->Legs()[i].low.price, leg["low"].toDouble());
        EXPECT_EQ(view->Legs()[i].low.bar, leg["low_bar"].toInt());
        EXPECT_EQ(view->Legs()[i].high.price, leg["high"].toDouble());
        EXPECT_EQ(view->Legs()[i].high.bar, leg["high_bar"].toInt());
    }
    EXPECT_EQ(view->Zones().size(), static_cast<size_t>(cli["zones"].toArray().size()));

    // The older leg, clicked half way along it: the leg, though it runs along the bars' ends.
    const Swing older = view->Legs().front();
    const Picture picture = view->Layout();
    const QPointF a(picture.scale.X(static_cast<size_t>(older.low.bar)),
                    picture.scale.Y(older.low.price));
    const QPointF b(picture.scale.X(static_cast<size_t>(older.high.bar)),
                    picture.scale.Y(older.high.price));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, ((a + b) / 2).toPoint());
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), older.low.price);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), older.high.price);
    QTest::keyClick(view, Qt::Key_W);
    EXPECT_TRUE(view->Legs().empty());
}

TEST_F(PriceView, WeeksAndMonthsGiveTheCommandLinesMove) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    auto* periods = view->findChild<QComboBox*>(QLatin1String(names::kPeriodBox));
    ASSERT_NE(periods, nullptr);
    QStringList offered;
    for (int i = 0; i < periods->count(); ++i) {
        offered << periods->itemText(i);
    }
    EXPECT_EQ(offered, (QStringList{"日线", "周线", "月线", "季线", "年线"}));
    EXPECT_EQ(view->WholeChart().bars.size(), 25u);
    // The volumes under the candles; a week's is the sum of its days'.
    const auto totalVolume = [&] {
        double total = 0;
        for (const PriceBarShown& bar : view->WholeChart().bars) {
            total += bar.volume;
        }
        return total;
    };
    EXPECT_EQ(view->WholeChart().bars.front().volume, 32000);
    const double daysVolume = totalVolume();
    const Picture daily = view->Layout();
    EXPECT_TRUE(std::any_of(daily.texts.begin(), daily.texts.end(),
                            [](const PictureText& t) { return t.text == "成交量 80,000"; }));
    const auto choose = [&](const QString& name) {
        periods->setCurrentIndex(periods->findText(name));
        emit periods->activated(periods->currentIndex());
    };
    const auto cli = [&](const char* period) {
        QProcess run;
        run.start(QString::fromLocal8Bit(std::getenv("KESTOVA_LEVELS")),
                  {"--history", QString::fromStdString(Fixture("600519.csv")), "--period", period,
                   "--format", "json"});
        EXPECT_TRUE(run.waitForFinished(10000));
        return QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    };
    choose("周线");
    const QJsonObject weeks = cli("week");
    EXPECT_EQ(view->WholeChart().bars.size(), static_cast<size_t>(weeks["bars"].toInt()));
    EXPECT_EQ(totalVolume(), daysVolume);
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), weeks["low"].toDouble());
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), weeks["high"].toDouble());
    EXPECT_TRUE(view->windowTitle().endsWith("周线")) << view->windowTitle().toStdString();
    EXPECT_EQ(view->WholeChart().bars.back().date, "2024-10-15");

    // A pick on the weeks comes back on the weeks, not on the days.
    const auto& bars = view->WholeChart().bars;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 0, bars[0].low));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 4, bars[4].high));
    const double pickedHigh = static_cast<double>(Field(names::kHighField)->Value());
    EXPECT_EQ(pickedHigh, 1760);
    QTest::keyClick(view, Qt::Key_F5);
    WaitForTheFile();
    EXPECT_EQ(periods->currentText(), "周线") << "a reload keeps the period";
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), pickedHigh);
    choose("日线");
    EXPECT_EQ(view->WholeChart().bars.size(), 25u);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), 1910) << "the days' own";
    choose("月线");
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()),
              cli("month")["low"].toDouble());
    EXPECT_EQ(view->WholeChart().bars.size(), 2u);
    view->close();
}

// The file shown is followed as exporters rewrite it: appended to, replaced by rename, written
// in two halves with a pause; each is read once whole, the stretch and the zoom kept, and what
// changed is said. A file that cannot be read leaves the last reading on screen.
TEST_F(PriceView, TheViewFollowsItsFileAsItIsWrittenAgain) {
    const std::string rows = testing_support::RisingMarch();
    const std::filesystem::path file = files.Write("followed.csv", rows);
    PriceWindow* view = Open(file.string());
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Minus);  // the user's zoom
    const size_t shown = view->ShownBars();
    const auto bars = [&] { return view->WholeChart().bars.size(); };
    const auto notice = [&] { return view->StatusLine()->text().toStdString(); };

    {  // appended, as a client adds the day's bar
        std::ofstream out(file, std::ios::app);
        out << "2024-03-21,31,40,30,39\n2024-03-22,39,41,38,40\n";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars() == 22; }, 5000)) << bars();
    EXPECT_EQ(notice(), "文件已更新：新增 2 根K线");
    EXPECT_EQ(view->ShownBars(), shown) << "the zoom stays";
    EXPECT_EQ(Field(names::kHighField)->text(), "41.00");

    {  // written again as a new file renamed over the old one, in two halves with a pause
        const std::filesystem::path next = files.Path() / "followed.csv.part";
        std::ofstream out(next);
        out << rows << "2024-03-21,31,40,30,39\n2024-03-22,39,";
        out.flush();
        QTest::qWait(100);
        out << "41,38,40\n2024-03-23,40,45,39,44\n";
        out.close();
        std::filesystem::rename(next, file);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return bars() == 23; }, 5000)) << bars();
    EXPECT_EQ(notice(), "文件已更新：新增 1 根K线");

    {  // written wrong: the last reading stays
        std::ofstream out(file, std::ios::trunc);
        out << "this is no price file\n";
    }
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return notice().find("暂时无法读取") != std::string::npos; }, 5000))
        << notice();
    EXPECT_EQ(bars(), 23u);
    EXPECT_EQ(Field(names::kHighField)->text(), "45.00");
    EXPECT_TRUE(prompter.errors.empty()) << "no box for a file being rewritten";
    EXPECT_TRUE(prompter.questions.empty());
    view->close();
}

// 统计 counts the retracements of the bars shown as the command line's --stats does for the
// same file and zigzag, and follows the period.
TEST_F(PriceView, TheStatsPaneCountsAsTheCommandLine) {
    const std::string file = Fixture("600519.csv");
    PriceWindow* view = Open(file);
    ASSERT_NE(view, nullptr);
    view->findChild<QAction*>(QLatin1String(names::kStatsAction))->trigger();
    StatsWindow* pane = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String(names::kStatsPane)) {
            pane = static_cast<StatsWindow*>(top);
        }
    }
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    pane->SetPercent(2);
    QProcess cli;
    cli.start(
        QString::fromLocal8Bit(std::getenv("KESTOVA_LEVELS")),
        {"--history", QString::fromStdString(file), "--swing", "2", "--stats", "--format", "json"});
    ASSERT_TRUE(cli.waitForFinished(10000));
    const QJsonObject stats =
        QJsonDocument::fromJson(cli.readAllStandardOutput()).object()["stats"].toObject();
    EXPECT_EQ(static_cast<int>(pane->Tally().Pairs()), stats["pairs"].toInt());
    const QJsonArray ratios = stats["ratios"].toArray();
    ASSERT_EQ(pane->Table()->rowCount(), ratios.size());
    for (int k = 0; k < ratios.size(); ++k) {
        const QJsonObject r = ratios[k].toObject();
        EXPECT_EQ(pane->Table()->item(k, 0)->text(), r["ratio"].toString());
        EXPECT_EQ(pane->Table()->item(k, 1)->text().toInt(), r["reached"].toInt());
        EXPECT_EQ(pane->Table()->item(k, 2)->text().toInt(), r["held"].toInt());
        EXPECT_EQ(pane->Table()->item(k, 3)->text().toInt(), r["broken"].toInt());
    }
    EXPECT_GT(pane->Tally().Pairs(), 0u);
    // The weeks' retracements, as --period week counts them.
    auto* periods = view->findChild<QComboBox*>(QLatin1String(names::kPeriodBox));
    periods->setCurrentIndex(periods->findText("周线"));
    emit periods->activated(periods->currentIndex());
    QProcess weeks;
    weeks.start(QString::fromLocal8Bit(std::getenv("KESTOVA_LEVELS")),
                {"--history", QString::fromStdString(file), "--swing", "2", "--stats", "--period",
                 "week", "--format", "json"});
    ASSERT_TRUE(weeks.waitForFinished(10000));
    const QJsonObject weekly =
        QJsonDocument::fromJson(weeks.readAllStandardOutput()).object()["stats"].toObject();
    EXPECT_EQ(static_cast<int>(pane->Tally().Pairs()), weekly["pairs"].toInt());
    EXPECT_EQ(pane->Table()->item(5, 1)->text().toInt(),
              weekly["ratios"].toArray()[5].toObject()["reached"].toInt());
    pane->close();
    view->close();
}

// Where the user put the view, it opens again at the next start.
TEST_F(PriceView, TheViewOpensWhereTheUserLeftIt) {
    PriceWindow* view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    view->setGeometry(QRect(QPoint(40, 30), QSize(600, 400)));
    const QRect left = view->geometry();
    view->close();
    window.reset();
    Start();
    ShowActive();
    view = Open(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->geometry(), left);
    view->close();
}

// A file saved over with other prices under the same dates (another stock's history) does not
// get the move picked on the old prices: it is dropped, and said.
TEST_F(PriceView, ARememberedMoveIsNeverAppliedToOtherPrices) {
    const std::string original = testing_support::ScratchDir::Read(Fixture("600519.csv"));
    const std::string file = files.Write("export.csv", original).string();
    PriceWindow* view = Open(file);
    ASSERT_NE(view, nullptr);
    const auto bars = view->WholeChart().bars;
    const long readLow = view->WholeChart().lowBar;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 5, bars[5].high));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, At(*view, 20, bars[20].high));
    ASSERT_EQ(view->WholeChart().lowBar, 5);

    // The same dates, every price a tenth: another instrument.
    std::string other;
    std::istringstream lines(original);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '2') {
            std::istringstream fields(line);
            std::string field;
            std::getline(fields, field, ',');
            std::string row = field;
            for (int k = 0; k < 5 && std::getline(fields, field, ','); ++k) {
                const double value = std::stod(field);
                row.append(",").append(std::to_string(k == 4 ? value : value / 10));
            }
            other.append(row).append("\n");
        } else {
            other.append(line).append("\n");
        }
    }
    files.Write("export.csv", other);
    prompter.messages.clear();
    Open(file);
    EXPECT_EQ(view->WholeChart().lowBar, readLow) << "the move read, not the old pick";
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages.front().contains("记住的走势已作废"))
        << prompter.messages.front().toStdString();
    prompter.messages.clear();
    Open(file);
    EXPECT_TRUE(prompter.messages.empty()) << "said once: the move is forgotten";

    // The same prices again keep a pick as before.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      At(*view, 5, view->WholeChart().bars[5].high));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      At(*view, 20, view->WholeChart().bars[20].high));
    Open(Fixture("510300_fund.csv"));
    Open(file);
    EXPECT_EQ(view->WholeChart().lowBar, 5);
    EXPECT_TRUE(prompter.messages.empty());
    view->close();
}

// The price view opens beside the main window, not over its fields: right, else left, else
// below or above; on a screen without room for both, on the side with the most room.
TEST(PriceViewPlacement, OpensBesideTheMainWindowWhereTheScreenHasRoom) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize view(900, 580);
    const struct {
        const char* where;
        QRect owner;
        QPoint at;
    } cases[] = {
        {"room on the right", {100, 300, 714, 500}, {822, 300}},
        {"room on the left only", {1100, 300, 714, 500}, {192, 300}},
        {"a tall owner's top kept on the screen", {100, 700, 714, 500}, {822, 500}},
        {"room below only", {600, 0, 714, 480}, {600, 488}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QPoint at = PlaceBeside(c.owner, view, screen);
        EXPECT_EQ(at, c.at);
        EXPECT_TRUE(screen.contains(QRect(at, view)));
        EXPECT_FALSE(QRect(at, view).intersects(c.owner));
    }
    // A screen with no side free: the view keeps to the screen, on the side of the most room.
    const QRect small(0, 0, 1280, 720);
    const QPoint at = PlaceBeside({100, 100, 714, 500}, view, small);
    EXPECT_TRUE(small.contains(QRect(at, view)));
    EXPECT_EQ(at.x(), 1280 - 900);
}

}  // namespace
}  // namespace kestova
