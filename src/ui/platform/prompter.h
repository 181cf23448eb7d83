// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/file_move.h"
#include "ratios/alerts.h"

// The seam in front of every box and dialog, and the guard that turns a failed handler into
// an error box.
namespace kestova {

// The ways the program speaks to the user and asks for a file. Windows get one from their owner, so
// tests can record what would have been shown instead of opening a modal box.
class Prompter {
public:
    virtual ~Prompter() = default;
    // The box of the program's own checks: the title as caption, no icon, one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // The error box: the title as caption, the stop icon, one OK button. `text` is shown as it
    // comes; callers pass it through ErrorBoxText.
    virtual void ShowError(const QString& text) = 0;
    // The standard dialog for saving a file, opened on `suggested`: the chosen path, or an
    // empty text when the user cancels. `chosenFilter`, where given, takes the type the user
    // chose in the dialog.
    virtual QString AskSavePath(const QString& suggested, const QString& filter,
                                QString* chosenFilter = nullptr) = 0;
    // The standard dialog for opening a file, in `folder`: the chosen path, or an empty text
    // when the user cancels.
    virtual QString AskOpenPath(const QString& folder, const QString& filter) = 0;
    // The standard dialog for choosing a folder, in `folder`: the chosen one, or an empty text
    // when the user cancels.
    virtual QString AskOpenFolder(const QString& folder) = 0;
    // A question with a button for each of `choices` and one to cancel: the index chosen, or
    // -1 when the user cancels.
    virtual int AskChoice(const QString& question, const QStringList& choices) = 0;
    // The dialog in which the user gives each column of the file `file` its role and chooses
    // its encoding, over its first lines `preview` (read again in another encoding by
    // `reread`), from the roles `suggested`: what the user chose, or nothing when cancelled.
    using PreviewReader = std::function<FilePreview(const std::optional<std::string>& encoding)>;
    virtual std::optional<ReadingChoices> AskColumnRoles(const QString& file,
                                                         const FilePreview& preview,
                                                         const std::vector<std::string>& suggested,
                                                         const PreviewReader& reread) = 0;
    // The alerts of the levels `levels` (each ratio of `ratios` with its price): those to keep
    // of `current` and one to add; nothing when cancelled.
    virtual std::optional<std::vector<LevelAlert>> AskAlerts(
        const std::vector<std::string>& ratios, const QStringList& levels,
        const std::vector<LevelAlert>& current) = 0;
};

// The error box's text: one "." is appended when the message's last character sorts after "."
// (a letter, a digit, a Chinese character), none after ".", ")" or a blank.
QString ErrorBoxText(const QString& message);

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

}  // namespace kestova
