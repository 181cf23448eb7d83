// SPDX-License-Identifier: GPL-3.0-or-later
// A price history dropped onto the window fills the low and the high; the chart's context
// menu copies its levels and its picture, and saves the picture.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

#include "numbers/number_format.h"
#include "price_window.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// The rebound levels of the built-in list for a move from `low` to `high`, plus `offset`, as
// the case table of the move from 10 to 15 gives them: each level's share of the move is
// (level - 10) / 5 there. Within the table's tolerance, scaled to the move.
void ExpectReboundLevels(const std::vector<double>& levels, double low, double high,
                         double offset) {
    const auto& table = cases::kDefaultListLow10High15;
    ASSERT_EQ(levels.size(), std::size(table));
    for (size_t i = 0; i < levels.size(); ++i) {
        const double share = (table[i].level[static_cast<size_t>(Mode::Rebound)] - 10) / 5;
        EXPECT_NEAR(levels[i], low + (high - low) * share + offset,
                    cases::kLevelTolerance * (high - low) / 5 + 1e-12)
            << table[i].ratio;
    }
}

// The format a picture file is in, by its first bytes: "png", "jpeg" or "".
std::string FormatOnDisk(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "";
    }
    const QByteArray head = file.read(4);
    if (head.startsWith("\x89PNG")) {
        return "png";
    }
    return head.startsWith("\xFF\xD8\xFF") ? "jpeg" : "";
}

class DropAndCopy : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    // Drags `path` over the window and drops it, as a file manager does.
    void Drop(const std::filesystem::path& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        const QPoint at(300, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the window refuses the file";
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        WaitForTheFile();
    }
    // Drops `path` and waits for the price view it opens.
    PriceWindow* DropAndView(const std::filesystem::path& path) {
        Drop(path);
        PriceWindow* view = window->PriceView();
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(view && QTest::qWaitForWindowExposed(view));
        return view;
    }
    testing_support::ScratchDir files;
};

TEST_F(DropAndCopy, ADroppedHistoryFillsTheLowAndTheHighOfItsLastSixtyBars) {
    std::string csv = "代码,日期,开盘,最高,最低,收盘\n";
    // 70 bars of the first symbol: its very lowest low is in the first ten, out of reach.
    for (int day = 0; day < 70; ++day) {
        const double low = day < 10 ? 5 : 20 + day % 7;
        csv += "600519,2024-" + std::to_string(1 + day / 28) + "-" + std::to_string(1 + day % 28) +
               "," + std::to_string(low) + "," + std::to_string(low + 10 + (day == 50 ? 15 : 0)) +
               "," + std::to_string(low) + "," + std::to_string(low) + "\n";
    }
    csv += "000001,2024-01-10,0,99,1,50\n";  // a second symbol is not asked about
    Field(names::kOffsetField)->setText("0.50");
    Drop(files.Write("history.csv", csv));
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "20.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "46.00");
    EXPECT_EQ(Field(names::kOffsetField)->text(), "0.50") << "the offset stays";
    // A fall: the level chart shows its rebound levels at once, as the price view does.
    ExpectReboundLevels(LevelValues(), 20, 46, 0.5);
    EXPECT_TRUE(window->LevelChartWidget()->Facts().startsWith(
        "反弹阻力  低点 20.00  高点 46.00  附加点 0.5  文件 "
        "history.csv  代码 600519"))
        << window->LevelChartWidget()->Facts().toStdString();
}

// A fund quoted to 0.001: the window, the price view, the copied values and the command line
// give the same levels of the same file, computed from the file's own prices.
TEST_F(DropAndCopy, PricesWithThreeDecimalsGiveOneAnswerInEveryLayer) {
    const std::string fixture = Fixture("510300_fund.csv");
    // The command line's levels of the file's move, in the window's list.
    auto cliLevels = [&](const char* mode) {
        QProcess cli;
        cli.start(QString::fromLocal8Bit(std::getenv("KESTOVA_LEVELS")),
                  {"--history", QString::fromStdString(fixture), "--ratios",
                   QString::fromUtf8(kDefaultRatioText.data(),
                                     static_cast<qsizetype>(kDefaultRatioText.size())),
                   "--mode", mode, "--format", "json"});
        EXPECT_TRUE(cli.waitForFinished(10000));
        const QJsonObject result = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        EXPECT_EQ(result["low"].toDouble(), 3.859);
        EXPECT_EQ(result["high"].toDouble(), 4.607);
        std::vector<double> levels;
        for (const QJsonValue v : result[mode].toArray()) {
            levels.push_back(v.toDouble());
        }
        return levels;
    };
    // What 复制数值 copied: the facts line and the levels, read back as numbers.
    auto copied = [&](QString* facts) {
        window->LevelChartWidget()->findChild<QAction*>(names::kCopyValuesAction)->trigger();
        const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        *facts = lines.value(0);
        std::vector<double> levels;
        for (qsizetype i = 2; i < lines.size(); ++i) {
            levels.push_back(lines[i].section('\t', 1).toDouble());
        }
        return levels;
    };

    PriceWindow* view = DropAndView(fixture);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Field(names::kLowField)->text(), "3.859");
    EXPECT_EQ(Field(names::kHighField)->text(), "4.607");
    const std::vector<double> pullback = cliLevels("pullback");
    ASSERT_EQ(pullback.size(), 16u);
    EXPECT_EQ(LevelValues(), pullback) << "the fitting mode of a rise, before any pick";
    EXPECT_EQ(view->WholeChart().levels, pullback);
    QString facts;
    EXPECT_EQ(copied(&facts), pullback);
    EXPECT_EQ(facts.toStdString(),
              "回调支撑  低点 3.859  高点 4.607  附加点 0  文件 510300_fund.csv  低点日期 "
              "2024-08-16  高点日期 2024-09-11");
    EXPECT_EQ(view->WholeChart().caption, facts.toStdString());

    // A mode picked from the menu reads the fields, which still hold the file's prices.
    PickMode(Mode::Rebound);
    const std::vector<double> rebound = cliLevels("rebound");
    EXPECT_EQ(LevelValues(), rebound);
    EXPECT_EQ(view->WholeChart().levels, rebound);
    EXPECT_EQ(copied(&facts), rebound);
    EXPECT_TRUE(
        facts.startsWith("反弹阻力  低点 3.859  高点 4.607  附加点 0  文件 510300_fund.csv"))
        << facts.toStdString();

    // A price typed by hand keeps the two-decimal rule, and names no file.
    view->close();
    ShowActive();
    TypeInto(names::kLowField, "3.859");
    TypeInto(names::kHighField, "4.607");
    PickMode(Mode::Rebound);
    ExpectReboundLevels(LevelValues(), 3.86, 4.61, 0);
    EXPECT_FALSE(window->LevelChartWidget()->Facts().contains("文件"));
}

