// SPDX-License-Identifier: GPL-3.0-or-later
// 打开价格文件… and 最近打开: a price file opened from the charts' menus, as a drop opens it,
// and the files opened last offered again.
#include "packed_fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "column_roles_dialog.h"
#include "price_window.h"
#include "recent_files.h"
#include "symbol_picker.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

class OpenFiles : public WindowTest {
protected:
    // Every test's window keeps its list in a state folder of the test's own, empty at first.
    void SetUp() override {
        Start();
        ShowActive();
    }
    // Opens `path` through the chart's 打开价格文件… and waits for it.
    void OpenThroughDialog(const std::string& path) {
        prompter.openPath = QString::fromStdString(path);
        Action(names::kOpenHistoryAction)->trigger();
        WaitForTheFile();
    }
    // The chart's 最近打开, filled as when it opens: its items' files.
    QStringList RecentMenu() {
        QMenu* menu = Find<QMenu>(names::kRecentFilesMenu);
        emit menu->aboutToShow();
        QStringList listed;
        for (QAction* item : menu->actions()) {
            if (item->data().isValid()) {
                listed.append(item->data().toString());
            }
        }
        return listed;
    }
    void TriggerRecent(const QString& file) {
        QMenu* menu = Find<QMenu>(names::kRecentFilesMenu);
        emit menu->aboutToShow();
        for (QAction* item : menu->actions()) {
            if (item->data().toString() == file) {
                item->trigger();
                WaitForTheFile();
                return;
            }
        }
        ADD_FAILURE() << "not in the menu: " << file.toStdString();
    }
    static QString Absolute(const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    }
    testing_support::ScratchDir files;

    void CloseView() {
        if (window->PriceView()) {
            window->PriceView()->close();
        }
    }
};

TEST_F(OpenFiles, AFileOpenedFromTheMenuIsReadAsADropAndRemembered) {
    const std::string fund = Fixture("510300_fund.csv");
    OpenThroughDialog(fund);
    EXPECT_EQ(Field(names::kLowField)->text(), "3.859");
    EXPECT_EQ(Field(names::kHighField)->text(), "4.607");
    ASSERT_NE(window->PriceView(), nullptr);
    EXPECT_TRUE(window->PriceView()->windowTitle().contains("510300_fund.csv"));
    EXPECT_EQ(RecentMenu(), QStringList{Absolute(fund)});

    // The dialog opens next in the folder of the file opened last; cancelling it changes
    // nothing.
    prompter.openPath.clear();
    Action(names::kOpenHistoryAction)->trigger();
    ASSERT_EQ(prompter.openFolders.size(), 2u);
    EXPECT_EQ(prompter.openFolders[1], QFileInfo(Absolute(fund)).absolutePath());
    EXPECT_EQ(Field(names::kLowField)->text(), "3.859");

    // The settings file, which the command line reads, never holds the list.
    EXPECT_FALSE(ini.Exists() && ini.Read().find("510300") != std::string::npos);
    CloseView();
}

TEST_F(OpenFiles, TheRecentListIsNewestFirstOnceEachAndAtMostEight) {
    const std::string fund = Fixture("510300_fund.csv");
    const std::string moutai = Fixture("600519.csv");
    OpenThroughDialog(fund);
    OpenThroughDialog(moutai);
    EXPECT_EQ(RecentMenu(), (QStringList{Absolute(moutai), Absolute(fund)}));
    // Opened again from the list, a file comes first again and its move fills the fields.
    TriggerRecent(Absolute(fund));
    EXPECT_EQ(Field(names::kLowField)->text(), "3.859");
    EXPECT_EQ(RecentMenu(), (QStringList{Absolute(fund), Absolute(moutai)}));
    // A failed file is not remembered.
    prompter.openPath = QString::fromStdString((files.Path() / "none.csv").string());
    Action(names::kOpenHistoryAction)->trigger();
    WaitForTheFile();
    EXPECT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(RecentMenu().size(), 2);

    RecentFiles list(RecentFiles::PathIn(StateFolder()));
    for (int i = 0; i < 10; ++i) {
        const std::string name = std::string("h").append(std::to_string(i)).append(".csv");
        list.Add(QString::fromStdString(files.Write(name, "x").string()));
    }
    const QStringList shown = RecentMenu();
    ASSERT_EQ(shown.size(), RecentFiles::kMost);
    EXPECT_TRUE(shown.front().endsWith("h9.csv"));
    EXPECT_TRUE(shown.back().endsWith("h2.csv"));

    Action(names::kClearRecentAction)->trigger();
    EXPECT_TRUE(RecentMenu().isEmpty());
    CloseView();
}

