// SPDX-License-Identifier: GPL-3.0-or-later
#include "price_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "numbers/number_format.h"
#include "numbers/number_reading.h"

namespace kestova {
namespace {

// Focus that moves because the whole window was deactivated or a menu popped up is not the
// user leaving the field: the text stays as it is.
bool IsWindowOrPopupChange(Qt::FocusReason reason) {
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

PriceEdit::PriceEdit(QWidget* parent) : KeyPressEdit(parent), beep_([] { QApplication::beep(); }) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ShowValue(0);
}

QString PriceEdit::Separator() const {
    return QLocale().decimalPoint();
}

long double PriceEdit::ReadText() const {
    return ReadPriceText(text().toStdString(), Separator().toStdString());
}

void PriceEdit::ShowValue(long double value, int decimals) {
    const QString shown =
        QString::fromStdString(FormatPrice(value, Separator().toStdString(), decimals));
    setText(shown);
    FitShown();
}

void PriceEdit::FitShown() {
    // A number wider than the field is drawn smaller, down to seven tenths of the size; wider
    // still, it shows its start, not its end, and whole in the tooltip.
    const QFont base = parentWidget() ? parentWidget()->font() : QApplication::font();
    const auto fitsIn = [&](const QFont& font) {
        return QFontMetrics(font).horizontalAdvance(text()) + 6 <= contentsRect().width();
    };
    QFont font = base;
    for (double step = 1; !fitsIn(font) && step <= 3; ++step) {
        const double part = 1 - 0.1 * step;
        if (base.pixelSize() > 0) {
            font.setPixelSize(static_cast<int>(base.pixelSize() * part));
        } else {
            font.setPointSizeF(base.pointSizeF() * part);
        }
    }
    const bool fits = fitsIn(font);
    setFont(fits ? font : base);
    setAlignment((fits ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    setCursorPosition(0);
    setToolTip(fits ? QString() : text());
}

void PriceEdit::Paste(const QString& text) {
    const std::string plain = text.toStdString();
    if (isReadOnly() || text.isEmpty() ||
        !IsPastableNumber(plain, Separator().toStdString(),
                          QLocale().groupSeparator().toStdString())) {
        beep_();
        return;
    }
    insert(text.trimmed());
}

void PriceEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect(this);
            connect(action, &QAction::triggered, this,
                    [this] { Paste(QApplication::clipboard()->text()); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void PriceEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        Paste(QApplication::clipboard()->text(QClipboard::Selection));
        event->accept();
        return;
    }
    KeyPressEdit::mouseReleaseEvent(event);
}

// A dragged file is a price history, for the window; dragged text is a paste.
void PriceEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    KeyPressEdit::dragEnterEvent(event);
}

void PriceEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    KeyPressEdit::dragMoveEvent(event);
}

void PriceEdit::dropEvent(QDropEvent* event) {
    if (event->mimeData()->hasText() && !event->mimeData()->hasUrls()) {
        setFocus(Qt::MouseFocusReason);
        Paste(event->mimeData()->text());
        event->acceptProposedAction();
        return;
    }
    event->ignore();  // a file is the window's: a price history
}

long double PriceEdit::Value() {
    if (text().isEmpty()) {
        ShowValue(0);
        return 0;
    }
    if (!exactText_.isEmpty() && text() == exactText_) {
        return exactValue_;
    }
    return ReadText();
}

void PriceEdit::SetExactValue(double value, int decimals) {
    ShowValue(value, decimals > 0 ? decimals : DecimalsOf(value, 2, 4));
    exactValue_ = value;
    exactText_ = text();
}

void PriceEdit::SetValue(long double value) {
    if (Value() != value) {
        ShowValue(value);
    }
}

void PriceEdit::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Paste) {
        Paste(QApplication::clipboard()->text());
        event->accept();
        return;
    }
    // The keypad's decimal key types the locale's separator, whatever the keyboard layout says.
    if ((event->modifiers() & Qt::KeypadModifier) &&
        (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        QKeyEvent separator(event->type(), event->key(), event->modifiers(), Separator(),
                            event->isAutoRepeat(), static_cast<ushort>(event->count()));
        KeyPressEdit::keyPressEvent(&separator);
        event->setAccepted(separator.isAccepted());
        return;
    }
    KeyPressEdit::keyPressEvent(event);
}

void PriceEdit::TypeCharacter(QKeyEvent* event, QChar typed, QChar key) {
    const QString separator = Separator();
    const char16_t c = key.unicode();
    bool admitted = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'(' || c == u')' ||
                    c == u'E' || c == u'e' || QString(key) == separator || (c < 32 && c != 13);
    if (admitted && QString(key) == separator && text().contains(separator)) {
        admitted = hasSelectedText() && selectedText().contains(separator);
    }
    if (!admitted) {
        event->accept();
        beep_();
        return;
    }
    KeyPressEdit::TypeCharacter(event, typed, key);
}

void PriceEdit::focusInEvent(QFocusEvent* event) {
    KeyPressEdit::focusInEvent(event);
    // A return to the window or from a menu with the focus still in the field keeps what was
    // typed. Anything else enters the field, a click into a window that was not active too:
    // the focus then arrives with the window's activation.
    if (!editing_ || !IsWindowOrPopupChange(event->reason())) {
        // What the field held comes back if it is left with nothing typed.
        textBefore_ = text();
        exactTextBefore_ = std::exchange(exactText_, QString());  // typed text reads by the rule
        clear();
        FitShown();  // typing starts at the field's own size
    }
    editing_ = true;
}

void PriceEdit::focusOutEvent(QFocusEvent* event) {
    if (!IsWindowOrPopupChange(event->reason())) {
        Leave();
    }
    KeyPressEdit::focusOutEvent(event);
}

bool PriceEdit::event(QEvent* event) {
    // The user may come back to the window by clicking into another control: this field was
    // then left while the window was inactive, and is only told now.
    if (event->type() == QEvent::WindowActivate && editing_ && window()->focusWidget() != this) {
        Leave();
    }
    return KeyPressEdit::event(event);
}

void PriceEdit::Leave() {
    editing_ = false;
    if (text().isEmpty() && !textBefore_.isEmpty()) {
        // Passing through the field loses nothing.
        setText(textBefore_);
        FitShown();
        exactText_ = exactTextBefore_;
        return;
    }
    ShowValue(ReadText());
}

}  // namespace kestova
