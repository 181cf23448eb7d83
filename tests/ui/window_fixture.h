// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "case_tables.h"
#include "level_chart.h"
#include "main_window.h"
#include "object_names.h"
#include "price_edit.h"
#include "ratios/levels.h"
#include "recorders.h"

namespace kestova::testing_support {

// The labels of the built-in list, as the chart shows them.
inline std::vector<QString> DefaultLabels() {
    std::vector<QString> labels;
    for (const auto& row : cases::kDefaultListLow10High15) {
        labels.push_back(QString::fromUtf8(row.ratio));
    }
    return labels;
}
inline const std::vector<QString> kDefaultLabels = DefaultLabels();

// A fresh main window per test, on its own data.ini, with recorders for boxes and the desktop.
// Twenty daily bars of March 2024 rising by one a day, lows 10 to 29, highs 13 to 32 and closes
// 12 to 31: a rise from 10 to 32 whose pullback 0.5 stands at 21.
inline std::string RisingMarch() {
    std::string rows = "date,open,high,low,close\n";
    for (int day = 1; day <= 20; ++day) {
        char row[64];
        std::snprintf(row, sizeof row, "2024-03-%02d,%d,%d,%d,%d\n", day, 10 + day, 12 + day,
                      9 + day, 11 + day);
        rows += row;
    }
    return rows;
}

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        window.reset();
        EXPECT_TRUE(backstop.errors.empty()) << "an exception escaped a handler";
        const QWidgetList windows = QApplication::topLevelWidgets();
        EXPECT_TRUE(std::none_of(windows.begin(), windows.end(), [](const QWidget* w) {
            return w->isVisible();
        })) << "a window was left open";
    }

    MainWindow& Start() { return Start(ini.Path()); }
    QString StateFolder() const {
        return QString::fromStdString((state.Path() / "kestova").string());
    }
    MainWindow& Start(const std::filesystem::path& iniPath) {
        // What a window remembers (files opened, moves picked) starts empty in every test.
        window = std::make_unique<MainWindow>(iniPath, StateFolder(), prompter, shell);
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

    // A fixture of the command line's tests (tests/cli/data), by its file name.
    static std::string Fixture(const char* name) {
        const char* tests = std::getenv("KESTOVA_TESTS");
        return std::string(tests ? tests : "") + "/cli/data/" + name;
    }
    // A price file is read on a thread of its own: the window answers meanwhile.
    void WaitForTheFile() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ReadingHistory(); }, 10000));
    }
    PriceEdit* Field(const char* name) const { return Find<PriceEdit>(name); }

    // Types into a field as a user would: click into it (which empties it), type, leave it.
    void TypeInto(const char* name, const QString& text) {
        PriceEdit* field = Field(name);
        if (field->hasFocus()) {
            Find(names::kCalculateButton)->setFocus(Qt::MouseFocusReason);
        }
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, text);
    }

    // Picks a mode from the calculation menu after the focus has moved to a command button,
    // as a click on "计算" does.
    void PickMode(Mode mode) {
        Find<QWidget>(names::kCalculateButton)->setFocus(Qt::MouseFocusReason);
        window->ModeMenu()->actions().at(static_cast<int>(mode))->trigger();
    }

    std::vector<double> LevelValues() const {
        std::vector<double> values;
        for (int i = 0; i < window->LevelChartWidget()->BarCount(); ++i) {
            values.push_back(window->LevelChartWidget()->Bar(i).value);
        }
        return values;
    }

    std::vector<QString> BarLabels() const {
        std::vector<QString> labels;
        for (int i = 0; i < window->LevelChartWidget()->BarCount(); ++i) {
            labels.push_back(window->LevelChartWidget()->Bar(i).label);
        }
        return labels;
    }

    IniFolder ini;
    ScratchDir state;
    RecordingPrompter prompter;
    RecordingShell shell;
    std::unique_ptr<MainWindow> window;
};

// Sets the default locale for the life of the guard and puts the previous one back, however
// the test ends.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(saved_); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

private:
    QLocale saved_;
};

}  // namespace kestova::testing_support
