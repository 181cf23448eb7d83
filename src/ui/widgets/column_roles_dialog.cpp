// SPDX-License-Identifier: GPL-3.0-or-later
#include "column_roles_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "base/error.h"
#include "object_names.h"
#include "texts.h"

namespace kestova {
namespace {

// The roles in the order they are offered, as --columns names them.
constexpr std::array<const char*, 8> kRoles{"date", "time",  "open",   "high",
                                            "low",  "close", "volume", "-"};

// The encodings offered besides the one the text shows: those the reader tells apart.
constexpr std::array<const char*, 12> kEncodings{
    "UTF-8",        "GB18030",      "BIG5",         "SHIFT_JIS", "EUC-KR",   "WINDOWS-1252",
    "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1254", "KOI8-R",    "UTF-16LE", "UTF-16BE"};

size_t Count(const std::vector<std::string>& roles, const char* role) {
    return static_cast<size_t>(std::count(roles.begin(), roles.end(), role));
}

}  // namespace

ColumnRolesDialog::ColumnRolesDialog(const QString& file, FilePreview preview,
                                     const std::vector<std::string>& suggested,
                                     PreviewReader reread, QWidget* parent)
    : QDialog(parent), preview_(std::move(preview)), reread_(std::move(reread)) {
    setObjectName(QLatin1String(names::kColumnRolesDialog));
    setWindowTitle(texts::ColumnRolesTitle());
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(texts::ColumnRolesIntro(file), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* encodingRow = new QHBoxLayout;
    auto* encodingLabel = new QLabel(texts::ColumnEncodingLabel(), this);
    encodingBox_ = new QComboBox(this);
    encodingBox_->setObjectName(QLatin1String(names::kColumnEncoding));
    encodingBox_->addItem(texts::EncodingShown(QString::fromStdString(preview_.encoding)));
    for (const char* name : kEncodings) {
        encodingBox_->addItem(QLatin1String(name), QLatin1String(name));
    }
    encodingLabel->setBuddy(encodingBox_);
    encodingRow->addWidget(encodingLabel);
    encodingRow->addWidget(encodingBox_, 1);
    layout->addLayout(encodingRow);
    connect(encodingBox_, &QComboBox::activated, this, [this](int index) {
        const QString name = encodingBox_->itemData(index).toString();
        SetEncoding(name.isEmpty() ? std::nullopt : std::optional(name.toStdString()));
    });

    table_ = new QTableWidget(this);
    table_->setObjectName(QLatin1String(names::kColumnPreview));
    table_->setAccessibleName(texts::ColumnRolesTitle());
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table_, 1);

    problem_ = new QLabel(this);
    problem_->setObjectName(QLatin1String(names::kColumnProblem));
    problem_->setWordWrap(true);
    layout->addWidget(problem_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    read_ = buttons->addButton(texts::ReadWithColumns(), QDialogButtonBox::AcceptRole);
    read_->setObjectName(QLatin1String(names::kColumnRead));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    roles_ = suggested;
    if (roles_.empty()) {
        // The common order, as the reader takes a file without a header.
        roles_ = {"date", "open", "high", "low", "close", "volume"};
    }
    roles_.resize(std::max(roles_.size(), preview_.columns), "-");
    ShowPreview();
    resize(720, 420);
}

void ColumnRolesDialog::ShowPreview() {
    const size_t columns = std::max<size_t>(preview_.columns, 1);
    roles_.resize(std::max(roles_.size(), columns), "-");
    table_->clear();
    table_->setColumnCount(static_cast<int>(columns));
    table_->setRowCount(static_cast<int>(preview_.rows.size()));
    QStringList headers;
    for (size_t k = 0; k < columns; ++k) {
        headers << texts::ColumnNumber(static_cast<int>(k) + 1);
    }
    table_->setHorizontalHeaderLabels(headers);
    for (size_t r = 0; r < preview_.rows.size(); ++r) {
        for (size_t k = 0; k < preview_.rows[r].size(); ++k) {
            table_->setItem(static_cast<int>(r), static_cast<int>(k),
                            new QTableWidgetItem(QString::fromStdString(preview_.rows[r][k])));
        }
    }
    // A role for each column, in a row of its own above the cells.
    table_->insertRow(0);
    for (size_t k = 0; k < columns; ++k) {
        auto* box = new QComboBox(table_);
        box->setObjectName(QLatin1String(names::kColumnRole) + QString::number(k));
        box->setAccessibleName(texts::ColumnNumber(static_cast<int>(k) + 1));
        for (const char* role : kRoles) {
            box->addItem(texts::ColumnRoleName(role), QLatin1String(role));
        }
        box->setCurrentIndex(std::max(0, box->findData(QString::fromStdString(roles_[k]))));
        connect(box, &QComboBox::activated, this, [this, k, box](int index) {
            roles_[k] = box->itemData(index).toString().toStdString();
            Check();
        });
        table_->setCellWidget(0, static_cast<int>(k), box);
    }
    table_->resizeColumnsToContents();
    Check();
}

void ColumnRolesDialog::SetRole(size_t column, const std::string& role) {
    if (column >= roles_.size()) {
        return;
    }
    roles_[column] = role;
    if (auto* box = qobject_cast<QComboBox*>(table_->cellWidget(0, static_cast<int>(column)))) {
        box->setCurrentIndex(std::max(0, box->findData(QString::fromStdString(role))));
    }
    Check();
}

void ColumnRolesDialog::SetEncoding(const std::optional<std::string>& encoding) {
    try {
        preview_ = reread_(encoding);
        encoding_ = encoding;
        problem_->clear();
        ShowPreview();
    } catch (const Error&) {
        // The lines are not in that encoding: the choice goes back to the one they were read in.
        const int index =
            encoding_ ? encodingBox_->findData(QString::fromStdString(*encoding_)) : 0;
        encodingBox_->setCurrentIndex(std::max(0, index));
        problem_->setText(texts::NotInEncoding(QString::fromStdString(encoding.value_or(""))));
        read_->setEnabled(false);
    }
}

QString ColumnRolesDialog::Problem() const {
    const std::vector<std::string>& r = roles_;
    if (Count(r, "date") != 1) {
        return texts::ColumnRoleProblem("date", Count(r, "date"));
    }
    if (Count(r, "close") != 1) {
        return texts::ColumnRoleProblem("close", Count(r, "close"));
    }
    for (const char* role : {"time", "open", "high", "low", "volume"}) {
        if (Count(r, role) > 1) {
            return texts::ColumnRoleProblem(role, Count(r, role));
        }
    }
    if (Count(r, "high") != Count(r, "low")) {
        return texts::HighWithoutLow();
    }
    return {};
}

void ColumnRolesDialog::Check() {
    const QString problem = Problem();
    problem_->setText(problem);
    read_->setEnabled(problem.isEmpty());
}

ReadingChoices ColumnRolesDialog::Choices() const {
    std::vector<std::string> roles(
        roles_.begin(),
        roles_.begin() +
            static_cast<long>(std::min(roles_.size(), std::max<size_t>(preview_.columns, 1))));
    while (!roles.empty() && roles.back() == "-") {
        roles.pop_back();
    }
    return {DayOrder::Unknown, encoding_, std::move(roles)};
}

}  // namespace kestova
