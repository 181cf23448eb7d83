// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include "flat_group_box.h"

class QAction;
class QMenu;

namespace kestova {

class MenuButton;
class PriceEdit;

// The commands the bar's buttons carry; the main window owns them.
struct CommandBarActions {
    QAction* clear;
    QAction* settings;
    QAction* calculator;
    QAction* about;
    QAction* help;
};

// The strip along the top of the main window: the three price fields with their labels, the
// command buttons and the calculate button with its menu of modes, at fixed places and in a
// fixed tab order. Enter in the low field moves on to the high field.
class CommandBar : public FlatGroupBox {
    Q_OBJECT

public:
    static constexpr int kHeight = 50;
    // The width its fields and buttons take: the help button's right edge and a margin.
    static constexpr int kMinimumWidth = 616 + 50 + 8;

    CommandBar(const CommandBarActions& actions, QWidget* parent);

    PriceEdit* LowField() const { return lowField_; }
    PriceEdit* HighField() const { return highField_; }
    PriceEdit* OffsetField() const { return offsetField_; }
    MenuButton* CalculateButton() const { return calculateButton_; }
    QWidget* SettingsButton() const { return settingsButton_; }
    QMenu* ModeMenu() const { return modeMenu_; }
    // The last stop of the bar's tab order.
    QWidget* LastTabStop() const { return helpButton_; }

private:
    std::optional<QChar> MoveToHighFieldOnEnter(QChar key);

    PriceEdit* lowField_ = nullptr;
    PriceEdit* highField_ = nullptr;
    PriceEdit* offsetField_ = nullptr;
    MenuButton* calculateButton_ = nullptr;
    QMenu* modeMenu_ = nullptr;
    QWidget* settingsButton_ = nullptr;
    QWidget* helpButton_ = nullptr;
};

}  // namespace kestova
