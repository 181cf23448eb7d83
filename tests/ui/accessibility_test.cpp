// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told: every control by its name, the levels as text.
#include <QAccessible>
#include <QAccessibleInterface>

#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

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

    Action(names::kSettingsAction)->trigger();
    EXPECT_EQ(Told(window->Settings(), QAccessible::Name), "设置黄金分割点");
    EXPECT_EQ(Told(Find(names::kListEditor), QAccessible::Name), "黄金分割比例");
    EXPECT_EQ(Told(Find(names::kCloseButton), QAccessible::Name), "关闭");
    Action(names::kCancelAction)->trigger();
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