TEST_F(OpenFiles, ARecentFileThatIsGoneIsSaidAndLeftOut) {
    const std::filesystem::path gone = files.Write("gone.csv", "x");
    RecentFiles(RecentFiles::PathIn(StateFolder())).Add(QString::fromStdString(gone.string()));
    std::filesystem::remove(gone);
    TriggerRecent(QString::fromStdString(gone.string()));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_TRUE(prompter.messages[0].contains("gone.csv"));
    EXPECT_TRUE(RecentMenu().isEmpty());
}

TEST_F(OpenFiles, AListThatCannotBeWrittenNeverStopsAFileOpening) {
    // The state folder is a file: nothing can be kept under it.
    const std::filesystem::path blocker = files.Write("state", "");
    window.reset();
    window = std::make_unique<MainWindow>(
        ini.Path(), QString::fromStdString((blocker / "kestova").string()), prompter, shell);
    OpenThroughDialog(Fixture("510300_fund.csv"));
    EXPECT_EQ(Field(names::kHighField)->text(), "4.607");
    EXPECT_TRUE(prompter.errors.empty());
    CloseView();
}

TEST_F(OpenFiles, CtrlOOpensTheDialogFromThePriceViewOnly) {
    OpenThroughDialog(Fixture("510300_fund.csv"));
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QTest::keySequence(view, QKeySequence::Open);
    EXPECT_EQ(prompter.openFolders.size(), 2u);
    view->close();
    // The main window keeps no keyboard shortcuts: none of its actions has one.
    for (const QAction* action : window->findChildren<QAction*>()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
}

// The symbol picker of the view shown, opened from its menu.
SymbolPicker* OpenSymbolPicker(PriceWindow& view) {
    auto* others = view.findChild<QAction*>(QLatin1String(names::kOtherSymbolsAction));
    EXPECT_NE(others, nullptr);
    if (!others) {
        return nullptr;
    }
    EXPECT_TRUE(others->isVisible());
    others->trigger();
    return view.findChild<SymbolPicker*>(QLatin1String(names::kSymbolPicker));
}

// The picker lists each symbol of a market with its last price, its change and the nearest
// level of its move, as the command line's --near measures it; typing still filters by code.
TEST_F(OpenFiles, ThePickerListsEachSymbolsPriceAndNearestLevel) {
    OpenThroughDialog(Fixture("market.csv"));
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    SymbolPicker* picker = OpenSymbolPicker(*view);
    ASSERT_NE(picker, nullptr);
    // kestova-levels --history market.csv --near 100: 600519 at 1655.5, 1.2 % below 0.191;
    // 000001 at 11.55, 0.72 % below 1/3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->RowOf("600519").contains(u'%'); }, 5000))
        << picker->RowOf("600519").toStdString();
    EXPECT_TRUE(picker->RowOf("600519").contains(QStringLiteral("1,655.5")))
        << picker->RowOf("600519").toStdString();
    EXPECT_TRUE(picker->RowOf("600519").endsWith(QStringLiteral("0.191 +1.2%")))
        << picker->RowOf("600519").toStdString();
    EXPECT_TRUE(picker->RowOf("000001").endsWith(QStringLiteral("1/3 +0.72%")))
        << picker->RowOf("000001").toStdString();
    auto* filter = picker->findChild<QLineEdit*>(QLatin1String(names::kSymbolFilter));
    ASSERT_NE(filter, nullptr);
    filter->insert(QStringLiteral("1655"));
    EXPECT_EQ(picker->Shown(), 0) << "the figures are not filtered on";
    picker->close();
    CloseView();
}

// A file of many symbols: the view names the symbol shown with its latest name and offers
// every other, filtered by code or any name as the user types; one chosen is read from the
// same file.
TEST_F(OpenFiles, TheViewOffersEveryOtherSymbolOfAFileOfMany) {
    std::string csv =
        "代码,名称,日期,开盘,最高,最低,收盘\n"
        "600519,茅台酒厂,2024-01-02,10,11,9,10\n"
        "600519,贵州茅台,2024-01-03,10,15,10,14\n";
    // More symbols than a menu could hold; the last one is still reached.
    for (int i = 0; i < 300; ++i) {
        const std::string code = std::string("S").append(std::to_string(1000 + i));
        const std::string name = std::string(",名").append(std::to_string(i));
        csv.append(code).append(name).append(",2024-01-02,20,21,19,20\n");
        csv.append(code).append(name).append(",2024-01-03,20,20,12,13\n");
    }
    csv +=
        "000001,平安银行,2024-01-02,20,21,19,20\n"
        "000001,平安银行,2024-01-03,20,20,12,13\n";
    OpenThroughDialog(files.Write("market.csv", csv).string());
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->windowTitle().endsWith("600519 贵州茅台"))
        << view->windowTitle().toStdString();
    SymbolPicker* picker = OpenSymbolPicker(*view);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->Shown(), 302);
    auto* filter = picker->findChild<QLineEdit*>(QLatin1String(names::kSymbolFilter));
    ASSERT_NE(filter, nullptr);
    filter->insert(QStringLiteral("平安"));  // as an input method types it
    EXPECT_EQ(picker->Shown(), 1) << "filtered by name";
    QTest::keyClick(filter, Qt::Key_Return);
    WaitForTheFile();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(Field(names::kLowField)->text(), "12.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "21.00");
    EXPECT_TRUE(view->windowTitle().endsWith("000001 平安银行"));
    EXPECT_NE(view->WholeChart().caption.find("000001"), std::string::npos)
        << view->WholeChart().caption;
    // By code, in any case.
    picker = OpenSymbolPicker(*view);
    ASSERT_NE(picker, nullptr);
    QTest::keyClicks(filter, QStringLiteral("s1299"));
    EXPECT_EQ(picker->Shown(), 1);
    // By the name it had.
    filter->clear();
    filter->insert(QStringLiteral("茅台酒厂"));
    EXPECT_EQ(picker->Shown(), 1);
    picker->hide();

    // A code typed straight onto the chart opens the picker on it (键盘精灵); Enter reads it.
    QTest::keyClicks(view, QStringLiteral("6"));
    picker = view->findChild<SymbolPicker*>(QLatin1String(names::kSymbolPicker));
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isVisible());
    QTest::keyClicks(filter, QStringLiteral("00519"));
    EXPECT_EQ(filter->text(), "600519");
    EXPECT_EQ(picker->Shown(), 1);
    QTest::keyClick(filter, Qt::Key_Return);
    WaitForTheFile();
    EXPECT_TRUE(view->windowTitle().endsWith("600519 贵州茅台"))
        << view->windowTitle().toStdString();
    picker = OpenSymbolPicker(*view);
    QTest::keyClicks(filter, QStringLiteral("000001"));
    QTest::keyClick(filter, Qt::Key_Return);
    WaitForTheFile();
    picker->hide();

    // PgDn and PgUp go through the market's symbols, round from the last to the first.
    QTest::keyClick(view, Qt::Key_PageDown);
    WaitForTheFile();
    EXPECT_TRUE(view->windowTitle().endsWith("600519 贵州茅台"))
        << view->windowTitle().toStdString();
    QTest::keyClick(view, Qt::Key_PageUp);
    WaitForTheFile();
    EXPECT_TRUE(view->windowTitle().endsWith("000001 平安银行"))
        << view->windowTitle().toStdString();

    // Opened again, the file shows the symbol last viewed; once that symbol is gone from it,
    // its first, without a word.
    const std::filesystem::path market = files.Path() / "market.csv";
    OpenThroughDialog(market.string());
    EXPECT_TRUE(view->windowTitle().endsWith("000001 平安银行"))
        << view->windowTitle().toStdString();
    files.Write("market.csv", csv.substr(0, csv.find("000001,")));
    OpenThroughDialog(market.string());
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_TRUE(view->windowTitle().endsWith("600519 贵州茅台"))
        << view->windowTitle().toStdString();
    CloseView();
}

