/*
 * Passes each key press that carries exactly one character to the handler, then drops it, lets
 * QLineEdit handle it if unchanged, or inserts the replacement.
 */
#include "key_press_edit.h"

#include <QKeyEvent>

namespace kestova {

KeyPressEdit::KeyPressEdit(QWidget* parent) : QLineEdit(parent) {}

void KeyPressEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Backspace and Enter also carry one character, so the handler sees them.
    if (text.size() != 1) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = text.front();
    if (onKeyPress_) {
        onKeyPress_(key);
    }
    if (key.isNull()) {
        event->accept();
        return;
    }
    TypeCharacter(event, key);
}

void KeyPressEdit::TypeCharacter(QKeyEvent* event, QChar key) {
    if (key == event->text().front()) {
        QLineEdit::keyPressEvent(event);
    } else {
        insert(QString(key));
    }
}

}  // namespace kestova
