// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "numbers/axis_step.h"
#include "numbers/number_format.h"
#include "picture/colors.h"

namespace kestova {
namespace {

constexpr double kLabelGap = 3;             // between an axis label and its tick
constexpr double kMarkGap = 1;              // between the lead-in line and the mark
constexpr double kLabelSpacing = 0.05;      // share of a label's size kept free beside it
constexpr size_t kRememberedValues = 4096;  // distinct values whose marks are reused

}  // namespace

QColor BarColor(int index) {
    const Rgb c = LevelColor(index);  // the colours the price view and --plot draw levels in
    return QColor(c.r, c.g, c.b);
}

QString Shortened(const QString& text, double width, const TextMetrics& font) {
    if (font.width(text) <= width) {
        return text;
    }
    // The longest start that fits with the ellipsis: widths grow with the length.
    const QString ellipsis = QStringLiteral("…");
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (font.width(text.left(mid) + ellipsis) <= width) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return text.left(lo) + ellipsis;
}

int MarkDecimals(const std::vector<ChartBar>& bars, int leastDecimals) {
    std::vector<double> values(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        values[i] = bars[i].value;
    }
    // Levels of a price under 0.001 would all be marked 0 with three decimals.
    return std::max(DecimalsTellingApart(values), leastDecimals);
}

QString MarkText(double value, const NumberSeparators& separators, int decimals) {
    return QString::fromStdString(
        FormatLevelUpTo(value, decimals, separators.decimal, separators.group));
}

ChartLayout LayoutChart(const std::vector<ChartBar>& bars, QSizeF size, const TextMetrics& axisFont,
                        const TextMetrics& markFont, const NumberSeparators& separators,
                        int leastDecimals) {
    ChartLayout layout;
    const size_t n = bars.size();
    const bool rowNumbers = n > 0 && bars.front().label.isEmpty();
    auto rowText = [&](size_t i) { return rowNumbers ? QString::number(i) : bars[i].label; };

    std::vector<QString> rowTexts(n);
    std::vector<double> rowWidths(n);
    double labelWidth = 0;
    for (size_t i = 0; i < n; ++i) {
        rowTexts[i] = rowText(i);
        rowWidths[i] = axisFont.width(rowTexts[i]);
        labelWidth = std::max(labelWidth, rowWidths[i]);
    }
    const double left = labelWidth + kLabelGap + kTickLength;
    const double top = 0.01 * size.height();
    const double right = size.width() - 0.05 * size.width();
    const double bottom =
        size.height() - 0.02 * size.height() - axisFont.height - kLabelGap - kTickLength;
    layout.plot = QRectF(QPointF(left, top), QPointF(std::max(left, right), std::max(top, bottom)));
    const QRectF& plot = layout.plot;
    if (n == 0) {
        return layout;
    }

    // Value scale: the smallest value on the vertical axis, the largest short of the right edge
    // by the widest mark and its lead-in line; all equal values end in the middle.
    double minValue = bars.front().value;
    double maxValue = bars.front().value;
    double widestMark = 0;
    std::vector<QString> marks(n);
    std::vector<double> markWidths(n);
    // A long list repeats few values (and all are 0 before the first calculation): each
    // distinct value is formatted and measured once, up to a bound on what is remembered.
    std::unordered_map<double, size_t> formatted;
    const int decimals = MarkDecimals(bars, leastDecimals);
    for (size_t i = 0; i < n; ++i) {
        const double value = bars[i].value;
        minValue = std::min(minValue, value);
        maxValue = std::max(maxValue, value);
        if (const auto same = formatted.find(value); same != formatted.end()) {
            marks[i] = marks[same->second];
            markWidths[i] = markWidths[same->second];
        } else {
            marks[i] = MarkText(value, separators, decimals);
            markWidths[i] = markFont.width(marks[i]);
            if (formatted.size() < kRememberedValues) {
                formatted.emplace(value, i);
            }
        }
        widestMark = std::max(widestMark, markWidths[i]);
    }
    // A mark may take at most a third of the plot (1e300 has 400 characters): longer ones are
    // shortened, and the bars keep the rest.
    const double markRoom = std::max(1.0, plot.width() / 3);
    std::vector<QString> fullMarks(n);
    if (widestMark > markRoom) {
        widestMark = 0;
        for (size_t i = 0; i < n; ++i) {
            if (markWidths[i] > markRoom) {
                fullMarks[i] = marks[i];
                marks[i] = Shortened(marks[i], markRoom, markFont);
                markWidths[i] = markFont.width(marks[i]);
            }
            widestMark = std::max(widestMark, markWidths[i]);
        }
    }
    const bool flat = !(maxValue > minValue);
    const double usable = std::max(1.0, plot.width() - widestMark - kLeadLength - kMarkGap);
    // Extended precision: the range of two finite doubles may itself be beyond a double.
    const long double scale =
        flat ? 0
             : usable / (static_cast<long double>(maxValue) - static_cast<long double>(minValue));
    auto xOf = [&](double v) {
        return flat ? plot.center().x()
                    : plot.left() +
                          static_cast<double>((static_cast<long double>(v) - minValue) * scale);
    };

    // Rows, top to bottom, each bar half as thick as its row.
    const double rowHeight = plot.height() / static_cast<double>(n);
    const double barHeight = rowHeight / 2;
    layout.bars.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        BarShape bar;
        bar.color = BarColor(static_cast<int>(i));
        bar.centerY = plot.top() + (static_cast<double>(i) + 0.5) * rowHeight;
        bar.outlined = barHeight / 2 >= kThinnestOutlinedShaft;
        bar.hairline = barHeight < 1;
        bar.endX = xOf(bars[i].value);
        const double x0 = plot.left();
        const double x1 = bar.endX;
        const double cy = bar.centerY;
        const double length = x1 - x0;
        const double headLength = barHeight / 2;
        if (length > 0 && !bar.hairline) {
            if (length > headLength) {
                const double neck = x1 - headLength;
                const double shaft = barHeight / 4;
                bar.arrow << QPointF(x0, cy - shaft) << QPointF(neck, cy - shaft)
                          << QPointF(neck, cy - barHeight / 2) << QPointF(x1, cy)
                          << QPointF(neck, cy + barHeight / 2) << QPointF(neck, cy + shaft)
                          << QPointF(x0, cy + shaft);
            } else {
                bar.arrow << QPointF(x0, cy - barHeight / 2) << QPointF(x1, cy)
                          << QPointF(x0, cy + barHeight / 2);
            }
        }
        bar.lead = QLineF(x1, cy, x1 + kLeadLength, cy);
        bar.markText = std::move(marks[i]);
        bar.markFull = std::move(fullMarks[i]);
        bar.markRect = QRectF(x1 + kLeadLength + kMarkGap, cy - markFont.height / 2, markWidths[i],
                              markFont.height);
        layout.bars.push_back(std::move(bar));
    }