// A file whose header the reader cannot tell is offered the column dialog: its first lines as
// cells, roles checked as --columns takes them; the roles given read the file, and are
// remembered for it, so that it opens again without a question.
TEST_F(OpenFiles, AFileOfUnknownColumnsIsReadWithTheRolesTheUserGives) {
    const std::filesystem::path odd = files.Write(
        "odd.csv",
        "Tag,Erster,Oben,Unten,Letzter\n2024-01-02,10,11,9,10.5\n2024-01-03,10.5,15,10,14\n"
        "2024-01-04,14,14.5,12,13\n");
    prompter.choice = 0;  // 指定各列…
    std::vector<QString> problems;
    prompter.columnAnswer = [&](ColumnRolesDialog& dialog) -> std::optional<ReadingChoices> {
        // The reader's guess, whatever it is, then the user's roles; each check on the way.
        for (size_t k = 0; k < 5; ++k) {
            dialog.SetRole(k, "-");
        }
        problems.push_back(dialog.Problem());
        dialog.SetRole(0, "date");
        dialog.SetRole(4, "close");
        dialog.SetRole(2, "high");
        problems.push_back(dialog.Problem());
        dialog.SetRole(3, "high");
        problems.push_back(dialog.Problem());
        dialog.SetRole(3, "low");
        dialog.SetRole(1, "open");
        problems.push_back(dialog.Problem());
        return dialog.Choices();
    };
    OpenThroughDialog(odd.string());
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_TRUE(prompter.questions[0].endsWith("也可以逐列指定日期、价格等用途后再读取这个文件。"));
    EXPECT_EQ(prompter.columnFiles, std::vector<QString>{"odd.csv"});
    EXPECT_EQ(problems,
              (std::vector<QString>{"还没有选出“日期”列。", "最高价和最低价要么都选，要么都不选。",
                                    "“最高”选了 2 列，只能选一列。", ""}));
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "9.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "15.00");

    // Opened again: read with the roles given, nothing asked.
    Field(names::kLowField)->SetValue(0);
    prompter.columnAnswer = nullptr;
    OpenThroughDialog(odd.string());
    EXPECT_EQ(prompter.questions.size(), 1u);
    EXPECT_EQ(Field(names::kLowField)->text(), "9.00");
    CloseView();
}

