// SPDX-License-Identifier: GPL-3.0-or-later
#include "alerts_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "object_names.h"
#include "texts.h"

namespace kestova {

AlertsDialog::AlertsDialog(const std::vector<std::string>& ratios, const QStringList& levels,
                           const std::vector<LevelAlert>& current, QWidget* parent)
    : QDialog(parent), ratios_(ratios), current_(current) {
    setObjectName(QLatin1String(names::kAlertsDialog));
    setWindowTitle(texts::AlertsTitle());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(texts::AlertsSet(), this));
    list_ = new QListWidget(this);
    list_->setAccessibleName(texts::AlertsSet());
    for (const LevelAlert& alert : current_) {
        auto* item = new QListWidgetItem(texts::AlertName(alert), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(list_);
    auto* form = new QFormLayout;
    level_ = new QComboBox(this);
    level_->addItem(texts::NoNewAlert());
    level_->addItems(levels);
    kind_ = new QComboBox(this);
    for (const AlertKind kind : {AlertKind::CrossUp, AlertKind::CrossDown, AlertKind::Near}) {
        kind_->addItem(texts::AlertKindName(kind), static_cast<int>(kind));
    }
    percent_ = new QDoubleSpinBox(this);
    percent_->setRange(0.01, 50);
    percent_->setDecimals(2);
    percent_->setValue(1);
    percent_->setSuffix(QStringLiteral(" %"));
    percent_->setEnabled(false);
    connect(kind_, &QComboBox::currentIndexChanged, this, [this] {
        percent_->setEnabled(kind_->currentData().toInt() == static_cast<int>(AlertKind::Near));
    });
    form->addRow(texts::AlertLevelLabel(), level_);
    form->addRow(texts::AlertKindLabel(), kind_);
    form->addRow(texts::AlertPercentLabel(), percent_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void AlertsDialog::Choose(const std::string& ratio, AlertKind kind, double percent) {
    const auto at = std::find(ratios_.begin(), ratios_.end(), ratio);
    level_->setCurrentIndex(at == ratios_.end() ? 0 : static_cast<int>(at - ratios_.begin()) + 1);
    kind_->setCurrentIndex(kind_->findData(static_cast<int>(kind)));
    percent_->setValue(percent);
}

void AlertsDialog::Drop(int index) {
    if (QListWidgetItem* item = list_->item(index)) {
        item->setCheckState(Qt::Unchecked);
    }
}

std::vector<LevelAlert> AlertsDialog::Alerts() const {
    std::vector<LevelAlert> alerts;
    for (int i = 0; i < list_->count() && static_cast<size_t>(i) < current_.size(); ++i) {
        if (list_->item(i)->checkState() == Qt::Checked) {
            alerts.push_back(current_[static_cast<size_t>(i)]);
        }
    }
    if (level_->currentIndex() > 0 &&
        static_cast<size_t>(level_->currentIndex()) <= ratios_.size()) {
        LevelAlert added{ratios_[static_cast<size_t>(level_->currentIndex()) - 1],
                         static_cast<AlertKind>(kind_->currentData().toInt()), 1};
        if (added.kind == AlertKind::Near) {
            added.percent = percent_->value();
        }
        if (std::find(alerts.begin(), alerts.end(), added) == alerts.end()) {
            alerts.push_back(added);
        }
    }
    return alerts;
}

}  // namespace kestova
