// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "centring.h"
#include "fonts.h"
#include "golden_layout.h"
#include "help_window.h"
#include "ratios/ratio_list.h"
#include "session/session.h"
#include "settings_panel.h"
#include "version.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::kDefaultLabels;
using testing_support::WindowTest;

using MainWindowTest = WindowTest;

// Tests the main window as a user finds it after a start: the ratio list from the settings file,
// the layout, focus, menu, actions and the keys on its buttons. A test that needs a stored list
// writes the settings file before Start, which is when the list is read. Tests that type, move the
// focus or resize call ShowActive after that. Errors, messages and calls to the desktop are read
// from the fixture's prompter and shell.
TEST_F(MainWindowTest, StartsWithTheDefaultListWhenThereIsNoSettingsFile) {
    Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kestova") + QString::fromLatin1(kVersion));
    EXPECT_EQ(window->size(), QSize(714, 500));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(BarLabels(), kDefaultLabels);
    EXPECT_EQ(LevelValues(), std::vector<double>(16, 0.0));
    EXPECT_EQ(window->LastIndex(), 15);
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_FALSE(ini.Exists()) << "a start wrote the settings file";
}

TEST_F(MainWindowTest, LoadsTheStoredList) {
    // Each case is a whole settings file and the bar labels it must give. An empty value counts as
    // no list and brings the default, while a quoted blank is a list with no items and leaves the
    // chart empty. In the quoted item the outer single quotes belong to the value and the double
    // ones to the item, and neither reaches the label.
    struct Case {
        const char* name;
        std::string file;
        std::vector<QString> labels;
    } const cases[] = {
        {"custom list", "[molv]\nnum=0.5,1/3,0.5\n", {"0.5", "1/3", "0.5"}},
        {"blanks separate", "[molv]\nnum=0.5 0.618, 2\n", {"0.5", "0.618", "2"}},
        {"quoted item", "[molv]\nnum='\"0.5\",1'\n", {"0.5", "1"}},
        {"empty value means the default list", "[molv]\nnum=\n", kDefaultLabels},
        {"no key", "[molv]\nother=1\n", kDefaultLabels},
        {"other section only", "[x]\nnum=0.5\n", kDefaultLabels},
        {"no items at all", "[molv]\nnum=\" \"\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ini.Write(c.file);
        // Starts afresh for each case, so a label left over from the case before would fail the
        // comparison.
        Start();
        EXPECT_EQ(BarLabels(), c.labels);
        // The cast comes before the subtraction, so that the empty list gives -1 and not a huge
        // unsigned number.
        EXPECT_EQ(window->LastIndex(), static_cast<int>(c.labels.size()) - 1);
        EXPECT_TRUE(prompter.errors.empty());
        EXPECT_EQ(ini.Read(), c.file) << "a start changed the settings file";
    }
}

TEST_F(MainWindowTest, AStoredListThatFailsLeavesTheDefaultListAndWorkingModes) {
    // The two commas enclose an empty item, which is the '' that the error names.
    ini.Write("[molv]\nnum=0.5,,0.618\n");
    Start();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], "'' is not a valid floating point value.");
    // The valid 0.5 ahead of the bad item must not stay behind: a list is taken whole or not at
    // all.
    EXPECT_EQ(BarLabels(), kDefaultLabels);
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_EQ(window->LastIndex(), 15);

    // The rest shows that the window still works after the failure. A low of 10 and a high of 15
    // must give 20 in the last of the default bars.
    ShowActive();
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    PickMode(Mode::Rebound);
    EXPECT_DOUBLE_EQ(LevelValues().back(), 20);
    // Clearing goes back to 16 zeros, so the number of bars and the last index must still agree.
    Find<QAction>(names::kClearAction)->trigger();
    EXPECT_EQ(LevelValues(), std::vector<double>(16, 0.0));
    EXPECT_EQ(prompter.errors.size(), 1u) << "no List index out of bounds after a failed load";
}

TEST_F(MainWindowTest, ReadsALongStoredValueWhole) {
    std::string list;
    // 700 items of 4 bytes and the 5 of the last make 2,805 bytes. A value cut at 2,047 would end
    // near item 512, so both the count and the last label would be wrong.
    for (int i = 0; i < 700; ++i) {
        list += "0.5,";
    }
    list += "1.618";  // ends well past byte 2,047
    ini.Write("[molv]\nnum=" + list + "\n");
    Start();
    EXPECT_EQ(window->LevelChartWidget()->BarCount(), 701);
    EXPECT_EQ(BarLabels().back(), "1.618");
}

