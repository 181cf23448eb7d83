// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <map>
#include <string>
#include <vector>

#include "session/market_summary.h"

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace kestova {

struct SymbolName;

// The symbols of a file of many, to choose one from: typing filters the list by code or name,
// Enter (or a double click) opens the symbol chosen, the first shown where none is.
class SymbolPicker : public QDialog {
    Q_OBJECT

public:
    explicit SymbolPicker(QWidget* parent);

    // Lists `symbols`, the one shown marked, and shows the picker with an empty filter.
    void Offer(const std::vector<SymbolName>& symbols, const std::string& shown);
    // The filter starts with `typed`: a code or a name typed straight onto the chart.
    void Filter(const QString& typed);
    // How many symbols the filter leaves.
    int Shown() const;
    // Each symbol's last price, change and nearest level, beside its code from now on.
    void SetSummaries(std::vector<SymbolSummary> summaries);
    // The row the list shows for a symbol: its code, names and figures.
    QString RowOf(const std::string& symbol) const;

signals:
    void SymbolChosen(const std::string& symbol);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(int row);

    QLineEdit* filter_ = nullptr;
    QListView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* filtered_ = nullptr;
    void FillRows();

    std::vector<std::string> codes_;  // by the model's rows
    std::vector<SymbolName> symbols_;
    std::map<std::string, SymbolSummary> summaries_;
};

}  // namespace kestova