// The window reads exports with the command line's reader: the same swing of the same file.
TEST_F(DropAndCopy, ExportsOfEveryShapeGiveTheCommandLinesSwing) {
    struct Case {
        const char* file;
        const char* low;
        const char* high;
    } const cases[] = {
        {"trading_client.txt", "1703.00", "1790.00"},
        {"headerless.txt", "1060.320", "1080.000"},
        {"european.csv", "1.111", "1.142"},
        {"brackets.csv", "268.00", "280.00"},
        {"wrapped.txt", "1.1329", "1.1350"},
        {"kline.csv", "41500.00", "45500.00"},
        {"chinese_dates.csv", "9.50", "12.00"},
        {"suspended.csv", "9.90", "11.50"},
        {"investing_pt.csv", "124800.00", "128100.00"},
        {"multirow.csv", "42100.00", "45200.00"},
        {"padded.txt", "0.980", "1.010"},
        {"nasdaq.csv", "995.00", "1040.00"},
        {"series.csv", "4704.81", "4742.83"},
        {"preamble.csv", "1.0920", "1.1045"},
        {"mixed_dates.csv", "9.00", "12.00"},
        {"binance_kline.csv", "40750.00", "45879.63"},
        {"old_mac.csv", "180.30", "189.14"},
        {"excel_es_1252.csv", "10.05", "10.60"},
        {"tradingview.csv", "180.17", "188.44"},
        {"polygon_aggs.json", "180.1700", "188.4400"},
        {"alphavantage_daily.json", "160.24", "163.49"},
        {"twelvedata.json", "1.0877", "1.0945"},
        {"pandas_split.json", "9.80", "11.70"},
        {"binance_klines.json", "40750.00", "45879.63"},
        {"korean_cp949.csv", "71500.00", "75300.00"},
        {"taiwan_big5.csv", "576.00", "593.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        prompter.errors.clear();
        Drop(Fixture((std::string("exports/") + c.file).c_str()));
        EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
        EXPECT_EQ(Field(names::kLowField)->text(), c.low);
        EXPECT_EQ(Field(names::kHighField)->text(), c.high);
    }
    if (window->PriceView()) {
        window->PriceView()->close();
    }
}

// Dates such as 03/04/2024 that the file never settles: the window asks which order they are
// in and reads the file in the order chosen; cancelled, nothing changes.
TEST_F(DropAndCopy, AFileOfDatesEitherWayAsksWhichTheyAre) {
    const auto path = files.Write("either.csv",
                                  "date,high,low,close\n03/04/2024,12,10,11\n04/05/2024,15,11,14\n"
                                  "05/06/2024,14,12,13\n");
    prompter.choice = -1;
    Drop(path);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(
        prompter.questions[0].toStdString(),
        "价格文件 " + path.string() +
            " 中的日期（从 03/04/2024 起）既可能是“月/日/年”，也可能是“日/月/年”。这个文件的日期"
            "是哪一种？");
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(Field(names::kHighField)->text(), "0.00") << "cancelled: nothing read";

    prompter.choice = 1;  // 日/月/年
    Drop(path);
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(Field(names::kLowField)->text(), "10.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "15.00");
    ASSERT_NE(window->PriceView(), nullptr);
    EXPECT_EQ(window->PriceView()->WholeChart().bars.back().date, "05/06/2024");
    window->PriceView()->close();
}

// Dates of year, day and month, which the reader's formats read as the firsts of the months up
// to the thirteenth day: never read past; the window offers the format that reads them all and
// reads the file in it when the user takes it.
TEST_F(DropAndCopy, DatesReadWrongByTheUsualFormatsAreReadInTheFormatTheUserTakes) {
    std::string csv = "Date,High,Low,Close\n";
    for (int day = 1; day <= 20; ++day) {
        csv += "24/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/01," +
               std::to_string(10 + day) + "," + std::to_string(8 + day) + "," +
               std::to_string(9 + day) + "\n";
    }
    const auto path = files.Write("ydm.csv", csv);
    prompter.choice = -1;
    Drop(path);
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(prompter.questions[0].toStdString(),
              "价格文件 " + path.string() +
                  " 第14行的日期“24/13/01”按常见的日期格式读不通，前面各行的日期也可能读错了；"
                  "按“年/日/月”（%y/%d/%m）读，这个文件开头各行的日期都读得通，而且前后次序一致。"
                  "要按这种格式读取吗？");
    EXPECT_EQ(Field(names::kHighField)->text(), "0.00") << "cancelled: nothing read";

    prompter.choice = 0;
    Drop(path);
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_TRUE(prompter.messages.empty()) << "no row passed over";
    EXPECT_EQ(Field(names::kLowField)->text(), "9.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "30.00");
    ASSERT_NE(window->PriceView(), nullptr);
    EXPECT_EQ(window->PriceView()->WholeChart().bars.size(), 20u);
    window->PriceView()->close();
}

// The drop reads past bad rows, as the command line's --skip-bad does, and says how many.
TEST_F(DropAndCopy, ADropReadsPastBadRowsAndSaysHowMany) {
    Drop(files.Write("bad.csv",
                     "date,high,low,close\n2024-01-02,12,10,11\n2024-01-03,x,11,14\n"
                     "2024-01-04,15,11,14\n2024-01-05,9,10,9\n"));
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(Field(names::kLowField)->text(), "10.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "15.00");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].toStdString(),
              "读取价格文件 bad.csv 时跳过了 2 行有错的数据（第一处在第3行：最高价“x”不是数字）。");
    window->PriceView()->close();
}

// A file named on the command line is read as a dropped one; a missing one is said in Chinese.
TEST_F(DropAndCopy, AFileNamedOnTheCommandLineIsReadAsADroppedOne) {
    window->OpenHistory(QString::fromStdString(Fixture("600519.csv")));
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(Field(names::kLowField)->text(), "1330.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "1910.00");
    ASSERT_NE(window->PriceView(), nullptr);
    EXPECT_TRUE(window->PriceView()->isVisible());
    window->PriceView()->close();
    window->OpenHistory(QString::fromStdString((files.Path() / "none.csv").string()));
    WaitForTheFile();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_TRUE(prompter.errors[0].startsWith("无法读取价格文件 "))
        << prompter.errors[0].toStdString();
}

TEST_F(DropAndCopy, AnExportInGb18030NewestFirstIsReadAsItIs) {
    // 日期,开盘,最高,最低,收盘 in GB18030, the newest bar on top, dates as 9-Sep-24.
    std::string csv =
        "\xC8\xD5\xC6\xDA,\xBF\xAA\xC5\xCC,\xD7\xEE\xB8\xDF,\xD7\xEE\xB5\xCD,\xCA\xD5\xC5\xCC\r\n";
    csv += "11-Sep-24,13,14,12,13\r\n";
    csv += "10-Sep-24,12,15,11,13\r\n";
    csv += "9-Sep-24,11,13,10.5,12\r\n";
    Drop(files.Write("export.csv", csv));
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "10.50");
    EXPECT_EQ(Field(names::kHighField)->text(), "15.00");
}

// A vendor's export (newest first, 8-Oct-24 dates, an adjusted close, a quoted volume, CRLF)
// gives the move the same bars give in ISO order, as the command line's fixtures do.
TEST_F(DropAndCopy, AnExportAsDownloadedGivesTheSameMoveAsTheSameBarsInIsoOrder) {
    std::vector<QString> filled;
    for (const char* file : {"600519.csv", "600519_newest_first.csv"}) {
        Drop(Fixture(file));
        EXPECT_TRUE(prompter.errors.empty()) << file;
        filled.push_back(Field(names::kLowField)->text() + " " + Field(names::kHighField)->text());
        Field(names::kLowField)->SetValue(0);
        Field(names::kHighField)->SetValue(0);
    }
    EXPECT_EQ(filled[0], "1330.00 1910.00");
    EXPECT_EQ(filled[1], filled[0]);
}

TEST_F(DropAndCopy, AFileDroppedOnAPriceFieldIsAPriceHistoryNotText) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Fixture("600519.csv")))});
    PriceEdit* high = Field(names::kHighField);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(high, &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the window takes the file";
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(high, &drop);
    WaitForTheFile();
    EXPECT_EQ(Field(names::kLowField)->text(), "1330.00");
    EXPECT_EQ(high->text(), "1910.00") << "not the file's address";
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(DropAndCopy, ADroppedMoveIsShownInTheModePickedLast) {
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    PickMode(Mode::Rebound);
    ASSERT_NEAR(LevelValues()[4], 12.5, 1e-9) << "the 0.5 bar of the move typed";
    QApplication::setOverrideCursor(Qt::ArrowCursor);  // what the user had before
    Drop(Fixture("600519.csv"));
    EXPECT_NEAR(LevelValues()[4], 1620, 1e-9) << "the 0.5 bar of the dropped move, 1330 to 1910";
    EXPECT_EQ(
        window->LevelChartWidget()->Facts(),
        "反弹阻力  低点 1,330.00  高点 1,910.00  附加点 0  文件 600519.csv  低点日期 2024-09-18  "
        "高点日期 2024-10-08");
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor) << "the busy cursor went";
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The price view draws the layout --plot writes: the bars, the swing and the levels in effect.
TEST_F(DropAndCopy, ADropOpensThePriceViewWhichFollowsTheMode) {
    PriceWindow* view = DropAndView(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), "走势 — 600519.csv");
    EXPECT_EQ(view->WholeChart().bars.size(), 25u);
    EXPECT_EQ(view->WholeChart().bars[static_cast<size_t>(view->WholeChart().lowBar)].low, 1330);
    EXPECT_EQ(view->WholeChart().bars[static_cast<size_t>(view->WholeChart().highBar)].high, 1910);
    EXPECT_NEAR(view->WholeChart().levels[4], 1620, 1e-9)
        << "the pullback of the rise, before a pick";

    PickMode(Mode::Rise);
    EXPECT_NEAR(view->WholeChart().levels[4], 1995, 1e-9)
        << "(1 + 0.5) x 1330 once 低点上涨 is picked";
    PickMode(Mode::Rebound);
    // The levels past the bars (1.382 and beyond) are tags at the axis's edge, until the
    // menu's 显示全部价位 fits the axis to them.
    auto tags = [&] {
        const Picture p = view->Layout();
        return std::count_if(p.texts.begin(), p.texts.end(),
                             [](const PictureText& t) { return t.text.starts_with("▲"); });
    };
    EXPECT_GT(tags(), 0);
    view->findChild<QAction*>(QLatin1String(names::kFitLevelsAction))->trigger();
    EXPECT_EQ(tags(), 0);
    // A pixel test: each level line stands where the shared layout puts it, in its colour
    // (where no other line is drawn over it).
    const Picture picture = view->Layout();
    const QImage image = view->grab().toImage();
    int checked = 0;
    for (const PictureLine& line : picture.lines) {
        if (line.width != 1.5 || line.y1 != line.y2 || line.color.b == 128) {
            continue;  // not a level line
        }
        const bool alone =
            std::none_of(picture.lines.begin(), picture.lines.end(), [&](const PictureLine& other) {
                // (A label's leader starts where the line ends: it covers none of it.)
                return &other != &line && other.x1 < line.x2 && std::fabs(other.y1 - line.y1) < 2 &&
                       std::fabs(other.y2 - line.y2) < 2;
            });
        if (!alone) {
            continue;
        }
        // Bars, labels and the close's text may stand over parts of it: some of it shows.
        const QColor want(line.color.r, line.color.g, line.color.b);
        bool shows = false;
        for (int k = 0; k < 20 && !shows; ++k) {
            const int x = static_cast<int>(line.x1 + (line.x2 - line.x1) * (k + 0.5) / 20);
            for (const double y : {line.y1 - 0.5, line.y1, line.y1 + 0.5}) {
                shows = shows || image.pixelColor(x, static_cast<int>(std::lround(y))) == want;
            }
        }
        EXPECT_TRUE(shows) << line.y1;
        ++checked;
    }
    EXPECT_GE(checked, 8);
}