    // Row labels, right-aligned beside the axis; one that would crowd the last one drawn is
    // left out with its tick and grid line.
    double lastBottom = -1e300;
    const double spacing = kLabelSpacing * axisFont.height;
    for (size_t i = 0; i < n; ++i) {
        const QString& text = rowTexts[i];
        const double width = rowWidths[i];
        const double cy = layout.bars[i].centerY;
        const QRectF rect(plot.left() - kTickLength - kLabelGap - width, cy - axisFont.height / 2,
                          width, axisFont.height);
        if (rect.top() < lastBottom + spacing) {
            continue;
        }
        lastBottom = rect.bottom();
        layout.rowLabels.push_back({text, rect, cy});
    }

    // Value labels at round steps, as many as fit side by side.
    const double labelTop = plot.bottom() + kTickLength + kLabelGap;
    // One label alone may take the plot's width; side by side, a quarter each.
    const double labelRoom = std::max(1.0, flat ? plot.width() : plot.width() / 4);
    int axisDecimals = decimals;  // and a step's own, once it is known
    auto valueLabel = [&](double v, double x) {
        const QString text = Shortened(MarkText(v, separators, axisDecimals), labelRoom, axisFont);
        const double width = axisFont.width(text);
        layout.valueLabels.push_back(
            {text, QRectF(x - width / 2, labelTop, width, axisFont.height), x});
    };
    if (flat) {
        valueLabel(minValue, plot.center().x());
        return layout;
    }
    const long double axisMax = minValue + plot.width() / scale;
    // The labels' room, and with it the step, follows the decimals the step needs: a step of
    // 0.0005 is written with four whatever the levels need, and takes wider labels.
    long double step = 0;
    for (int pass = 0; pass < 3; ++pass) {
        // Measured with every decimal written: a tick between the ends may need them all.
        const auto widest = [&](double v) {
            return axisFont.width(QString::fromStdString(FormatLevel(v, axisDecimals)));
        };
        const double slot =
            std::min(
                labelRoom,
                std::max(widest(minValue),
                         widest(static_cast<double>(std::min<long double>(axisMax, DBL_MAX))))) *
            (1 + 2 * kLabelSpacing);
        const double fit = std::max(1.0, std::floor(plot.width() / std::max(slot, 1.0)));
        step = AxisStep((axisMax - minValue) / fit,
                        std::fmax(std::fabs(minValue), std::fabs(axisMax)));
        if (!std::isfinite(step) || step <= 0) {
            return layout;
        }
        // In long double: a step beyond the doubles (a range near DBL_MAX) has a logarithm too.
        const int needed =
            static_cast<int>(std::clamp(std::ceil(-std::log10(step) - 1e-9L), 3.0L,
                                        static_cast<long double>(kMostLevelDecimals)));
        if (needed <= axisDecimals) {
            break;
        }
        axisDecimals = needed;
    }
    const long double first = std::ceil(minValue / step - 1e-9L);
    const long double last = std::floor(axisMax / step + 1e-9L);
    for (long double k = first; k <= last && layout.valueLabels.size() < 1000; k += 1) {
        const double v = static_cast<double>(k * step);
        if (std::isfinite(v)) {
            valueLabel(v, xOf(v));
        }
    }
    return layout;
}

}  // namespace kestova
