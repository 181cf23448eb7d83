#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

#include <exception>
#include <utility>

namespace kestova {

// The title of every message box: the executable's file name without its folder, cut before
// its first ".", every character after the first in lower case ("ABC.DEF" runs as "Abc").
QString ApplicationTitle(const QString& argv0);

// The error box's text: one "." is appended when the message's last character sorts after "."
// (a letter, a digit, a Chinese character), none after ".", ")" or a blank.
QString ErrorBoxText(const QString& message);

// The two ways the program speaks to the user. The window gets one from its owner, so tests
// can record what would have been shown instead of opening a modal box.
class Prompter {
public:
    virtual ~Prompter() = default;
    // The box of the program's own checks: the title as caption, no icon, one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The error box: the title as caption, the stop icon, one OK button. `text` is shown as it
    // comes; callers pass it through ErrorBoxText.
    virtual void ShowError(const QString& text) = 0;
};

// The real boxes.
class BoxPrompter : public Prompter {
public:
    explicit BoxPrompter(QString title) : title_(std::move(title)) {}
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;

private:
    QString title_;
};

// Reports a failure the way every handler's failure is reported.
void HandleException(Prompter& prompter, const std::exception& e);

// Runs a handler: whatever it throws ends it and goes to the error box, and the program
// carries on. Nothing the handler changed before is undone.
template <typename F>
void Guarded(Prompter& prompter, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        HandleException(prompter, e);
    }
}

// The application object. Its notify() is a backstop: an exception that escaped an event
// handler is reported instead of ending the program inside Qt.
class KestovaApplication : public QApplication {
public:
    KestovaApplication(int& argc, char** argv, Prompter& prompter);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompter& prompter_;
};

// Maps the faces the windows ask for onto fonts a Debian desktop has.
void InstallFontSubstitutions();

// A font of the face the layout names ("宋体", "黑体", "MS Sans Serif", "Arial") at a size in
// pixels, made on the installed face it maps to, so that Qt need not search for it each time.
QFont UiFont(const QString& face, int pixels, bool bold = false);

}  // namespace kestova