// The pointer over a bar says its prices; the stretch shown moves to older bars and back; a
// move's end dragged to another bar takes that bar's price, the levels following at once.
TEST_F(DropAndCopy, ThePriceViewFollowsThePointerMovesBackAndDragsTheMovesEnds) {
    PriceWindow* view = DropAndView(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    const auto& bars = view->WholeChart().bars;
    auto at = [&](size_t shownBar, double price) {
        const Picture picture = view->Layout();
        return QPoint(static_cast<int>(picture.scale.X(shownBar)),
                      static_cast<int>(std::lround(picture.scale.Y(price))));
    };
    auto status = [&] { return view->StatusLine()->text().toStdString(); };

    // The pointer: the bar's date and close, and the price where the pointer stands.
    const QPoint over = at(7, bars[7].high);
    QMouseEvent hover(QEvent::MouseMove, over, view->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &hover);
    EXPECT_TRUE(view->StatusLine()->text().startsWith(QString::fromStdString(bars[7].date)))
        << status();
    EXPECT_NE(status().find("指针处 "), std::string::npos) << status();

    // Zoomed in to 20 of the 25 bars, the view moves five bars back and forth: Shift+Left,
    // Shift+Right, and a drag of the plot.
    QTest::keyClick(view, Qt::Key_Plus);
    ASSERT_EQ(view->ShownBars(), 20u);
    EXPECT_EQ(view->Shown().bars.front().date, bars[5].date);
    QTest::keyClick(view, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(view->Shown().bars.front().date, bars[0].date) << "no further back than the first";
    EXPECT_EQ(view->Shown().bars.back().date, bars[19].date);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view->Shown().bars.back().date, bars[24].date);
    const double slot = view->Layout().scale.slot;
    const QPoint from = at(10, bars[10].high + 30);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(view, from + QPoint(static_cast<int>(step * slot * 0.75), 0));
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier,
                        from + QPoint(static_cast<int>(3 * slot), 0));
    EXPECT_EQ(view->Shown().bars.front().date, bars[2].date) << "dragged three bars right";
    EXPECT_FALSE(view->StatusLine()->text().startsWith("已选")) << "a drag picks nothing";
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);

    // The low's handle dragged two bars to the left: the low is that bar's low now.
    const long first = static_cast<long>(view->WholeChart().bars.size() - view->ShownBars());
    const auto lowShown = static_cast<size_t>(view->WholeChart().lowBar - first);
    const size_t target = lowShown - 2;
    const PriceBarShown targetBar = bars[static_cast<size_t>(first) + target];
    const QPoint handle = at(lowShown, bars[static_cast<size_t>(view->WholeChart().lowBar)].low);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, handle);
    const QPoint to(at(target, targetBar.low).x(), handle.y());
    QTest::mouseMove(view, handle + QPoint(-3, 0));
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(view->WholeChart().lowBar, first + static_cast<long>(target));
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), targetBar.low);
    const double high = static_cast<double>(Field(names::kHighField)->Value());
    EXPECT_NEAR(view->WholeChart().levels[4], high - (high - targetBar.low) * 0.5, 1e-9);
    EXPECT_NE(view->WholeChart().caption.find("低点日期 " + targetBar.date), std::string::npos);
    view->close();
}

