// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats_window.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "history/file_move.h"
#include "numbers/number_format.h"
#include "object_names.h"
#include "texts.h"

namespace kestova {

// The depths in bins of 0.05 from 0 to 2 (deeper ones in the last), the list's ratios as lines.
class DepthHistogram : public QWidget {
public:
    explicit DepthHistogram(QWidget* parent) : QWidget(parent) { setMinimumHeight(160); }
    void Set(const std::vector<double>& depths, const RatioList& ratios) {
        bins_.assign(kBins, 0);
        for (const double d : depths) {
            ++bins_[std::min(kBins - 1, static_cast<size_t>(std::max(0.0, d) / kStep))];
        }
        ratios_ = ratios;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const QRectF plot = QRectF(rect()).adjusted(8, 8, -8, -20);
        const long most = bins_.empty() ? 0 : *std::max_element(bins_.begin(), bins_.end());
        const double slot = plot.width() / static_cast<double>(kBins);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(70, 110, 170));
        for (size_t i = 0; i < bins_.size() && most > 0; ++i) {
            const double h =
                plot.height() * static_cast<double>(bins_[i]) / static_cast<double>(most);
            painter.drawRect(QRectF(plot.left() + slot * static_cast<double>(i) + 1,
                                    plot.bottom() - h, slot - 2, h));
        }
        painter.setPen(QPen(QColor(200, 60, 40), 1, Qt::DashLine));
        for (size_t k = 0; k < ratios_.values.size(); ++k) {
            const double r = ratios_.values[k];
            if (r < 0 || r > kStep * kBins) {
                continue;
            }
            const double x = plot.left() + r / kStep * slot;
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        painter.setPen(Qt::black);
        for (const double tick : {0.0, 0.5, 1.0, 1.5, 2.0}) {
            const double x = plot.left() + tick / kStep * slot;
            painter.drawText(QPointF(x - 8, plot.bottom() + 15),
                             QString::fromStdString(ShortestText(tick)));
        }
    }

private:
    static constexpr size_t kBins = 40;
    static constexpr double kStep = 0.05;
    std::vector<long> bins_;
    RatioList ratios_;
};

StatsWindow::StatsWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QLatin1String(names::kStatsPane));
    setWindowTitle(texts::StatsTitle());
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    percent_ = new QDoubleSpinBox(this);
    percent_->setObjectName(QLatin1String(names::kStatsPercent));
    percent_->setRange(0.5, 50);
    percent_->setDecimals(1);
    percent_->setValue(5);
    percent_->setSuffix(QStringLiteral(" %"));
    form->addRow(texts::StatsPercentLabel(), percent_);
    layout->addLayout(form);
    summary_ = new QLabel(this);
    layout->addWidget(summary_);
    histogram_ = new DepthHistogram(this);
    histogram_->setAccessibleName(texts::StatsHistogram());
    layout->addWidget(histogram_, 1);
    table_ = new QTableWidget(this);
    table_->setObjectName(QLatin1String(names::kStatsTable));
    table_->setAccessibleName(texts::StatsTitle());
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 2);
    connect(percent_, &QDoubleSpinBox::valueChanged, this, [this] { Count(); });
    resize(460, 560);
}

void StatsWindow::Show(std::vector<PriceBarShown> bars, RatioList ratios) {
    bars_ = std::move(bars);
    ratios_ = std::move(ratios);
    Count();
}

void StatsWindow::SetPercent(double percent) {
    percent_->setValue(percent);
    Count();
}

void StatsWindow::Count() {
    tally_ = StatsOfBars(bars_, percent_->value(), RetracementRule{ratios_.values, 0.02, 10});
    const std::optional<std::array<double, 3>> q = tally_.Quartiles();
    summary_->setText(texts::StatsSummary(static_cast<long>(tally_.Pairs()),
                                          q ? std::optional((*q)[1]) : std::nullopt));
    histogram_->Set(tally_.Depths(), ratios_);
    const std::vector<RetracementTally::RatioCounts> counts = tally_.Ratios();
    table_->clear();
    table_->setColumnCount(5);
    table_->setHorizontalHeaderLabels(texts::StatsColumns());
    table_->setRowCount(static_cast<int>(counts.size()));
    for (size_t k = 0; k < counts.size() && k < ratios_.labels.size(); ++k) {
        const RetracementTally::RatioCounts& c = counts[k];
        const QStringList cells{
            QString::fromStdString(ratios_.labels[k]), QString::number(c.reached),
            QString::number(c.held), QString::number(c.broken),
            c.heldShare ? QString::fromStdString(FormatLevelUpTo(*c.heldShare * 100, 1)) + u'%'
                        : QStringLiteral("-")};
        for (int col = 0; col < cells.size(); ++col) {
            table_->setItem(static_cast<int>(k), col, new QTableWidgetItem(cells[col]));
        }
    }
    table_->resizeColumnsToContents();
}

}  // namespace kestova
