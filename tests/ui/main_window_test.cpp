#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "ratio_list.h"
#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::kDefaultLabels;
using testing_support::WindowTest;

using MainWindow = WindowTest;

TEST_F(MainWindow, StartsWithTheDefaultListWhenThereIsNoSettingsFile) {
    Start();
    EXPECT_EQ(window->windowTitle(), "Kestova1.5");
    EXPECT_EQ(window->size(), QSize(714, 500));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(BarLabels(), kDefaultLabels);
    EXPECT_EQ(BarValues(), std::vector<double>(16, 0.0));
    EXPECT_EQ(window->LastIndex(), 15);
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_FALSE(ini.Exists()) << "a start wrote the settings file";
}

TEST_F(MainWindow, LoadsTheStoredList) {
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
        Start();
        EXPECT_EQ(BarLabels(), c.labels);
        EXPECT_EQ(window->LastIndex(), static_cast<int>(c.labels.size()) - 1);
        EXPECT_TRUE(prompter.errors.empty());
        EXPECT_EQ(ini.Read(), c.file) << "a start changed the settings file";
    }
}

TEST_F(MainWindow, AStoredListThatFailsLeavesTheDefaultListAndWorkingModes) {
    ini.Write("[molv]\nnum=0.5,,0.618\n");
    Start();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], "'' is not a valid floating point value.");
    EXPECT_EQ(BarLabels(), kDefaultLabels);
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_EQ(window->LastIndex(), 15);

    ShowActive();
    TypeInto("lowedit", "10");
    TypeInto("highedit", "15");
    PickMode(2);
    EXPECT_DOUBLE_EQ(BarValues().back(), 20);
    Find<QAction>("clear")->trigger();
    EXPECT_EQ(BarValues(), std::vector<double>(16, 0.0));
    EXPECT_EQ(prompter.errors.size(), 1u) << "no List index out of bounds after a failed load";
}

TEST_F(MainWindow, ReadsALongStoredValueWhole) {
    std::string list;
    for (int i = 0; i < 700; ++i) {
        list += "0.5,";
    }
    list += "1.618";  // ends well past byte 2,047
    ini.Write("[molv]\nnum=" + list + "\n");
    Start();
    EXPECT_EQ(window->Chart()->BarCount(), 701);
    EXPECT_EQ(BarLabels().back(), "1.618");
}

TEST_F(MainWindow, TheRatioTextUsesAPointUnderACommaLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ini.Write("[molv]\nnum=0.5,1.618\n");
    Start();
    QLocale::setDefault(saved);
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_EQ(window->RatioValues(), (TgoldArray{0.5, 1.618}));
}

TEST_F(MainWindow, CommandBarControlsStandWhereTheLayoutPutsThem) {
    Start();
    struct Case {
        const char* name;
        QRect geometry;
        const char* text;
    } const cases[] = {
        {"Label1", {8, 20, 28, 13}, "低点"},          {"lowedit", {40, 16, 50, 21}, "0.00"},
        {"Label2", {104, 20, 28, 13}, "高点"},        {"highedit", {136, 16, 50, 21}, "0.00"},
        {"Label4", {197, 20, 44, 13}, "附加点"},      {"addedit", {240, 16, 50, 21}, "0.00"},
        {"clearbtn", {296, 14, 50, 25}, "清除"},      {"RzButton2", {352, 14, 50, 25}, "设置"},
        {"RzMenuButton1", {408, 14, 57, 25}, "计算"}, {"RzButton1", {480, 14, 65, 25}, "计算器"},
        {"RzButton3", {552, 14, 50, 25}, "关于"},     {"RzButton4", {616, 14, 50, 25}, "帮助"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = Find(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), c.geometry);
        EXPECT_EQ(w->parentWidget()->objectName(), "RzGroupBox1");
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->text();
        } else if (auto* button = qobject_cast<QToolButton*>(w)) {
            text = button->text();
        }
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(Find("Label1")->font().pixelSize(), 13);
    EXPECT_EQ(Find("Label1")->font().family(), UiFont("宋体", 13).family());
    EXPECT_EQ(Find("Label2")->font().pixelSize(), 11);
    EXPECT_EQ(window->font().family(), UiFont("MS Sans Serif", 11).family());
}

TEST_F(MainWindow, ResizingKeepsTheBarAndBannerAndGivesTheChartTheRest) {
    Start();
    EXPECT_EQ(Find("RzGroupBox1")->geometry(), QRect(0, 0, 714, 50));
    EXPECT_EQ(Find("rzpnl1")->geometry(), QRect(0, 50, 64, 450));
    EXPECT_EQ(Find("Chart1")->geometry(), QRect(64, 50, 650, 450));
    ShowActive();
    window->resize(900, 600);
    EXPECT_EQ(Find("RzGroupBox1")->geometry(), QRect(0, 0, 900, 50));
    EXPECT_EQ(Find("rzpnl1")->geometry(), QRect(0, 50, 64, 550));
    EXPECT_EQ(Find("Chart1")->geometry(), QRect(64, 50, 836, 550));
    EXPECT_EQ(Find("RzButton4")->geometry(), QRect(616, 14, 50, 25));
}

TEST_F(MainWindow, FocusStartsOnCalculateAndTabVisitsTheNineStopsInOrder) {
    Start();
    ShowActive();
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "RzMenuButton1");
    const char* const order[] = {"lowedit",   "highedit",  "addedit",   "clearbtn",     "RzButton1",
                                 "RzButton2", "RzButton3", "RzButton4", "RzMenuButton1"};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
}

TEST_F(MainWindow, TheCalculationMenuHoldsTheFourModesInOrder) {
    Start();
    const QList<QAction*> items = window->CalculationMenu()->actions();
    ASSERT_EQ(items.size(), 4);
    const char* const captions[] = {"低点上涨", "高点下跌", "反弹阻力", "回调支撑"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(items[i]->data().toInt(), i);
        EXPECT_FALSE(items[i]->isCheckable());
    }
    EXPECT_EQ(window->CalculationMenu()->objectName(), "funcmenu");
    EXPECT_EQ(Find<QToolButton>("RzMenuButton1")->menu(), window->CalculationMenu());
}

TEST_F(MainWindow, ActionsCarryTheirCaptionsAndTheCalculatorGoesToTheDesktop) {
    Start();
    const std::pair<const char*, const char*> actions[] = {
        {"clear", "清除"}, {"setting", "设置"}, {"jsq", "计算器"},        {"about", "关于"},
        {"help", "帮助"},  {"doset", "确定"},   {"closesetting", "取消"},
    };
    for (const auto& [name, caption] : actions) {
        SCOPED_TRACE(name);
        ASSERT_NE(Action(name), nullptr);
        EXPECT_EQ(Action(name)->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(Action(name)->isEnabled());
        EXPECT_TRUE(Action(name)->shortcut().isEmpty());
    }
    QTest::mouseClick(Find("RzButton1"), Qt::LeftButton);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].target, "calc.exe");
    EXPECT_EQ(shell.requests[0].parent, window.get());
}

TEST_F(MainWindow, TheBannerAndSettingsPanelAreInPlace) {
    Start();
    EXPECT_EQ(Find("rzpnl1")->font().pixelSize(), 21);
    EXPECT_TRUE(Find("rzpnl1")->font().bold());
    EXPECT_FALSE(window->Settings()->isVisible());
    EXPECT_EQ(window->Settings()->parentWidget(), window.get());
    EXPECT_EQ(window->children().last(), window->Settings()) << "the panel is not above the rest";
}

}  // namespace
}  // namespace kestova
