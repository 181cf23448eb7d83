// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/file_move.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kestova {

// A file's first lines, as cells, for the user to give each column its role (date, time, open,
// high, low, close, volume, or none) and to choose the encoding they are read in, where the
// reader could not tell them alone. The roles are checked as the command line's --columns
// takes them: a date and a close, the high and the low together, each role once.
class ColumnRolesDialog : public QDialog {
    Q_OBJECT

public:
    // The file's lines in another encoding; throws Error where they are not in it.
    using PreviewReader = std::function<FilePreview(const std::optional<std::string>& encoding)>;
    // `suggested`: roles by position the reader would take, where it has a guess.
    ColumnRolesDialog(const QString& file, FilePreview preview,
                      const std::vector<std::string>& suggested, PreviewReader reread,
                      QWidget* parent = nullptr);

    // The roles chosen by position (trailing columns passed over left out) and the encoding
    // chosen (nothing: the one the text shows).
    ReadingChoices Choices() const;
    // What is wrong with the roles chosen, in words; empty where they can be read.
    QString Problem() const;
    // Gives the column `column` the role `role` ("date", ... "-").
    void SetRole(size_t column, const std::string& role);
    // Reads the lines again in `encoding` (nothing: the one the text shows).
    void SetEncoding(const std::optional<std::string>& encoding);

private:
    void ShowPreview();
    void Check();

    FilePreview preview_;
    PreviewReader reread_;
    std::vector<std::string> roles_;
    std::optional<std::string> encoding_;
    QComboBox* encodingBox_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* problem_ = nullptr;
    QPushButton* read_ = nullptr;
};

}  // namespace kestova
