// SPDX-License-Identifier: GPL-3.0-or-later
#include "box_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "alerts_dialog.h"
#include "column_roles_dialog.h"

namespace kestova {

void BoxPrompter::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void BoxPrompter::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

int BoxPrompter::AskChoice(const QString& question, const QStringList& choices) {
    QMessageBox box(QMessageBox::Question, title_, question, QMessageBox::Cancel);
    std::vector<QAbstractButton*> buttons;
    for (const QString& choice : choices) {
        buttons.push_back(box.addButton(choice, QMessageBox::AcceptRole));
    }
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
}

std::optional<ReadingChoices> BoxPrompter::AskColumnRoles(const QString& file,
                                                          const FilePreview& preview,
                                                          const std::vector<std::string>& suggested,
                                                          const PreviewReader& reread) {
    ColumnRolesDialog dialog(file, preview, suggested, reread, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Choices();
}

std::optional<std::vector<LevelAlert>> BoxPrompter::AskAlerts(
    const std::vector<std::string>& ratios, const QStringList& levels,
    const std::vector<LevelAlert>& current) {
    AlertsDialog dialog(ratios, levels, current, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Alerts();
}

QString BoxPrompter::AskSavePath(const QString& suggested, const QString& filter,
                                 QString* chosenFilter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title_, suggested, filter,
                                        chosenFilter);
}

QString BoxPrompter::AskOpenPath(const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title_, folder, filter);
}

QString BoxPrompter::AskOpenFolder(const QString& folder) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title_, folder);
}

}  // namespace kestova
