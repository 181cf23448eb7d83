#pragma once

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "level_chart.h"
#include "main_window.h"
#include "price_edit.h"
#include "recorders.h"

namespace kestova::testing_support {

// The labels of the built-in list, as the chart shows them.
inline const std::vector<QString> kDefaultLabels = {
    "0.191", "0.236", "1/3",   "0.382", "0.5", "0.618", "2/3",   "0.809",
    "1",     "1.191", "1.236", "1.382", "1.5", "1.618", "1.809", "2"};

// A fresh main window per test, on its own data.ini, with recorders for boxes and the desktop.
class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(backstop.errors.empty()) << "an exception escaped a handler";
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                    std::none_of(QApplication::topLevelWidgets().begin(),
                                 QApplication::topLevelWidgets().end(),
                                 [](QWidget* w) { return w->isVisible(); }))
            << "a window was left open";
    }

    Tzorvek& Start() {
        window = std::make_unique<Tzorvek>(ini.Path(), prompter, shell);
        return *window;
    }

    // Shown and active, so that focus and keyboard input behave as on a desktop.
    void ShowActive() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QAction* Action(const char* name) const { return Find<QAction>(name); }
    PriceEdit* Field(const char* name) const { return Find<PriceEdit>(name); }

    // Types into a field as a user would: click into it (which empties it), type, leave it.
    void TypeInto(const char* name, const QString& text) {
        PriceEdit* field = Field(name);
        if (field->hasFocus()) {
            Find("RzMenuButton1")->setFocus(Qt::MouseFocusReason);
        }
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
    }

    // Picks a mode from the calculation menu after the focus has moved to a command button,
    // as a click on "计算" does.
    void PickMode(int mode) {
        Find<QWidget>("RzMenuButton1")->setFocus(Qt::MouseFocusReason);
        window->CalculationMenu()->actions().at(mode)->trigger();
    }

    std::vector<double> BarValues() const {
        std::vector<double> values;
        for (int i = 0; i < window->Chart()->BarCount(); ++i) {
            values.push_back(window->Chart()->Bar(i).value);
        }
        return values;
    }

    std::vector<QString> BarLabels() const {
        std::vector<QString> labels;
        for (int i = 0; i < window->Chart()->BarCount(); ++i) {
            labels.push_back(window->Chart()->Bar(i).label);
        }
        return labels;
    }

    IniFolder ini;
    RecordingPrompter prompter;
    RecordingShell shell;
    std::unique_ptr<Tzorvek> window;
};

}  // namespace kestova::testing_support