// Two clicks in the price view, each near a bar's low or high, pick the swing by hand.
TEST_F(DropAndCopy, TwoClicksInThePriceViewPickTheSwing) {
    PriceWindow* view = DropAndView(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    const auto& bars = view->WholeChart().bars;
    // Where a price of a bar stands in the view as it is drawn now.
    auto at = [&](size_t bar, double price) {
        const Picture picture = view->Layout();
        return QPoint(static_cast<int>(picture.scale.X(bar)),
                      static_cast<int>(std::lround(picture.scale.Y(price))));
    };
    const QString hint = view->StatusLine()->text();
    const QImage before = view->grab().toImage();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(3, bars[3].low));
    EXPECT_TRUE(view->StatusLine()->text().startsWith("已选")) << "the first end is picked";
    // It leaves a mark: a ring around the end picked.
    const QImage marked = view->grab().toImage();
    // (Looked for off the crosshair's two lines, which pass through the point clicked.)
    int changed = 0;
    for (const QPoint corner : {QPoint(4, 4), QPoint(-4, 4), QPoint(4, -4), QPoint(-4, -4)}) {
        const QPoint p = at(3, bars[3].low) + corner;
        changed += marked.pixelColor(p) != before.pixelColor(p) ? 1 : 0;
    }
    EXPECT_GE(changed, 3) << "no mark at the first end";
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->StatusLine()->text(), hint) << "Esc cancels the half-made pick";

    // A click far from any bar's ends picks nothing.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(3, bars[3].high + 60));
    EXPECT_EQ(view->StatusLine()->text(), hint);

    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(20, bars[20].high));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(3, bars[3].low));
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), bars[3].low);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), bars[20].high);
    // The levels follow, in the mode that fits the dropped rise: the pullback.
    const double expected = bars[20].high - (bars[20].high - bars[3].low) * 0.5;
    EXPECT_NEAR(LevelValues()[4], expected, 1e-9);
    EXPECT_NEAR(view->WholeChart().levels[4], expected, 1e-9);
    // The marks move to the picked bars; the facts keep the file and name the picked dates.
    EXPECT_EQ(view->WholeChart().lowBar, 3);
    EXPECT_EQ(view->WholeChart().highBar, 20);
    EXPECT_NE(view->WholeChart().caption.find("文件 600519.csv"), std::string::npos)
        << view->WholeChart().caption;
    EXPECT_NE(view->WholeChart().caption.find("低点日期 " + bars[3].date), std::string::npos);

    // The next click would set the price the move is projected from; Esc passes it by.
    EXPECT_TRUE(view->StatusLine()->text().startsWith("已选出走势"))
        << view->StatusLine()->text().toStdString();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->StatusLine()->text(), hint);
    EXPECT_TRUE(view->isVisible());

    // The same bar twice is no move: said, and the first end stays picked.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(5, bars[5].low));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(5, bars[5].high));
    EXPECT_TRUE(view->StatusLine()->text().startsWith("两端不能是同一根K线"))
        << view->StatusLine()->text().toStdString();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->isVisible()) << "the first Esc cancels the half-made pick";
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible()) << "the next closes the view";
}

