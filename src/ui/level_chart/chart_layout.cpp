// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "numbers/axis_step.h"
#include "numbers/number_format.h"
#include "palette.h"
#include "picture/colors.h"

namespace kestova {
namespace {

constexpr double kLabelGap = 3;             // between an axis label and its tick
constexpr double kMarkGap = 1;              // between the lead-in line and the mark
constexpr double kLabelSpacing = 0.05;      // share of a label's size kept free beside it
constexpr size_t kRememberedValues = 4096;  // distinct values whose marks are reused

}  // namespace

QColor BarColor(int index) {
    return ToQColor(LevelColor(index));  // the colours the price view and --plot draw levels in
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

namespace {

// The row labels' texts and widths: the bars' labels, or their numbers where they have none.
struct RowTexts {
    std::vector<QString> texts;
    std::vector<double> widths;
    double widest = 0;
};
RowTexts RowTextsOf(const std::vector<ChartBar>& bars, const TextMetrics& axisFont) {
    const size_t n = bars.size();
    const bool rowNumbers = n > 0 && bars.front().label.isEmpty();
    RowTexts rows{std::vector<QString>(n), std::vector<double>(n), 0};
    for (size_t i = 0; i < n; ++i) {
        rows.texts[i] = rowNumbers ? QString::number(i) : bars[i].label;
        rows.widths[i] = axisFont.width(rows.texts[i]);
        rows.widest = std::max(rows.widest, rows.widths[i]);
    }
    return rows;
}

// The bars' marks with their widths, the range of their values and the decimals they take. A
// mark may take at most `room` (1e300 has 400 characters): longer ones are shortened, and
// keep their whole text for the tooltip.
struct Marks {
    std::vector<QString> texts;
    std::vector<QString> full;
    std::vector<double> widths;
    double widest = 0;
    double minValue = 0;
    double maxValue = 0;
    int decimals = 0;
};
Marks MarksOf(const std::vector<ChartBar>& bars, int leastDecimals, const TextMetrics& markFont,
              const NumberSeparators& separators, double room) {
    const size_t n = bars.size();
    Marks marks{
        std::vector<QString>(n), std::vector<QString>(n), std::vector<double>(n),           0,
        bars.front().value,      bars.front().value,      MarkDecimals(bars, leastDecimals)};
    // A long list repeats few values (and all are 0 before the first calculation): each
    // distinct value is formatted and measured once, up to a bound on what is remembered.
    std::unordered_map<double, size_t> formatted;
    for (size_t i = 0; i < n; ++i) {
        const double value = bars[i].value;
        marks.minValue = std::min(marks.minValue, value);
        marks.maxValue = std::max(marks.maxValue, value);
        if (const auto same = formatted.find(value); same != formatted.end()) {
            marks.texts[i] = marks.texts[same->second];
            marks.widths[i] = marks.widths[same->second];
        } else {
            marks.texts[i] = MarkText(value, separators, marks.decimals);
            marks.widths[i] = markFont.width(marks.texts[i]);
            if (formatted.size() < kRememberedValues) {
                formatted.emplace(value, i);
            }
        }
        marks.widest = std::max(marks.widest, marks.widths[i]);
    }
    if (marks.widest > room) {
        marks.widest = 0;
        for (size_t i = 0; i < n; ++i) {
            if (marks.widths[i] > room) {
                marks.full[i] = marks.texts[i];
                marks.texts[i] = Shortened(marks.texts[i], room, markFont);
                marks.widths[i] = markFont.width(marks.texts[i]);
            }
            marks.widest = std::max(marks.widest, marks.widths[i]);
        }
    }
    return marks;
}

// Where a value lies on the horizontal axis: the smallest value on the vertical axis, the
// largest short of the right edge by the widest mark and its lead-in line; all equal values end
// in the middle.
struct ValueScale {
    QRectF plot;
    double minValue = 0;
    bool flat = false;
    long double scale = 0;  // pixels a unit

    double X(double v) const {
        return flat ? plot.center().x()
                    : plot.left() +
                          static_cast<double>((static_cast<long double>(v) - minValue) * scale);
    }
};
ValueScale ScaleOf(const QRectF& plot, const Marks& marks) {
    const bool flat = !(marks.maxValue > marks.minValue);
    const double usable = std::max(1.0, plot.width() - marks.widest - kLeadLength - kMarkGap);
    // Extended precision: the range of two finite doubles may itself be beyond a double.
    const long double scale = flat ? 0
                                   : usable / (static_cast<long double>(marks.maxValue) -
                                               static_cast<long double>(marks.minValue));
    return {plot, marks.minValue, flat, scale};
}

// Bar `i` of `n` in its row, half as thick as the row, pointing to its value.
BarShape BarShapeOf(size_t i, size_t n, double value, const ValueScale& scale) {
    const QRectF& plot = scale.plot;
    const double rowHeight = plot.height() / static_cast<double>(n);
    const double barHeight = rowHeight / 2;
    BarShape bar;
    bar.color = BarColor(static_cast<int>(i));
    bar.centerY = plot.top() + (static_cast<double>(i) + 0.5) * rowHeight;
    bar.outlined = barHeight / 2 >= kThinnestOutlinedShaft;
    bar.hairline = barHeight < 1;
    bar.endX = scale.X(value);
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
    return bar;
}

// Row labels, right-aligned beside the axis; one that would crowd the last one drawn is left
// out with its tick and grid line.
void LayRowLabels(ChartLayout& layout, const RowTexts& rows, const TextMetrics& axisFont) {
    double lastBottom = -1e300;
    const double spacing = kLabelSpacing * axisFont.height;
    for (size_t i = 0; i < rows.texts.size(); ++i) {
        const double width = rows.widths[i];
        const double cy = layout.bars[i].centerY;
        const QRectF rect(layout.plot.left() - kTickLength - kLabelGap - width,
                          cy - axisFont.height / 2, width, axisFont.height);
        if (rect.top() < lastBottom + spacing) {
            continue;
        }
        lastBottom = rect.bottom();
        layout.rowLabels.push_back({rows.texts[i], rect, cy});
    }
}

// Value labels at round steps, as many as fit side by side; the one common value where all are
// equal.
void LayValueLabels(ChartLayout& layout, const ValueScale& scale, int decimals,
                    const TextMetrics& axisFont, const NumberSeparators& separators) {
    const QRectF& plot = layout.plot;
    const double minValue = scale.minValue;
    const double labelTop = plot.bottom() + kTickLength + kLabelGap;
    // One label alone may take the plot's width; side by side, a quarter each.
    const double labelRoom = std::max(1.0, scale.flat ? plot.width() : plot.width() / 4);
    int axisDecimals = decimals;  // and a step's own, once it is known
    auto valueLabel = [&](double v, double x) {
        const QString text = Shortened(MarkText(v, separators, axisDecimals), labelRoom, axisFont);
        const double width = axisFont.width(text);
        layout.valueLabels.push_back(
            {text, QRectF(x - width / 2, labelTop, width, axisFont.height), x});
    };
    if (scale.flat) {
        valueLabel(minValue, plot.center().x());
        return;
    }
    const long double axisMax = minValue + plot.width() / scale.scale;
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
            return;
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
            valueLabel(v, scale.X(v));
        }
    }
}

}  // namespace

