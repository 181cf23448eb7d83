// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "history/kept_bars.h"
#include "ratios/ratio_list.h"
#include "swings/retracements.h"

class QDoubleSpinBox;
class QLabel;
class QTableWidget;

namespace kestova {

class DepthHistogram;

// 统计: how price met each level of the list in the past retracements of the history shown,
// by the zigzag of the percent chosen: a histogram of the depths with the ratios marked on it,
// and per ratio how many retracements reached the level, held at it and broke it, as the
// command line's --stats counts them. It follows the history shown and its period.
class StatsWindow : public QWidget {
    Q_OBJECT

public:
    StatsWindow();

    // The bars (oldest first) and the list the statistics are of; counted again at once.
    void Show(std::vector<PriceBarShown> bars, RatioList ratios);
    void SetPercent(double percent);
    const RetracementTally& Tally() const { return tally_; }
    QTableWidget* Table() const { return table_; }

private:
    void Count();

    std::vector<PriceBarShown> bars_;
    RatioList ratios_;
    RetracementTally tally_{RetracementRule{}};
    QDoubleSpinBox* percent_ = nullptr;
    QLabel* summary_ = nullptr;
    DepthHistogram* histogram_ = nullptr;
    QTableWidget* table_ = nullptr;
};

}  // namespace kestova
