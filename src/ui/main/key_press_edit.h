#pragma once

#include <QLineEdit>

#include <functional>

namespace kestova {

// A single-line edit whose typed characters first pass through a handler that may change the
// character or set it to 0, which drops it without a sound. Keys that type nothing (arrows,
// Home, Delete) and pasted text are not seen by the handler.
class KeyPressEdit : public QLineEdit {
    Q_OBJECT

public:
    using KeyPressHandler = std::function<void(QChar& key)>;

    explicit KeyPressEdit(QWidget* parent = nullptr);
    void SetKeyPressHandler(KeyPressHandler handler) { onKeyPress_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Called for a typed character the handler let through; the default types it.
    virtual void TypeCharacter(QKeyEvent* event, QChar key);

private:
    KeyPressHandler onKeyPress_;
};

}  // namespace kestova