// Four currencies side by side: the window names them as the command line does, never reads them
// as one, and the columns it offers read the first alone.
TEST_F(OpenFiles, ASheetOfSeveralSeriesIsNamedAndItsFirstOffered) {
    prompter.choice = 0;  // 指定各列…
    prompter.columnAnswer = [](ColumnRolesDialog& dialog) { return dialog.Choices(); };
    OpenThroughDialog(Fixture("exports/currencies.csv"));
    ASSERT_EQ(prompter.questions.size(), 1u);
    EXPECT_TRUE(prompter.questions[0].contains(
        "表中并排放着 4 个品种的行情（“EURUSD”、“GBPUSD”、“USDJPY”、“AUDUSD”）"))
        << prompter.questions[0].toStdString();
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "1.0877");
    EXPECT_EQ(Field(names::kHighField)->text(), "1.1046");
    prompter.columnAnswer = nullptr;
    CloseView();
}

// Two exports of one symbol in a folder: the window refuses the market as the command line
// does, naming the second file, rather than list the symbol twice.
TEST_F(OpenFiles, AFolderWithASymbolInTwoFilesIsRefusedAsTheCommandLineRefusesIt) {
    const std::filesystem::path folder = files.Path() / "twice";
    std::filesystem::create_directories(folder);
    const std::string client = Fixture("exports/trading_client.txt");
    std::filesystem::copy_file(client, folder / "a.txt");
    std::filesystem::copy_file(client, folder / "b.txt");
    prompter.openFolder = QString::fromStdString(folder.string());
    Action(names::kOpenFolderAction)->trigger();
    WaitForTheFile();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_TRUE(prompter.errors.front().contains("b.txt")) << prompter.errors.front().toStdString();
    EXPECT_TRUE(prompter.errors.front().contains("只能来自市场中的一个文件"))
        << prompter.errors.front().toStdString();
}

