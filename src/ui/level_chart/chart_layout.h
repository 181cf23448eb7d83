// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QLineF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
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

// The note over the chart, top right over the plot on a ground of its own.
struct NoteBox {
    QRectF box;
    QString shown;  // elided to the plot's width
};

// Lines of one colour.
struct ColoredLines {
    QColor color;
    std::vector<QLineF> lines;
};

// Every rectangle, line and text position of the chart. Painting, tests and benchmarks use it.
struct ChartLayout {
    QRectF plot;
    std::vector<BarShape> bars;
    std::vector<AxisLabel> rowLabels;    // left out when they would crowd the one above
    std::vector<AxisLabel> valueLabels;  // at round steps, or the one common value
    // The bars thinner than a pixel, as lines along their centres, each only where no later
    // bar of its pixel row reaches (a later one would paint over it): a list of a million
    // ratios paints in a moment.
    std::vector<ColoredLines> hairlines;
    // The lead-in lines, each once: a line on the very pixels of one before it is left out.
    std::vector<QLineF> leads;
    std::optional<NoteBox> note;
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

// The hairlines and lead-in lines of a layout's bars, culled as ChartLayout says.
void CullThinLines(ChartLayout& layout);

// Marks are written "#,##0.###", with more decimals where three do not tell the levels apart
// and at least `leastDecimals` where given (a file's prices have more than three).
ChartLayout LayoutChart(const std::vector<ChartBar>& bars, QSizeF size, const TextMetrics& axisFont,
                        const TextMetrics& markFont, const NumberSeparators& separators,
                        int leastDecimals = 0);

}  // namespace kestova
