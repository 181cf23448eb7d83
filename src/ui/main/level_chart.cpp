#include "level_chart.h"

#include <QFontMetricsF>

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <array>
#include <memory>

#include "error.h"
#include "fonts.h"

namespace kestova {
namespace {

const QColor kMarkColor(170, 79, 84);
const QColor kLeadColor(255, 255, 128);
const QColor kGridColor(128, 128, 128);

// Widths of the chart's texts, which are mostly numbers: an ASCII text is measured as the sum
// of its characters' advances, looked up once per character, so a chart of a thousand bars
// does not shape a thousand strings to lay them out. Other texts are measured whole.
TextMetrics MetricsOf(const QFont& font) {
    struct Advances {
        explicit Advances(const QFont& f) : metrics(f) { ascii.fill(-1); }
        QFontMetricsF metrics;
        std::array<double, 128> ascii;
    };
    auto advances = std::make_shared<Advances>(font);
    auto width = [advances](const QString& text) {
        double sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 128) {
                return advances->metrics.horizontalAdvance(text);
            }
            double& advance = advances->ascii[u];
            if (advance < 0) {
                advance = advances->metrics.horizontalAdvance(c);
            }
            sum += advance;
        }
        return sum;
    };
    return {width, advances->metrics.height()};
}

NumberSeparators LocaleSeparators() {
    const QLocale locale;
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

}  // namespace

LevelChart::LevelChart(QWidget* parent) : QWidget(parent) {
    // Labels and marks are numbers and ratio items, all of which these faces hold, so no
    // fallback fonts are looked up for them.
    axisFont_ = UiFont(QStringLiteral("Arial"), 16);
    axisFont_.setStyleStrategy(QFont::NoFontMerging);
    markFont_ = UiFont(QStringLiteral("宋体"), 14, true);
    markFont_.setStyleStrategy(QFont::NoFontMerging);
    setAttribute(Qt::WA_OpaquePaintEvent);  // the gradient covers every pixel
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void LevelChart::ClearBars() {
    bars_.clear();
    update();
}

int LevelChart::AddBar(double value, const QString& label) {
    bars_.push_back({value, label});
    update();
    return BarCount() - 1;
}

void LevelChart::SetBarValue(int index, double value) {
    if (index < 0 || index >= BarCount()) {
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    }
    bars_[static_cast<size_t>(index)].value = value;
    update();
}

void LevelChart::RefreshChart() {
    repaint();
}

ChartLayout LevelChart::Layout() const {
    if (!axisMetrics_) {
        axisMetrics_ = MetricsOf(axisFont_);
        markMetrics_ = MetricsOf(markFont_);
    }
    return LayoutChart(bars_, size(), *axisMetrics_, *markMetrics_, LocaleSeparators());
}

void LevelChart::paintEvent(QPaintEvent* /*event*/) {
    const ChartLayout layout = Layout();
    const QRectF& plot = layout.plot;
    QPainter p(this);

    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(222, 222, 222));
    background.setColorAt(1, Qt::white);
    p.fillRect(rect(), background);

    // Grid lines under everything else.
    QPen grid(kGridColor, 1, Qt::DotLine);
    p.setPen(grid);
    for (const AxisLabel& label : layout.rowLabels) {
        p.drawLine(QPointF(plot.left(), label.at), QPointF(plot.right(), label.at));
    }
    for (const AxisLabel& label : layout.valueLabels) {
        p.drawLine(QPointF(label.at, plot.top()), QPointF(label.at, plot.bottom()));
    }

    p.setPen(QPen(kGridColor, 1));
    for (const AxisLabel& label : layout.rowLabels) {
        p.drawLine(QPointF(plot.left() - kTickLength, label.at), QPointF(plot.left(), label.at));
    }
    for (const AxisLabel& label : layout.valueLabels) {
        p.drawLine(QPointF(label.at, plot.bottom()),
                   QPointF(label.at, plot.bottom() + kTickLength));
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());

    p.setFont(axisFont_);
    for (const AxisLabel& label : layout.rowLabels) {
        p.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, label.text);
    }
    for (const AxisLabel& label : layout.valueLabels) {
        p.drawText(label.rect, Qt::AlignHCenter | Qt::AlignTop, label.text);
    }

    p.save();
    p.setClipRect(plot);
    const QPen outline(Qt::black, 1);
    for (const BarShape& bar : layout.bars) {
        if (!bar.arrow.isEmpty()) {
            // A thin bar is drawn in its colour alone; its edge keeps it at least a pixel thick.
            p.setPen(bar.outlined ? outline : QPen(bar.color, 1));
            p.setBrush(bar.color);
            p.drawPolygon(bar.arrow);
        }
    }
    p.restore();

    p.setPen(QPen(kLeadColor, 1));
    for (const BarShape& bar : layout.bars) {
        p.drawLine(bar.lead);
    }
    p.setFont(markFont_);
    p.setPen(kMarkColor);
    const double ascent = QFontMetricsF(markFont_).ascent();
    for (const BarShape& bar : layout.bars) {
        // A baseline point instead of an aligned rectangle: no layout pass per mark.
        p.drawText(QPointF(bar.markRect.left(), bar.markRect.top() + ascent), bar.markText);
    }
}

}  // namespace kestova