TEST_F(DropAndCopy, ThePriceViewTakesTheKeyboardAndComesBackFromTheChartsMenu) {
    QAction* again = Find<QAction>("showPriceView");
    EXPECT_FALSE(again->isVisible()) << "no history loaded yet";
    PriceWindow* view = DropAndView(Fixture("600519.csv"));
    ASSERT_NE(view, nullptr);
    const auto& bars = view->WholeChart().bars;
    QTest::keyClick(view, Qt::Key_Left);  // the first press lands on the last bar
    ASSERT_EQ(view->CursorBar(), bars.size() - 1);
    QTest::keyClick(view, Qt::Key_Left);  // then the one before
    ASSERT_EQ(view->CursorBar(), bars.size() - 2);
    EXPECT_TRUE(
        view->StatusLine()->text().startsWith("2024-10-14  开 1,610.00  高 1,640.00  低 1,598.00"))
        << view->StatusLine()->text().toStdString();
    QTest::keyClick(view, Qt::Key_Return);  // its low
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(view, Qt::Key_Left);
    }
    QTest::keyClick(view, Qt::Key_Return);  // the high of the bar five before
    const size_t highBar = bars.size() - 7;
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), bars[bars.size() - 2].low);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), bars[highBar].high);

    // The next Enter sets the price the move is projected from, and the status line says so;
    // a start before the move's later end (the low, two bars from the end) is refused.
    EXPECT_TRUE(view->StatusLine()->text().contains("投影起点"))
        << view->StatusLine()->text().toStdString();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(view->StatusLine()->text().startsWith("投影起点不能早于走势的后一端"))
        << view->StatusLine()->text().toStdString();
    EXPECT_FALSE(window->LevelChartWidget()->Facts().startsWith("投影"));
    // The low of the last bar: the move fell (its high came first), so the targets are
    // C - (H - L) x r.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(view, Qt::Key_Right);
    }
    QTest::keyClick(view, Qt::Key_Return);
    const double c = bars.back().low;
    const double span = bars[highBar].high - bars[bars.size() - 2].low;
    const QString facts = window->LevelChartWidget()->Facts();
    EXPECT_TRUE(facts.startsWith("投影  低点")) << facts.toStdString();
    EXPECT_TRUE(facts.contains(QStringLiteral("起点 ") + QString::fromStdString(FormatLevel(c, 2))))
        << facts.toStdString();
    EXPECT_NEAR(LevelValues()[4], c - span * 0.5, 1e-9);
    EXPECT_NEAR(view->WholeChart().levels[4], c - span * 0.5, 1e-9);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()), bars[highBar].high)
        << "the move stays";

    // A fall picked in time order: Up chooses the earlier bar's high, then Enter, and the later
    // bar's low comes second.
    const size_t top = highBar;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(view, Qt::Key_Left);
    }
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_TRUE(view->StatusLine()->text().contains("最高价")) << "the end chosen is shown";
    QTest::keyClick(view, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(view, Qt::Key_Right);
    }
    EXPECT_TRUE(view->StatusLine()->text().contains("最低价"));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(static_cast<double>(Field(names::kHighField)->Value()),
              std::max(bars[top].high, bars[top + 3].low));
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()),
              std::min(bars[top].high, bars[top + 3].low));

    view->close();
    EXPECT_TRUE(again->isVisible());
    again->trigger();
    EXPECT_TRUE(view->isVisible());
    view->close();
}

