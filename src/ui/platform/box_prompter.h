// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prompter.h"

namespace kestova {

// The real boxes, modal, with the application's title as caption.
class BoxPrompter : public Prompter {
public:
    explicit BoxPrompter(QString title) : title_(std::move(title)) {}
    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;
    QString AskSavePath(const QString& suggested, const QString& filter,
                        QString* chosenFilter) override;
    QString AskOpenPath(const QString& folder, const QString& filter) override;
    QString AskOpenFolder(const QString& folder) override;
    int AskChoice(const QString& question, const QStringList& choices) override;
    std::optional<ReadingChoices> AskColumnRoles(const QString& file, const FilePreview& preview,
                                                 const std::vector<std::string>& suggested,
                                                 const PreviewReader& reread) override;
    std::optional<std::vector<LevelAlert>> AskAlerts(
        const std::vector<std::string>& ratios, const QStringList& levels,
        const std::vector<LevelAlert>& current) override;

private:
    QString title_;
};

}  // namespace kestova
