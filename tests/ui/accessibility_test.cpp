// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told: every control by its name, the levels as text.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>

#include <QToolBar>

#include "price_window.h"
#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// Reads the window through Qt's accessibility interfaces, as a screen reader does. Told fetches
// one text of an object and returns a marker string where there is no interface, so that case
// shows up as a failed comparison instead of a null dereference. One test compares the names of
// the controls, the other types prices and reads the chart's description; both start and show the
// window before they ask.
QString Told(QObject* object, QAccessible::Text what) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(what) : QStringLiteral("<no interface>");
}

class Accessibility : public WindowTest {};

TEST_F(Accessibility, EveryControlOfTheMainWindowHasItsName) {
    Start();
    ShowActive();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);  // a frame to the desktop's reader
    EXPECT_TRUE(frame->text(QAccessible::Name).startsWith("Kestova"));

    const struct {
        const char* object;
        const char* name;
    } rows[] = {
        {names::kLowField, "低点"},           {names::kHighField, "高点"},
        {names::kOffsetField, "附加点"},      {names::kCalculateButton, "计算"},
        {names::kClearButton, "清除"},        {names::kSettingsButton, "设置"},
        {names::kCalculatorButton, "计算器"}, {names::kAboutButton, "关于"},
        {names::kHelpButton, "帮助"},         {names::kChart, "黄金分割价位"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Told(Find(row.object), QAccessible::Name), QString::fromUtf8(row.name))
            << row.object;
    }

    // The panel's own controls are looked up only after this action has opened it.
    Action(names::kSettingsAction)->trigger();
    EXPECT_EQ(Told(window->Settings(), QAccessible::Name), "设置黄金分割点");
    EXPECT_EQ(Told(Find(names::kListEditor), QAccessible::Name), "黄金分割比例");
    EXPECT_EQ(Told(Find(names::kCloseButton), QAccessible::Name), "关闭");
    Action(names::kCancelAction)->trigger();
}

// Every control of the price view's tool bar has a name a screen reader says, the button of
// the commands a narrow bar folds away too.
TEST_F(Accessibility, EveryControlOfThePriceViewsToolBarHasItsName) {
    Start();
    ShowActive();
    window->OpenHistory(QString::fromStdString(Fixture("600519.csv")));
    WaitForTheFile();
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Told(view->Tools(), QAccessible::Name), "走势工具栏");
    view->resize(view->minimumSize());  // the bar folds its last commands away
    QApplication::processEvents();
    int named = 0;
    bool more = false;
    for (QWidget* control : view->Tools()->findChildren<QWidget*>()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        if (!face || face->role() == QAccessible::Separator || !control->isVisibleTo(view)) {
            continue;
        }
        const QAccessible::Role role = face->role();
        if (role == QAccessible::Button || role == QAccessible::CheckBox ||
            role == QAccessible::ComboBox || role == QAccessible::SpinBox ||
            role == QAccessible::ButtonMenu || role == QAccessible::ButtonDropDown) {
            EXPECT_FALSE(face->text(QAccessible::Name).isEmpty())
                << control->metaObject()->className() << " " << control->objectName().toStdString();
            ++named;
            more = more || face->text(QAccessible::Name) == "更多命令";
        }
    }
    EXPECT_GT(named, 5);
    EXPECT_TRUE(more) << "the folded commands' button";
    view->close();
}

TEST_F(Accessibility, TheLevelChartTellsItsLevelsAsText) {
    Start();
    ShowActive();
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    PickMode(Mode::Pullback);
    const QString told = Told(window->LevelChartWidget(), QAccessible::Description);
    EXPECT_TRUE(told.contains("回调支撑")) << told.toStdString();
    // Each level as its mark writes it, not in full precision (13.333333333333334).
    EXPECT_TRUE(told.contains("0.618  11.91")) << told.toStdString();
    EXPECT_TRUE(told.contains("1/3  13.333")) << told.toStdString();
    EXPECT_FALSE(told.contains("3333333")) << told.toStdString();
    Action(names::kClearAction)->trigger();
    EXPECT_FALSE(Told(window->LevelChartWidget(), QAccessible::Description).contains("11.91"));
}

}  // namespace
}  // namespace kestova