TEST_F(DropAndCopy, ThePriceViewWidensAndCarriesTheChartsMenu) {
    std::string csv = "date,open,high,low,close\n";
    for (int day = 0; day < 200; ++day) {  // 200 bars; the lookback's swing lies in the last 60
        const double base = 100 + (day % 37);
        csv += "2024-" + std::to_string(1 + day / 28) + "-" + std::to_string(1 + day % 28) + "," +
               std::to_string(base) + "," + std::to_string(base + 2) + "," +
               std::to_string(base - 2) + "," + std::to_string(base + 1) + "\n";
    }
    PriceWindow* view = DropAndView(files.Write("long.csv", csv));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->WholeChart().bars.size(), 200u);
    EXPECT_EQ(view->ShownBars(), 60u) << "the swing lies in the last 60";
    // - shows more bars, + fewer and larger, by a fifth of those shown.
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_EQ(view->ShownBars(), 75u);
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(view, Qt::Key_Minus);
    }
    EXPECT_EQ(view->ShownBars(), 200u) << "all the bars kept";
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->ShownBars(), 160u);
    QTest::keyClick(view, Qt::Key_Plus, Qt::ShiftModifier);  // + typed as Shift and =
    EXPECT_EQ(view->ShownBars(), 128u);
    // The wheel zooms about the pointer: the bar under it stays under it.
    const Picture before = view->Layout();
    const double x = before.scale.X(30);
    const std::string under = view->Shown().bars[30].date;
    QWheelEvent in(QPointF(x, 100), view->mapToGlobal(QPointF(x, 100)), QPoint(), QPoint(0, 120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &in);
    EXPECT_LT(view->ShownBars(), 128u);
    const std::optional<size_t> still = view->Layout().scale.BarAt(x, view->ShownBars());
    ASSERT_TRUE(still);
    EXPECT_EQ(view->Shown().bars[*still].date, under);
    QTest::keyClick(view, Qt::Key_Minus);
    // A candle stands where the shared layout puts it: a rising bar's hollow red outline.
    const Picture picture = view->Layout();
    const QImage image = view->grab().toImage();
    const auto body = std::find_if(picture.rects.begin() + 1, picture.rects.end(),
                                   [](const PictureRect& r) { return !r.fill && r.height > 4; });
    ASSERT_NE(body, picture.rects.end());
    const QColor red(body->stroke.r, body->stroke.g, body->stroke.b);
    bool outlined = false;
    for (int dx = -1; dx <= 1; ++dx) {
        outlined =
            outlined || image.pixelColor(static_cast<int>(body->x) + dx,
                                         static_cast<int>(body->y + body->height / 2)) == red;
    }
    EXPECT_TRUE(outlined) << "no red outline at x " << body->x;
    // A level's label stands where the layout puts it: a light colour's label on its dark box.
    const auto label = std::find_if(
        picture.texts.begin(), picture.texts.end(),
        [](const PictureText& t) { return t.box && t.box->r == 70 && !t.text.empty(); });
    ASSERT_NE(label, picture.texts.end());
    const TextBox box = BoxOf(*label, 4);  // its right end: the text is anchored there
    EXPECT_EQ(image.pixelColor(static_cast<int>(box.x + 1), static_cast<int>(box.y + 1)),
              QColor(70, 70, 70))
        << label->text;

    // The level chart's menu: values with what was computed, the picture; the view's own
    // stretches, the modes, 自动走势 (for a move picked by hand), 对数, reloading, undoing
    // and redoing the move, then opening. The tool bar holds the commands with their keys.
    const QList<QAction*> actions = view->actions();
    std::vector<std::string> texts;
    for (const QAction* action : actions) {
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    }
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "复制数值",      "复制图片",    "保存图片…", "显示全部价位", "均线", "适应",
                  "走势",          "波段",        "计算",      "自动走势",     "对数", "重新载入",
                  "撤销",          "重做",        "提醒…",     "提醒记录",     "统计", "-",
                  "打开价格文件…", "打开文件夹…", "最近打开",  "其他代码…"}));
    ASSERT_EQ(actions.size(), 22);
    ASSERT_NE(actions[8]->menu(), nullptr);
    EXPECT_EQ(actions[8]->menu()->actions().size(), 4);
    EXPECT_FALSE(actions[9]->isEnabled()) << "the move is the one read";
    EXPECT_FALSE(actions[12]->isEnabled()) << "nothing to undo";
    EXPECT_FALSE(actions[21]->isVisible()) << "其他代码 in a file of one symbol";
    EXPECT_TRUE(actions[4]->isChecked()) << "the averages drawn at first";
    EXPECT_FALSE(view->Shown().averageValues.empty());
    actions[4]->trigger();
    EXPECT_TRUE(view->Shown().averageValues.empty());
    actions[4]->trigger();
    std::vector<std::string> keys;
    for (QAction* action : view->Tools()->actions()) {
        if (!action->isSeparator() && !action->text().isEmpty()) {  // not the period's box
            keys.push_back(action->text().toStdString() + " " +
                           action->shortcut().toString().toStdString());
        }
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"适应 Ctrl+0", "走势 M", "显示全部价位 ", "均线 ", "波段 W",
                                        "复制数值 Ctrl+C", "保存图片… Ctrl+S", "自动走势 A",
                                        "对数 L", "重新载入 F5", "撤销 Ctrl+Z", "重做 Ctrl+Shift+Z",
                                        "提醒… Ctrl+B", "提醒记录 Ctrl+J", "统计 Ctrl+T"}));
    EXPECT_EQ(view->Tools()->accessibleName(), "走势工具栏");
    EXPECT_EQ(actions[0]->text(), "复制数值");
    actions[0]->trigger();
    const QString values = QApplication::clipboard()->text();
    EXPECT_TRUE(values.contains("\n比例\t价位\n0.191\t")) << values.toStdString();
    actions[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().width(), view->width());
    view->close();
}

