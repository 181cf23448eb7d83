// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_press_edit.h"

#include <QKeyEvent>

namespace kestova {

bool IsPlainKey(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

KeyPressEdit::KeyPressEdit(QWidget* parent) : QLineEdit(parent) {}

QChar KeyPressEdit::TypedCharacter(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        return QChar(static_cast<char16_t>(event->key() - Qt::Key_A + 1));
    }
    const QString text = event->text();
    if (text.size() > 1) {
        // A character outside the Basic Multilingual Plane (an emoji) arrives as two surrogate
        // halves: it stands for one character, which no filter admits.
        return QChar(QChar::ReplacementCharacter);
    }
    return text.size() == 1 ? text.front() : QChar();
}

void KeyPressEdit::keyPressEvent(QKeyEvent* event) {
    const QChar typed = TypedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const std::optional<QChar> key = onKeyPress_ ? onKeyPress_(typed) : typed;
    if (!key) {
        event->accept();
        return;
    }
    TypeCharacter(event, typed, *key);
}

void KeyPressEdit::TypeCharacter(QKeyEvent* event, QChar typed, QChar key) {
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        insert(QString(key));
    }
}

}  // namespace kestova