// A folder of exports, a gzip file and a zip archive open as the command line reads them: the
// folder as a market whose symbols are its files, the packed files as the files inside.
TEST_F(OpenFiles, AFolderAndPackedFilesOpenAsTheirExports) {
    const std::filesystem::path folder = files.Path() / "market";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Fixture("510300_fund.csv"), folder / "510300_fund.csv");
    std::filesystem::copy_file(Fixture("600519.csv"), folder / "600519.csv");
    prompter.openFolder = QString::fromStdString(folder.string());
    Action(names::kOpenFolderAction)->trigger();
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "3.859") << "the folder's first file";
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->windowTitle().endsWith("market 510300_fund"))
        << view->windowTitle().toStdString();
    SymbolPicker* picker = OpenSymbolPicker(*view);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Shown(), 2);
    auto* filter = picker->findChild<QLineEdit*>(QLatin1String(names::kSymbolFilter));
    QTest::keyClicks(filter, QStringLiteral("600519"));
    QTest::keyClick(filter, Qt::Key_Return);
    WaitForTheFile();
    EXPECT_EQ(Field(names::kLowField)->text(), "1330.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "1910.00");

    // The same file gzipped, and alone in a zip archive.
    std::ifstream in(Fixture("600519.csv"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::filesystem::path gz = files.Path() / "600519.csv.gz";
    testing_support::WriteGzip(gz, text);
    const std::filesystem::path archive = files.Path() / "600519.zip";
    testing_support::WriteZip(archive, {{"600519.csv", text}});
    for (const std::filesystem::path& packed : {gz, archive}) {
        SCOPED_TRACE(packed.filename().string());
        Field(names::kLowField)->SetValue(0);
        window->OpenHistory(QString::fromStdString(packed.string()));
        WaitForTheFile();
        EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
        EXPECT_EQ(Field(names::kLowField)->text(), "1330.00");
    }
    CloseView();
}

// The day order the user gave for a file holds for its other symbols: not asked again.
TEST_F(OpenFiles, AnotherSymbolOfTheFileIsReadInTheDayOrderGiven) {
    const std::filesystem::path market = files.Write("dates.csv",
                                                     "代码,日期,最高,最低,收盘\n"
                                                     "A,03/04/2024,11,9,10\n"
                                                     "A,05/04/2024,15,10,14\n"
                                                     "B,03/04/2024,21,19,20\n"
                                                     "B,05/04/2024,20,12,13\n");
    prompter.choice = 1;  // day first: 3 April, 5 April
    OpenThroughDialog(market.string());
    ASSERT_EQ(prompter.questions.size(), 1u);
    WaitForTheFile();
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    SymbolPicker* picker = OpenSymbolPicker(*view);
    ASSERT_NE(picker, nullptr);
    auto* filter = picker->findChild<QLineEdit*>(QLatin1String(names::kSymbolFilter));
    QTest::keyClicks(filter, QStringLiteral("B"));
    QTest::keyClick(filter, Qt::Key_Return);
    WaitForTheFile();
    EXPECT_EQ(prompter.questions.size(), 1u) << "asked again";
    EXPECT_EQ(Field(names::kLowField)->text(), "12.00");
    CloseView();
}

// A file handed over while the question about an earlier file's dates is open is the one
// shown once the question is answered: the newest request wins, and the earlier file is not
// read again over it.
TEST_F(OpenFiles, AFileHandedOverWhileADayOrderQuestionIsOpenWins) {
    const std::filesystem::path dates = files.Write("dates.csv",
                                                    "日期,最高,最低,收盘\n"
                                                    "03/04/2024,11,9,10\n"
                                                    "05/04/2024,15,10,14\n");
    prompter.choice = 1;
    prompter.whileAsked = [&] {
        window->OpenHistory(QString::fromStdString(Fixture("600519.csv")));
    };
    window->OpenHistory(QString::fromStdString(dates.string()));
    WaitForTheFile();
    ASSERT_EQ(prompter.questions.size(), 1u);
    ASSERT_NE(window->PriceView(), nullptr);
    EXPECT_TRUE(window->PriceView()->windowTitle().contains("600519.csv"))
        << window->PriceView()->windowTitle().toStdString();
    EXPECT_TRUE(prompter.errors.empty());
    CloseView();
}

// A window closed while a file is read stops the reading: nothing comes back to it, and the
// window does not wait for the file's end.
TEST_F(OpenFiles, ClosingTheWindowStopsTheReading) {
    std::string rows = "date,high,low,close\n";
    for (int i = 0; i < 400000; ++i) {
        rows += "2024-01-02,11,9,10\n";
    }
    const std::filesystem::path big = files.Write("big.csv", rows);
    window->OpenHistory(QString::fromStdString(big.string()));
    ASSERT_TRUE(window->ReadingHistory());
    window.reset();
    QCoreApplication::processEvents();  // a result on its way finds no window
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_TRUE(prompter.messages.empty());
}

// The list of recent files is read when it is a regular file, and only its start: a FIFO in
// its place would keep the window waiting for ever, a link to /dev/zero would read without end.
TEST_F(OpenFiles, TheRecentListIsReadOnlyWhenItIsARegularFile) {
    const std::filesystem::path list = files.Path() / "recent-files";
    struct Case {
        const char* name;
        std::function<void()> make;
    } const cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0); }},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/zero", list); }},
        {"a folder", [&] { std::filesystem::create_directory(list); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(list);
        c.make();
        EXPECT_TRUE(RecentFiles(QString::fromStdString(list.string())).Files().isEmpty());
    }
    // A file of a million lines: its start alone is read.
    std::filesystem::remove_all(list);
    std::string many;
    for (int i = 0; i < 1000000; ++i) {
        many += "/d/" + std::to_string(i) + ".csv\n";
    }
    files.Write("recent-files", many);
    EXPECT_EQ(RecentFiles(QString::fromStdString(list.string())).Files().size(),
              RecentFiles::kMost);
}

// A file whose name is no UTF-8 (a name in GB18030, as a Chinese system writes it) opens: its
// bytes go to the reader as they were given.
TEST_F(OpenFiles, AFileWhoseNameIsNoUtf8Opens) {
    const std::string folder = files.Path().string();
    const std::string name = folder + "/\xC8\xD5\xCF\xDF.csv";  // 日线 in GB18030
    {
        std::FILE* out = std::fopen(name.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs("date,high,low,close\n2024-01-02,11,9,10\n2024-01-03,12,10,11\n", out);
        std::fclose(out);
    }
    window->OpenHistory(QByteArray::fromStdString(name));
    WaitForTheFile();
    EXPECT_TRUE(prompter.errors.empty()) << prompter.errors.front().toStdString();
    EXPECT_EQ(Field(names::kLowField)->text(), "9.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "12.00");
    CloseView();
}

}  // namespace
}  // namespace kestova
