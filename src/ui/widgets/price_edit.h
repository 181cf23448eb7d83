// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "key_press_edit.h"

namespace kestova {

// A price field. It holds text only: its value is read from the text each time, by a rule
// that never fails (anything that is not a number reads as 0), and a value is written as text
// with two decimals. Typing admits digits, the decimal separator (once), "+", "-", "(", ")",
// "E", "e" and editing keys; anything else is refused with a beep. A paste (the keyboard's,
// the context menu's, the middle button's, a drop) is taken only when the pasted text is a
// number (thousands grouping allowed); otherwise it is refused with the same beep. Entering
// the field by the keyboard or the mouse empties it; leaving it shows its value with two
// decimals, from its start when the number is wider than the field, whole in the tooltip; a
// field left with nothing typed shows what it held before.
class PriceEdit : public KeyPressEdit {
    Q_OBJECT

public:
    explicit PriceEdit(QWidget* parent = nullptr);

    // The field's value; an empty field is first reset to the display form of 0.
    long double Value();
    // Shows `value` with two decimals, unless the text already reads as that value.
    void SetValue(long double value);
    // Shows a price that came from a file with the decimals the file writes its prices with
    // (`decimals`; 0: the price's own, two to four). Until the text changes, the field's value
    // is that price itself, not what its text reads as.
    void SetExactValue(double value, int decimals = 0);

    // The sound of a refused key; tests count it.
    void SetBeeper(std::function<void()> beeper) { beep_ = std::move(beeper); }

protected:
    void TypeCharacter(QKeyEvent* event, QChar typed, QChar key) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Leaving the field: its value is shown with two decimals.
    void Leave();
    QString Separator() const;
    // The reading rule on the current text, an empty text included (it reads as 0).
    long double ReadText() const;
    // The display rule: the value with two decimals (or `decimals`).
    void ShowValue(long double value, int decimals = 2);
    // The text shown whole where a smaller size lets it fit, else from its start.
    void FitShown();
    // Inserts `text` where typing would, when it is a number; else beeps.
    void Paste(const QString& text);

    std::function<void()> beep_;
    // The price SetExactValue showed, and the text it showed it as.
    double exactValue_ = 0;
    QString exactText_;
    // The field's text before it was entered, given back when it is left empty.
    QString textBefore_;
    QString exactTextBefore_;
    // The user is in the field: entered and not yet left (a switch to another window or a
    // menu does not leave it).
    bool editing_ = false;
};

}  // namespace kestova
