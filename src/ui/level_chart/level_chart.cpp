// SPDX-License-Identifier: GPL-3.0-or-later
#include "level_chart.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QStaticText>

#include <array>
#include <climits>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/error.h"
#include "chart_menu.h"
#include "fonts.h"
#include "numbers/number_format.h"
#include "palette.h"

namespace kestova {
namespace {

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
    // The context menu opens on a right click, or on the Menu key once the chart has the focus
    // from a click; the chart is no tab stop.
    setFocusPolicy(Qt::ClickFocus);
}

void LevelChart::AddContextMenu(Prompter& prompter, QString& lastSaveFolder) {
    AddChartMenu(
        *this, prompter, lastSaveFolder, [this] { return ValuesText(); },
        [this] { return Picture(); }, [this] { return pictureName_; });
}

void LevelChart::ClearBars() {
    bars_.clear();
    Changed();
}

int LevelChart::AddBar(double value, const QString& label) {
    bars_.push_back({value, label});
    Changed();
    return BarCount() - 1;
}

void LevelChart::SetBarValue(int index, double value) {
    if (index < 0 || index >= BarCount()) {
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    }
    bars_[static_cast<size_t>(index)].value = value;
    Changed();
}

QString LevelChart::ValuesText() const {
    std::vector<QString> labels;
    std::vector<double> values;
    for (const ChartBar& bar : bars_) {
        labels.push_back(bar.label);
        values.push_back(bar.value);
    }
    return ValuesForSpreadsheet(facts_, labels, values);
}

QImage LevelChart::Picture() {
    // The axis face has no Chinese characters: the caption is set in the Chinese face.
    return WithCaption(grab().toImage(), facts_, UiFont(QStringLiteral("宋体"), 14));
}

bool LevelChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const BarShape& bar : Layout().bars) {
            if (!bar.markFull.isEmpty() && bar.markRect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), bar.markFull, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void LevelChart::keyPressEvent(QKeyEvent* event) {
    if (OpensChartMenu(*this, *event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LevelChart::RefreshChart() {
    repaint();
}

QString LevelChart::DescriptionText() const {
    QStringList lines;
    if (!note_.isEmpty()) {
        lines << note_;
    }
    if (!facts_.isEmpty()) {
        lines << facts_;
    }
    // The marks as the chart writes them, without laying it out.
    const int decimals = MarkDecimals(bars_, leastDecimals_);
    const NumberSeparators separators = LocaleSeparators();
    for (const ChartBar& bar : bars_) {
        lines << bar.label + QStringLiteral("  ") + MarkText(bar.value, separators, decimals);
    }
    return lines.join(u'\n');
}

void LevelChart::SetLeastDecimals(int decimals) {
    if (decimals != leastDecimals_) {
        leastDecimals_ = decimals;
        Changed();
    }
}

void LevelChart::SetNote(const QString& note) {
    if (note != note_) {
        note_ = note;
        Changed();
    }
}

QFont LevelChart::NoteFont() {
    return UiFont(QStringLiteral("宋体"), 12);
}

const ChartLayout& LevelChart::Layout() const {
    if (layout_ && layoutSize_ == size()) {
        return *layout_;
    }
    if (!axisMetrics_) {
        axisMetrics_ = MetricsOf(axisFont_);
        markMetrics_ = MetricsOf(markFont_);
    }
    ChartLayout layout = LayoutChart(bars_, size(), *axisMetrics_, *markMetrics_,
                                     LocaleSeparators(), leastDecimals_);
    CullThinLines(layout);
    if (!note_.isEmpty()) {
        const QFontMetricsF metrics(NoteFont());
        const QRectF& plot = layout.plot;
        const QString shown = metrics.elidedText(note_, Qt::ElideRight, plot.width() - 8);
        const double width = metrics.horizontalAdvance(shown);
        layout.note = NoteBox{
            QRectF(plot.right() - width - 10, plot.top() + 2, width + 8, metrics.height() + 2),
            shown};
    }
    layout_ = std::move(layout);
    layoutSize_ = size();
    return *layout_;
}

void LevelChart::Changed() {
    layout_.reset();
    update();
}

void LevelChart::paintEvent(QPaintEvent* /*event*/) {
    const ChartLayout& layout = Layout();
    QPainter p(this);
    DrawAxes(p, layout);
    DrawBars(p, layout);
    DrawLeads(p, layout);
    if (layout.note) {
        DrawNote(p, *layout.note);
    }
    DrawMarks(p, layout);
}

// The ground, the grid lines under everything else, the ticks, the axes and their labels.
void LevelChart::DrawAxes(QPainter& p, const ChartLayout& layout) const {
    const QRectF& plot = layout.plot;
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, kBarGrey);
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
}

void LevelChart::DrawBars(QPainter& p, const ChartLayout& layout) const {
    p.save();
    p.setClipRect(layout.plot);
    const QPen outline(Qt::black, 1);
    for (const BarShape& bar : layout.bars) {
        if (bar.hairline || bar.arrow.isEmpty()) {
            continue;
        }
        // A thin bar is drawn in its colour alone; its edge keeps it at least a pixel thick.
        p.setPen(bar.outlined ? outline : QPen(bar.color, 1));
        p.setBrush(bar.color);
        p.drawPolygon(bar.arrow);
    }
    for (const ColoredLines& hairlines : layout.hairlines) {
        p.setPen(QPen(hairlines.color, 1));
        p.drawLines(hairlines.lines.data(), static_cast<int>(hairlines.lines.size()));
    }
    p.restore();
}

void LevelChart::DrawLeads(QPainter& p, const ChartLayout& layout) const {
    p.setPen(QPen(kLeadColor, 1));
    p.drawLines(layout.leads.data(), static_cast<int>(layout.leads.size()));
}

void LevelChart::DrawNote(QPainter& p, const NoteBox& note) const {
    p.fillRect(note.box, kNoteGround);
    p.setPen(kNoteFrame);
    p.drawRect(note.box);
    p.setFont(NoteFont());
    p.setPen(Qt::black);
    p.drawText(note.box, Qt::AlignCenter, note.shown);
}

void LevelChart::DrawMarks(QPainter& p, const ChartLayout& layout) const {
    p.setFont(markFont_);
    p.setPen(kMarkColor);
    const double ascent = QFontMetricsF(markFont_).ascent();
    // Marks are laid out once per distinct text; a mark that would land on the very pixel of
    // the one before, with the same text, is that mark again.
    std::unordered_map<QString, QStaticText> shaped;
    QPoint previous(INT_MIN, INT_MIN);
    const QString* previousText = nullptr;
    for (const BarShape& bar : layout.bars) {
        const QPointF baseline(bar.markRect.left(), bar.markRect.top() + ascent);
        const QPoint pixel = baseline.toPoint();
        if (previousText && pixel == previous && *previousText == bar.markText) {
            continue;
        }
        previous = pixel;
        previousText = &bar.markText;
        auto found = shaped.find(bar.markText);
        if (found == shaped.end()) {
            if (shaped.size() >= 4096) {
                p.drawText(baseline, bar.markText);
                continue;
            }
            QStaticText text(bar.markText);
            text.setTextFormat(Qt::PlainText);
            text.prepare(p.transform(), markFont_);
            found = shaped.emplace(bar.markText, std::move(text)).first;
        }
        // A static text is placed by its top left corner.
        p.drawStaticText(QPointF(baseline.x(), baseline.y() - ascent), found->second);
    }
}

}  // namespace kestova
