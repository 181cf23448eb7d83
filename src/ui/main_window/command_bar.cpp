// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_bar.h"

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <iterator>

#include "action_button.h"
#include "fonts.h"
#include "menu_button.h"
#include "object_names.h"
#include "price_edit.h"

namespace kestova {
namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

PriceEdit* AddPriceField(QWidget* parent, const char* name, const QRect& geometry) {
    auto* field = new PriceEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    return field;
}

}  // namespace

CommandBar::CommandBar(const CommandBarActions& actions, QWidget* parent)
    : FlatGroupBox(QStringLiteral("设置"), parent) {
    setObjectName(QLatin1String(names::kCommandBar));

    QLabel* lowLabel = AddLabel(this, names::kLowLabel, QStringLiteral("低点"), {8, 20, 28, 13});
    lowLabel->setFont(FixedTextFont(QStringLiteral("宋体"), 13));
    lowField_ = AddPriceField(this, names::kLowField, QRect(40, 16, 50, 21));
    QLabel* highLabel =
        AddLabel(this, names::kHighLabel, QStringLiteral("高点"), QRect(104, 20, 28, 13));
    highField_ = AddPriceField(this, names::kHighField, QRect(136, 16, 50, 21));
    QLabel* offsetLabel =
        AddLabel(this, names::kOffsetLabel, QStringLiteral("附加点"), QRect(197, 20, 44, 13));
    offsetField_ = AddPriceField(this, names::kOffsetField, QRect(240, 16, 50, 21));
    // A screen reader names each field by its label.
    lowLabel->setBuddy(lowField_);
    highLabel->setBuddy(highField_);
    offsetLabel->setBuddy(offsetField_);
    lowField_->SetKeyPressHandler([this](QChar key) { return MoveToHighFieldOnEnter(key); });

    QToolButton* clearButton =
        MakeActionButton(actions.clear, this, names::kClearButton, {296, 14, 50, 25});
    settingsButton_ =
        MakeActionButton(actions.settings, this, names::kSettingsButton, {352, 14, 50, 25});
    calculateButton_ = new MenuButton(this);
    calculateButton_->setObjectName(QLatin1String(names::kCalculateButton));
    calculateButton_->setText(QStringLiteral("计算"));
    calculateButton_->setGeometry(408, 14, 57, 25);
    modeMenu_ = new QMenu(calculateButton_);
    modeMenu_->setObjectName(QLatin1String(names::kModeMenu));
    calculateButton_->AttachMenu(modeMenu_);
    QToolButton* calculatorButton =
        MakeActionButton(actions.calculator, this, names::kCalculatorButton, {480, 14, 65, 25});
    QToolButton* aboutButton =
        MakeActionButton(actions.about, this, names::kAboutButton, {552, 14, 50, 25});
    helpButton_ = MakeActionButton(actions.help, this, names::kHelpButton, {616, 14, 50, 25});

    QWidget* const order[] = {calculateButton_, lowField_,   highField_,
                              offsetField_,     clearButton, calculatorButton,
                              settingsButton_,  aboutButton, helpButton_};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

std::optional<QChar> CommandBar::MoveToHighFieldOnEnter(QChar key) {
    if (key == kEnterCharacter) {
        highField_->setFocus(Qt::TabFocusReason);
        return KeyPressEdit::kDropKey;
    }
    return key;
}

}  // namespace kestova
