// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace kestova {

struct ChartBar {
    double value = 0;
    QString label;
};

// How wide a text is and how high a line of it, for one font.
struct TextMetrics {
    std::function<double(const QString&)> width;
    double height = 0;
};

// The separators of the "#,##0.###" format; the user's locale gives them.
struct NumberSeparators {
    std::string decimal = ".";
    std::string group = ",";
};

struct BarShape {
    QPolygonF arrow;  // empty when the bar has no length, or is a hairline
    QColor color;
    bool outlined = true;   // false where the shaft is too thin for its fill to show inside
    bool hairline = false;  // thinner than a pixel: drawn as a line along its centre
    double centerY = 0;
    double endX = 0;   // where the bar ends on the value axis
    QLineF lead;       // from the bar's end to its mark
    QString markText;  // shortened with "…" where the whole would not fit
    QString markFull;  // the whole mark where markText is shortened, for its tooltip
    QRectF markRect;
};

struct AxisLabel {
    QString text;  // shortened with "…" where the whole would crowd the axis
    QRectF rect;
    double at = 0;  // y of a row label's tick and grid line, x of a value label's
};

// Every rectangle, line and text position of the chart. Painting, tests and benchmarks use it.
struct ChartLayout {
    QRectF plot;
    std::vector<BarShape> bars;
    std::vector<AxisLabel> rowLabels;    // left out when they would crowd the one above
    std::vector<AxisLabel> valueLabels;  // at round steps, or the one common value
};

inline constexpr double kTickLength = 6;
inline constexpr double kLeadLength = 5;
// The thinnest shaft drawn with its outline: a pixel of fill between two of outline.
inline constexpr double kThinnestOutlinedShaft = 3;

// `text`, or as much of its start as fits in `width` followed by "…".
QString Shortened(const QString& text, double width, const TextMetrics& font);

// Bar i's colour: sixteen fixed colours, the seventeenth bar starting again at red.
QColor BarColor(int index);

// The decimals the marks of `bars` are written with: "#,##0.###", more where three do not tell
// the levels apart, at least `leastDecimals`.
int MarkDecimals(const std::vector<ChartBar>& bars, int leastDecimals);
// A bar's mark: its value with at most `decimals` decimals.
QString MarkText(double value, const NumberSeparators& separators, int decimals);

// Marks are written "#,##0.###", with more decimals where three do not tell the levels apart
// and at least `leastDecimals` where given (a file's prices have more than three).
ChartLayout LayoutChart(const std::vector<ChartBar>& bars, QSizeF size, const TextMetrics& axisFont,
                        const TextMetrics& markFont, const NumberSeparators& separators,
                        int leastDecimals = 0);

}  // namespace kestova