TEST_F(MainWindowTest, TheRatioTextUsesAPointUnderACommaLocale) {
    // Set before Start, because the list is read there, and put back when the guard goes out of
    // scope. German writes a decimal comma, which in this file separates the items.
    const testing_support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    ini.Write("[molv]\nnum=0.5,1.618\n");
    Start();
    EXPECT_TRUE(prompter.errors.empty());
    // The outer parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(window->State().Ratios().values, (std::vector<double>{0.5, 1.618}));
}

TEST_F(MainWindowTest, TheCommandBarMatchesItsGoldenLayout) {
    Start();
    testing_support::ExpectGoldenLayout(Find(names::kCommandBar), "command_bar");
    // The golden layout records a font's size and style but not its family, so the families are
    // checked here, against what UiFont gives on this machine.
    EXPECT_EQ(Find(names::kLowLabel)->font().family(), UiFont("宋体", 13).family());
    EXPECT_EQ(window->font().family(), UiFont("MS Sans Serif", 11).family());
}

TEST_F(MainWindowTest, ResizingKeepsTheBarAndBannerAndGivesTheChartTheRest) {
    Start();
    // The bar takes the full width and 50 rows, the banner 64 columns below it, and the chart what
    // is left: 714 - 64 = 650 by 500 - 50 = 450.
    EXPECT_EQ(Find(names::kCommandBar)->geometry(), QRect(0, 0, 714, 50));
    EXPECT_EQ(Find(names::kBanner)->geometry(), QRect(0, 50, 64, 450));
    EXPECT_EQ(Find(names::kChart)->geometry(), QRect(64, 50, 650, 450));
    // A hidden widget gets its resize event when it is next shown, so the window must be visible
    // for the children to follow at once.
    ShowActive();
    window->resize(900, 600);
    EXPECT_EQ(Find(names::kCommandBar)->geometry(), QRect(0, 0, 900, 50));
    EXPECT_EQ(Find(names::kBanner)->geometry(), QRect(0, 50, 64, 550));
    // 900 - 64 = 836 by 600 - 50 = 550: the chart takes all of the growth that the bar and the
    // banner leave.
    EXPECT_EQ(Find(names::kChart)->geometry(), QRect(64, 50, 836, 550));
    // The buttons keep their place and do not spread over the wider bar.
    EXPECT_EQ(Find(names::kHelpButton)->geometry(), QRect(616, 14, 50, 25));
}

TEST_F(MainWindowTest, FocusStartsOnCalculateAndTabVisitsTheNineStopsInOrder) {
    Start();
    ShowActive();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), names::kCalculateButton);
    // Calculate has the focus at the start and comes last, so nine Tabs make one full round.
    const char* const order[] = {
        names::kLowField,    names::kHighField,        names::kOffsetField,
        names::kClearButton, names::kCalculatorButton, names::kSettingsButton,
        names::kAboutButton, names::kHelpButton,       names::kCalculateButton};
    for (const char* name : order) {
        // The key goes to the widget that has the focus now, which moves on with each turn of the
        // loop.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
}

TEST_F(MainWindowTest, TheCalculationMenuHoldsTheFourModesInOrder) {
    Start();
    const QList<QAction*> items = window->ModeMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    const char* const captions[] = {"低点上涨", "高点下跌", "反弹阻力", "回调支撑"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i]));
        // The data carries the mode's number, so an item moved in the menu without its data would
        // be caught here.
        EXPECT_EQ(items[i]->data().toInt(), i);
        EXPECT_FALSE(items[i]->isCheckable());
    }
    EXPECT_EQ(window->ModeMenu()->objectName(), names::kModeMenu);
    // The button must hold this very menu and not a copy with the same items.
    EXPECT_EQ(Find<QToolButton>(names::kCalculateButton)->menu(), window->ModeMenu());
}

