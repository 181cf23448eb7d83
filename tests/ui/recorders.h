// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alerts_dialog.h"
#include "column_roles_dialog.h"
#include "prompter.h"
#include "shell.h"
#include "test_support.h"

namespace kestova::testing_support {

// Records what would have been shown in a box, so no modal loop ever blocks a test.
class RecordingPrompter : public Prompter {
public:
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void ShowError(const QString& text) override { errors.push_back(text); }
    // Answers the save dialog with `savePath` at once (empty: the user cancels).
    QString AskSavePath(const QString& suggested, const QString& /*filter*/,
                        QString* chosenFilter) override {
        suggestedPaths.push_back(suggested);
        if (chosenFilter) {
            *chosenFilter = saveFilter;
        }
        return savePath;
    }

    // Answers the open dialog with `openPath` at once (empty: the user cancels).
    QString AskOpenPath(const QString& folder, const QString& /*filter*/) override {
        openFolders.push_back(folder);
        return openPath;
    }
    QString AskOpenFolder(const QString& folder) override {
        openFolders.push_back(folder);
        return openFolder;
    }

    // Answers a question with `choice` at once (-1: the user cancels), after doing
    // `whileAsked`, as a user might while the box is open.
    int AskChoice(const QString& question, const QStringList& /*choices*/) override {
        questions.push_back(question);
        if (whileAsked) {
            std::exchange(whileAsked, {})();
        }
        return choice;
    }

    // The column dialog, built as the window would show it; `columnAnswer` plays the user on
    // it (nothing: the user cancels).
    std::optional<ReadingChoices> AskColumnRoles(const QString& file, const FilePreview& preview,
                                                 const std::vector<std::string>& suggested,
                                                 const PreviewReader& reread) override {
        columnFiles.push_back(file);
        ColumnRolesDialog dialog(file, preview, suggested, reread);
        if (!columnAnswer) {
            return std::nullopt;
        }
        return columnAnswer(dialog);
    }

    // The alerts dialog, built as the window would show it; `alertsAnswer` plays the user.
    std::optional<std::vector<LevelAlert>> AskAlerts(
        const std::vector<std::string>& ratios, const QStringList& levels,
        const std::vector<LevelAlert>& current) override {
        AlertsDialog dialog(ratios, levels, current);
        if (!alertsAnswer) {
            return std::nullopt;
        }
        alertsAnswer(dialog);
        return dialog.Alerts();
    }
    std::function<void(AlertsDialog&)> alertsAnswer;

    std::vector<QString> messages;
    std::vector<QString> errors;
    std::vector<QString> columnFiles;
    std::function<std::optional<ReadingChoices>(ColumnRolesDialog&)> columnAnswer;
    std::vector<QString> suggestedPaths;
    std::vector<QString> questions;
    std::vector<QString> openFolders;
    QString openPath;
    QString openFolder;
    QString savePath;
    QString saveFilter;  // the type chosen in the dialog; empty: the first
    int choice = -1;
    std::function<void()> whileAsked;
};

// Records what would have been handed to the desktop.
class RecordingShell : public Shell {
public:
    // The calculator is recorded as the target "calculator".
    struct Request {
        QString target;
        QWidget* parent;
    };
    bool OpenCalculator(QWidget* parent) override {
        requests.push_back({QStringLiteral("calculator"), parent});
        return desktopAnswers;
    }
    bool OpenUrl(const QString& url, QWidget* parent) override {
        requests.push_back({url, parent});
        return desktopAnswers;
    }

    std::vector<Request> requests;
    bool desktopAnswers = true;  // false: as on a desktop without a browser or a calculator
};

// What the application object's last-resort handler reported; no test but the one of the
// handler itself should leave anything here.
extern RecordingPrompter backstop;

// A private folder for data.ini, removed after the test.
class IniFolder {
public:
    std::filesystem::path Path() const { return dir_.Path() / "data.ini"; }
    const std::filesystem::path& Folder() const { return dir_.Path(); }

    void Write(const std::string& content) const { dir_.Write("data.ini", content); }
    std::string Read() const { return ScratchDir::Read(Path()); }
    bool Exists() const { return std::filesystem::exists(Path()); }
    size_t Entries() const { return dir_.Entries(); }

private:
    ScratchDir dir_;
};

}  // namespace kestova::testing_support
