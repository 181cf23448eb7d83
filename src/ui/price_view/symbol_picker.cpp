// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbol_picker.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

#include "history/file_move.h"
#include "object_names.h"
#include "texts.h"

namespace kestova {

SymbolPicker::SymbolPicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QLatin1String(names::kSymbolPicker));
    setWindowTitle(texts::OtherSymbols());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(texts::SymbolFilterLabel(), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QLatin1String(names::kSymbolFilter));
    filter_->setClearButtonEnabled(true);
    label->setBuddy(filter_);
    list_ = new QListView(this);
    list_->setObjectName(QLatin1String(names::kSymbolList));
    list_->setAccessibleName(texts::OtherSymbols());
    list_->setUniformItemSizes(true);  // a market of thousands lays out at once
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStandardItemModel(this);
    filtered_ = new QSortFilterProxyModel(this);
    filtered_->setSourceModel(model_);
    filtered_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Typing filters by code and names, never by the figures beside them.
    filtered_->setFilterRole(Qt::UserRole);
    list_->setModel(filtered_);
    layout->addWidget(label);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    resize(320, 420);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filtered_->setFilterFixedString(text);
        if (filtered_->rowCount() > 0) {
            list_->setCurrentIndex(filtered_->index(0, 0));
        }
    });
    connect(filter_, &QLineEdit::returnPressed, this, [this] {
        const QModelIndex current = list_->currentIndex();
        Choose(current.isValid() ? current.row() : 0);
    });
    connect(list_, &QListView::activated, this,
            [this](const QModelIndex& index) { Choose(index.row()); });
}

void SymbolPicker::FillRows() {
    model_->clear();
    codes_.clear();
    codes_.reserve(symbols_.size());
    for (const SymbolName& s : symbols_) {
        const auto summary = summaries_.find(s.symbol);
        auto* item = new QStandardItem(
            texts::SymbolRow(s, summary == summaries_.end() ? nullptr : &summary->second));
        item->setData(texts::SymbolRow(s), Qt::UserRole);
        item->setEditable(false);
        model_->appendRow(item);
        codes_.push_back(s.symbol);
    }
}

void SymbolPicker::SetSummaries(std::vector<SymbolSummary> summaries) {
    summaries_.clear();
    for (SymbolSummary& s : summaries) {
        summaries_[s.symbol] = std::move(s);
    }
    // The rows again, the one chosen and the filter kept.
    const QModelIndex current = filtered_->mapToSource(list_->currentIndex());
    FillRows();
    if (current.isValid()) {
        list_->setCurrentIndex(filtered_->mapFromSource(model_->index(current.row(), 0)));
    }
}

QString SymbolPicker::RowOf(const std::string& symbol) const {
    const auto at = std::find(codes_.begin(), codes_.end(), symbol);
    return at == codes_.end() ? QString()
                              : model_->item(static_cast<int>(at - codes_.begin()))->text();
}

void SymbolPicker::Offer(const std::vector<SymbolName>& symbols, const std::string& shown) {
    symbols_ = symbols;
    FillRows();
    int current = 0;
    for (size_t i = 0; i < symbols_.size(); ++i) {
        if (symbols_[i].symbol == shown) {
            current = static_cast<int>(i);
        }
    }
    filter_->clear();
    filtered_->setFilterFixedString(QString());
    list_->setCurrentIndex(filtered_->index(current, 0));
    list_->scrollTo(list_->currentIndex());
    show();
    raise();
    activateWindow();
    filter_->setFocus();
}

void SymbolPicker::Filter(const QString& typed) {
    filter_->setText(typed);
    filter_->setFocus();
    filter_->end(false);
}

int SymbolPicker::Shown() const {
    return filtered_->rowCount();
}

void SymbolPicker::keyPressEvent(QKeyEvent* event) {
    // Up and Down move in the list while the filter keeps the keyboard for typing.
    if (filter_->hasFocus() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int row = list_->currentIndex().row() + (event->key() == Qt::Key_Up ? -1 : 1);
        if (row >= 0 && row < filtered_->rowCount()) {
            list_->setCurrentIndex(filtered_->index(row, 0));
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void SymbolPicker::Choose(int row) {
    const QModelIndex index = filtered_->mapToSource(filtered_->index(row, 0));
    if (!index.isValid() || static_cast<size_t>(index.row()) >= codes_.size()) {
        return;
    }
    const std::string symbol = codes_[static_cast<size_t>(index.row())];
    hide();
    emit SymbolChosen(symbol);
}

}  // namespace kestova