TEST_F(MainWindowTest, ActionsCarryTheirCaptionsAndTheCalculatorGoesToTheDesktop) {
    Start();
    const std::pair<const char*, const char*> actions[] = {
        {names::kClearAction, "清除"},        {names::kSettingsAction, "设置"},
        {names::kCalculatorAction, "计算器"}, {names::kAboutAction, "关于"},
        {names::kHelpAction, "帮助"},         {names::kOkAction, "确定"},
        {names::kCancelAction, "取消"},
    };
    for (const auto& [name, caption] : actions) {
        SCOPED_TRACE(name);
        // Stops here on a missing action, as the next checks would go through a null pointer.
        ASSERT_NE(Action(name), nullptr);
        EXPECT_EQ(Action(name)->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(Action(name)->isEnabled());
        EXPECT_TRUE(Action(name)->shortcut().isEmpty());
    }
    QTest::mouseClick(Find(names::kCalculatorButton), Qt::LeftButton);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].target, "calculator");
    // The window is passed along as the parent of the request.
    EXPECT_EQ(shell.requests[0].parent, window.get());
    EXPECT_TRUE(prompter.messages.empty());
    shell.desktopAnswers = false;  // no calculator installed: the user is told so
    QTest::mouseClick(Find(names::kCalculatorButton), Qt::LeftButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0], "没有找到计算器程序，无法启动计算器。");
}

TEST_F(MainWindowTest, TheBannerAndSettingsPanelAreInPlace) {
    Start();
    EXPECT_EQ(Find(names::kBanner)->font().pixelSize(), 21);
    EXPECT_TRUE(Find(names::kBanner)->font().bold());
    EXPECT_FALSE(window->Settings()->isVisible());
    EXPECT_EQ(window->Settings()->parentWidget(), window.get());
    // Qt stacks child widgets in the order of this list, the last on top. Any object given to the
    // window as a child after the panel makes this fail, even one that is not a widget.
    EXPECT_EQ(window->children().last(), window->Settings()) << "the panel is not above the rest";
}

// The window never shrinks so far that a button of the command bar is cut off.
TEST_F(MainWindowTest, EveryButtonShowsAtTheSmallestSize) {
    Start();
    window->resize(200, 150);
    EXPECT_GE(window->width(), window->minimumWidth());
    window->resize(window->minimumSize());
    const QRect visible = window->rect();
    for (const char* name : {names::kClearButton, names::kSettingsButton, names::kCalculateButton,
                             names::kCalculatorButton, names::kAboutButton, names::kHelpButton}) {
        SCOPED_TRACE(name);
        const QWidget* button = window->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        const QRect at(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(visible.contains(at)) << "cut off at the window's smallest size";
    }
    EXPECT_GT(window->LevelChartWidget()->height(), 100);
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

using testing_support::WindowTest;
using CommandButtons = WindowTest;

TEST_F(CommandButtons, EnterPressesAFocusedButtonWithThePanelHidden) {
    Start();
    ShowActive();
    // Gives Clear something to undo; the field then shows 0.00 and not an empty text.
    TypeInto(names::kLowField, "10");
    Find(names::kClearButton)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find(names::kClearButton), Qt::Key_Return);
    EXPECT_EQ(Field(names::kLowField)->text(), "0.00");

    Find(names::kCalculatorButton)->setFocus(Qt::TabFocusReason);
    // The keypad's Enter is a key of its own in Qt, apart from Return, so both are tried.
    QTest::keyClick(Find(names::kCalculatorButton), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(shell.requests.size(), 1u);

    Find(names::kHelpButton)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find(names::kHelpButton), Qt::Key_Return);
    EXPECT_TRUE(window->Help()->isVisible());
    window->Help()->close();
}

// A new window lands on one screen of a desktop of two: the one the pointer is on, else the
// primary one; never across the seam.
TEST(Centring, ANewWindowGoesOnTheScreenOfThePointer) {
    const std::vector<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* name;
        QPoint pointer;
        size_t primary;
        QRect area;
    } const cases[] = {
        {"the pointer on the second screen", QPoint(2000, 500), 0, screens[1]},
        {"the pointer on the first", QPoint(10, 10), 1, screens[0]},
        {"the pointer off every screen: the primary", QPoint(-50, 5000), 1, screens[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AreaForNewWindow(screens, c.pointer, c.primary), c.area);
    }
    EXPECT_TRUE(AreaForNewWindow({}, QPoint(0, 0), 0).isEmpty());
    // Centred inside it.
    EXPECT_EQ(CentredOffset(screens[1].size(), QSize(714, 500)), QPoint(283, 262));
}

}  // namespace
}  // namespace kestova
