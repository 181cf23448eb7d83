// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "ratios/alerts.h"

class QComboBox;
class QDoubleSpinBox;
class QListWidget;

namespace kestova {

// The alerts of the levels shown: those set, each kept while its box is ticked, and one to
// add on a level (上穿, 下穿, or 接近 within a percent).
class AlertsDialog : public QDialog {
    Q_OBJECT

public:
    // `levels`: each ratio with its price as the view writes it, in the list's order.
    AlertsDialog(const std::vector<std::string>& ratios, const QStringList& levels,
                 const std::vector<LevelAlert>& current, QWidget* parent = nullptr);

    // The alerts kept, and the one chosen to add (where it is not kept already).
    std::vector<LevelAlert> Alerts() const;
    // Chooses the alert to add: the level `ratio`'s, of `kind`, within `percent` for 接近.
    void Choose(const std::string& ratio, AlertKind kind, double percent = 1);
    // Unticks the alert set at `index` among those shown: it is dropped.
    void Drop(int index);

private:
    std::vector<std::string> ratios_;
    std::vector<LevelAlert> current_;
    QListWidget* list_ = nullptr;
    QComboBox* level_ = nullptr;
    QComboBox* kind_ = nullptr;
    QDoubleSpinBox* percent_ = nullptr;
};

}  // namespace kestova