ChartLayout LayoutChart(const std::vector<ChartBar>& bars, QSizeF size, const TextMetrics& axisFont,
                        const TextMetrics& markFont, const NumberSeparators& separators,
                        int leastDecimals) {
    ChartLayout layout;
    const size_t n = bars.size();
    const RowTexts rows = RowTextsOf(bars, axisFont);
    const double left = rows.widest + kLabelGap + kTickLength;
    const double top = 0.01 * size.height();
    const double right = size.width() - 0.05 * size.width();
    const double bottom =
        size.height() - 0.02 * size.height() - axisFont.height - kLabelGap - kTickLength;
    layout.plot = QRectF(QPointF(left, top), QPointF(std::max(left, right), std::max(top, bottom)));
    if (n == 0) {
        return layout;
    }
    // A mark may take at most a third of the plot; the bars keep the rest.
    Marks marks =
        MarksOf(bars, leastDecimals, markFont, separators, std::max(1.0, layout.plot.width() / 3));
    const ValueScale scale = ScaleOf(layout.plot, marks);
    layout.bars.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        BarShape bar = BarShapeOf(i, n, bars[i].value, scale);
        bar.markText = std::move(marks.texts[i]);
        bar.markFull = std::move(marks.full[i]);
        bar.markRect = QRectF(bar.endX + kLeadLength + kMarkGap, bar.centerY - markFont.height / 2,
                              marks.widths[i], markFont.height);
        layout.bars.push_back(std::move(bar));
    }
    LayRowLabels(layout, rows, axisFont);
    LayValueLabels(layout, scale, marks.decimals, axisFont, separators);
    return layout;
}

void CullThinLines(ChartLayout& layout) {
    std::unordered_map<QRgb, size_t> byColor;  // index in layout.hairlines
    std::vector<const BarShape*> row;
    auto flushRow = [&] {
        double covered = layout.plot.left();
        for (auto it = row.rbegin(); it != row.rend(); ++it) {
            const BarShape& bar = **it;
            if (bar.endX > covered) {
                const auto [at, added] = byColor.emplace(bar.color.rgb(), layout.hairlines.size());
                if (added) {
                    layout.hairlines.push_back({bar.color, {}});
                }
                layout.hairlines[at->second].lines.emplace_back(covered, bar.centerY, bar.endX,
                                                                bar.centerY);
                covered = bar.endX;
            }
        }
        row.clear();
    };
    for (const BarShape& bar : layout.bars) {
        if (bar.hairline) {
            if (!row.empty() && qRound(row.front()->centerY) != qRound(bar.centerY)) {
                flushRow();
            }
            row.push_back(&bar);
        }
    }
    flushRow();
    std::unordered_set<quint64> drawn;
    for (const BarShape& bar : layout.bars) {
        const QPoint start = bar.lead.p1().toPoint();
        const quint64 key = (quint64(quint32(start.y())) << 32) | quint32(start.x());
        if (drawn.insert(key).second) {
            layout.leads.push_back(bar.lead);
        }
    }
}

}  // namespace kestova