TEST_F(DropAndCopy, AFileThatGivesNoSwingSaysWhyAndChangesNothing) {
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    Find(names::kCalculateButton)->setFocus(Qt::TabFocusReason);
    const std::string path = (files.Path() / "bad.csv").string();
    struct Case {
        const char* name;
        std::string content;
        std::string message;
    } const cases[] = {
        {"no price columns", "symbol,low,high\nA,1,2\n",
         "价格文件 " + path +
             " 第1行不是能认出的表头：“symbol”、“low”、“high”。表头要写明日期和收盘价两列（例如 "
             "日期、开盘、最高、最低、收盘）。"},
        {"a bad row", "date,high,low,close\n2024-01-02,1,2,1\n",
         "价格文件 " + path + " 第2行有错：最高价低于最低价。"},
        {"no bar", "date,high,low,close\n", "价格文件 " + path + " 中没有一根K线。"},
        {"a spreadsheet", "PK\x03\x04 and the rest of the archive",
         path + " 不是文本格式的价格文件，而是zip 压缩文件（.xlsx 表格也是这种文件，请先另存为 "
                "CSV）。"},
        {"JSON of an error, not of bars", "{\"status\":\"error\",\"message\":\"limit\"}",
         path + " 是 JSON 文件，但其中没有K线表（日期和价格的记录）。请把行情导出为 CSV 文件。"},
        {"JSON cut short", "[{\"date\":\"2024-01-02\",\"close\":",
         path + " 看起来是 JSON 文件，但内容不完整或已损坏。请重新导出，或导出为 CSV 文件。"},
        {"columns swapped",
         "Date,Open,High,Low,Close\n2024-01-02,10,9,11,10.5\n2024-01-03,10.5,9.5,11.5,11\n"
         "2024-01-04,11,10,12,11.5\n2024-01-05,11.5,10.5,12.5,12\n2024-01-06,12,11,13,12.5\n",
         "价格文件 " + path +
             " 中 “High”、“Low” 这几列的数值看起来对调了：许多行的收盘价或开盘价不在最低价与最高价"
             "之间。请检查表头的列名与数据是否对应。"},
        {"a price column of a name no table knows",
         "Date,Highest,Lowest,Close\n2024-01-02,11,9,10\n",
         "价格文件 " + path +
             " 第1行的表头中，“Highest”、“Lowest” 像是价格列，但认不出是哪一种价格。请把表头改成 "
             "日期、开盘、最高、最低、收盘 这样的列名。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.errors.clear();
        prompter.questions.clear();
        Drop(files.Write("bad.csv", c.content));
        // A file whose columns cannot be told is said with the offer to give their roles.
        const bool columns = c.message.find("表头") != std::string::npos ||
                             c.message.find("对调") != std::string::npos;
        std::vector<QString> said = columns ? prompter.questions : prompter.errors;
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(prompter.errors.size() + prompter.questions.size(), 1u);
        EXPECT_EQ(
            said[0].toStdString(),
            columns ? c.message + "\n也可以逐列指定日期、价格等用途后再读取这个文件。" : c.message);
        EXPECT_EQ(said[0].contains("--"), false) << "no command-line option";
        EXPECT_EQ(Field(names::kLowField)->text(), "10.00");
        EXPECT_EQ(Field(names::kHighField)->text(), "15.00");
    }
    prompter.errors.clear();
    Drop(files.Path() / "missing.csv");
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0].toStdString(),
              "无法读取价格文件 " + (files.Path() / "missing.csv").string() + "：文件不存在。");
    // A FIFO would wait for a writer: it is refused at once.
    const auto fifo = files.Path() / "prices.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    prompter.errors.clear();
    Drop(fifo);
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0].toStdString(),
              "无法读取价格文件 " + fifo.string() + "：这不是普通文件（可能是管道或设备）。");
}

TEST_F(DropAndCopy, TheChartCopiesItsLevelsForASpreadsheet) {
    ini.Write("[molv]\nnum=0.382,0.5,1/3\n");
    window.reset();
    Start();
    ShowActive();
    TypeInto(names::kLowField, "1000");
    TypeInto(names::kHighField, "2000");
    PickMode(Mode::Rebound);
    QAction* copy = Find<QAction>("copyValues");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "复制数值");
    EXPECT_TRUE(window->LevelChartWidget()->actions().contains(copy)) << "not in the chart's menu";
    EXPECT_EQ(window->LevelChartWidget()->contextMenuPolicy(), Qt::ActionsContextMenu);
    copy->trigger();
    // What was computed first, then the levels in full, without separators: a spreadsheet in
    // any locale reads them as numbers.
    EXPECT_EQ(QApplication::clipboard()->text(),
              "反弹阻力  低点 1000  高点 2000  附加点 0\n"
              "比例\t价位\n0.382\t1382\n0.5\t1500\n1/3\t1333.3333333333333\n");

    // The picture carries the same line in a margin below the chart.
    Find<QAction>("copyPicture")->trigger();
    const QImage picture = QApplication::clipboard()->image();
    EXPECT_EQ(picture.width(), window->LevelChartWidget()->width());
    EXPECT_GT(picture.height(), window->LevelChartWidget()->height());
    bool ink = false;
    for (int x = 0; x < picture.width() && !ink; ++x) {
        for (int y = window->LevelChartWidget()->height(); y < picture.height() && !ink; ++y) {
            ink = qGray(picture.pixel(x, y)) < 128;
        }
    }
    EXPECT_TRUE(ink) << "no caption in the margin";
}

