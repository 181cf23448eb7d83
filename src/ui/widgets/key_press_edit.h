// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

#include <functional>
#include <optional>

namespace kestova {

// True when no modifier but the keypad's is held: Enter, Esc and the menu keys act only then.
bool IsPlainKey(const QKeyEvent* event);

// The character the Enter key types.
inline constexpr char16_t kEnterCharacter = u'\r';

// A single-line edit whose typed characters first pass through a handler. The handler returns
// the character to type (the one typed, or another), or kDropKey to drop it without a sound.
// Keys that type nothing (arrows, Home, Delete) and pasted text are not seen by the handler.
class KeyPressEdit : public QLineEdit {
    Q_OBJECT

public:
    using KeyPressHandler = std::function<std::optional<QChar>(QChar key)>;
    static constexpr std::nullopt_t kDropKey = std::nullopt;

    explicit KeyPressEdit(QWidget* parent = nullptr);
    void SetKeyPressHandler(KeyPressHandler handler) { onKeyPress_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Called for a character the handler let through: `typed` as the key typed it, `key` as
    // the handler left it. The default lets the edit handle the key, or inserts a changed one.
    virtual void TypeCharacter(QKeyEvent* event, QChar typed, QChar key);

    // The character a key press types: Ctrl with a letter gives its control character (Ctrl+C
    // is 3, Ctrl+V 22), whatever the platform put in the event's text. Null for keys that type
    // nothing; U+FFFD for a key that types more than one UTF-16 unit.
    static QChar TypedCharacter(const QKeyEvent* event);

private:
    KeyPressHandler onKeyPress_;
};

}  // namespace kestova