TEST_F(DropAndCopy, TheKeyboardOpensTheChartsMenuOnceTheChartHasTheFocus) {
    LevelChart* chart = window->LevelChartWidget();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    ASSERT_EQ(QApplication::focusWidget(), chart);
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        SCOPED_TRACE(key);
        // The menu runs a loop of its own: a timer looks at it from inside and closes it.
        QStringList items;
        QTimer watch;
        int looks = 0;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu || ++looks > 200) {
                watch.stop();
            }
            if (menu) {
                for (const QAction* action : menu->actions()) {
                    if (action->isVisible()) {
                        items << action->text();
                    }
                }
                menu->close();
            }
        });
        watch.start(5);
        QTest::keyClick(chart, key, modifiers);
        EXPECT_EQ(items, (QStringList{"复制数值", "复制图片", "保存图片…", "对数", "",
                                      "打开价格文件…", "打开文件夹…", "最近打开"}));
    }
}

TEST_F(DropAndCopy, TheChartSavesItsPictureAsPngOrJpegWhereItSavedLast) {
    prompter.savePath = QString::fromStdString((files.Path() / "levels").string());
    Find<QAction>("savePicture")->trigger();
    ASSERT_EQ(prompter.suggestedPaths.size(), 1u);
    EXPECT_TRUE(prompter.suggestedPaths[0].endsWith("/levels.png"));
    const QImage saved(prompter.savePath + ".png");
    EXPECT_EQ(saved.size(), window->LevelChartWidget()->size()) << "nothing computed: no caption";
    EXPECT_EQ(QImageReader(prompter.savePath + ".png").format(), "png");

    // A .jpg name writes JPEG; the dialog then opens in the folder of that save.
    prompter.savePath = QString::fromStdString((files.Path() / "levels.JPG").string());
    Find<QAction>("savePicture")->trigger();
    EXPECT_EQ(QImageReader(prompter.savePath).format(), "jpeg");
    Find<QAction>("savePicture")->trigger();
    ASSERT_EQ(prompter.suggestedPaths.size(), 3u);
    EXPECT_EQ(prompter.suggestedPaths[2],
              QString::fromStdString((files.Path() / "levels.png").string()));

    prompter.savePath = QString::fromStdString((files.Path() / "no-folder" / "x.png").string());
    Find<QAction>("savePicture")->trigger();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_TRUE(prompter.errors[0].startsWith("无法写入 " + prompter.savePath + "："))
        << prompter.errors[0].toStdString();

    prompter.errors.clear();
    prompter.savePath.clear();  // the user cancels
    Find<QAction>("savePicture")->trigger();
    EXPECT_TRUE(prompter.errors.empty());
}

// The save dialog: a name without an extension takes the type chosen in the dialog, a file of
// the name it then gets is asked about, and the name offered says what is saved.
TEST_F(DropAndCopy, TheSaveDialogTakesTheTypeChosenAndAsksBeforeReplacing) {
    struct Case {
        const char* name;
        const char* typed;
        const char* filter;
        int answer;  // to "replace?", where asked
        const char* saved;
        const char* format;
        size_t questions;  // asked so far
    } const cases[] = {
        {"the type chosen", "chart", "JPEG 图片 (*.jpg *.jpeg)", -1, "chart.jpg", "jpeg", 0},
        {"an extension typed wins", "other.png", "JPEG 图片 (*.jpg *.jpeg)", -1, "other.png", "png",
         0},
        {"a file the extension names, kept", "chart", "JPEG 图片 (*.jpg *.jpeg)", -1, "chart.jpg",
         "jpeg", 1},
        {"a file the extension names, replaced", "chart", "PNG 图片 (*.png)", 0, "chart.png", "png",
         1},
        {"replaced once asked", "chart", "PNG 图片 (*.png)", 0, "chart.png", "png", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.savePath = QString::fromStdString((files.Path() / c.typed).string());
        prompter.saveFilter = QString::fromUtf8(c.filter);
        prompter.choice = c.answer;
        Find<QAction>("savePicture")->trigger();
        EXPECT_TRUE(prompter.errors.empty());
        EXPECT_EQ(prompter.questions.size(), c.questions);
        const QString saved = QString::fromStdString((files.Path() / c.saved).string());
        EXPECT_EQ(FormatOnDisk(saved), c.format);
    }
    // Kept when the user says no: the JPEG of the first save is still there, not replaced.
    EXPECT_EQ(FormatOnDisk(QString::fromStdString((files.Path() / "chart.jpg").string())), "jpeg");
}

// The name a picture is offered under says what it shows: the file and the mode.
TEST_F(DropAndCopy, ThePictureIsOfferedUnderTheNameOfWhatItShows) {
    Drop(Fixture("600519.csv"));
    prompter.savePath.clear();
    Find<QAction>("savePicture")->trigger();
    EXPECT_TRUE(prompter.suggestedPaths.back().endsWith("/600519 回调支撑.png"))
        << prompter.suggestedPaths.back().toStdString();
    window->PriceView()->findChild<QAction*>(names::kSavePictureAction)->trigger();
    EXPECT_TRUE(prompter.suggestedPaths.back().endsWith("/600519 回调支撑 走势.png"))
        << prompter.suggestedPaths.back().toStdString();
    window->PriceView()->close();
}

}  // namespace
}  // namespace kestova
