// SPDX-License-Identifier: GPL-3.0-or-later
#include "price_window.h"

#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

#include "chart_picture.h"
#include "fonts.h"
#include "numbers/number_format.h"
#include "prompter.h"

namespace kestova {
namespace {

QColor ColorOf(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// Rounds to a whole size, 11.5 to 12. Measuring and painting both take their font from here, so a
// text is drawn as wide as the layout reckoned.
QFont FontOf(double size) {
    QFont font = UiFont(QStringLiteral("宋体"), static_cast<int>(size + 0.5));
    return font;
}

double WidthOf(const std::string& text, double size) {
    return QFontMetricsF(FontOf(size)).horizontalAdvance(QString::fromStdString(text));
}

// The strip at the bottom that belongs to the status label. The chart is laid out in the height
// left above it: 518 of 540 px.
constexpr int kStatusHeight = 22;
constexpr double kPickDistance = 6;  // pixels from a bar's low or high that still pick it

}  // namespace

PriceWindow::PriceWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("priceView"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("priceViewStatus"));
    status_->setFont(FontOf(12));
    status_->setContentsMargins(8, 0, 8, 0);
    resize(900, 540);
    ShowHint();
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto add = [this](const char* name, const QString& caption, std::function<void()> command) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, command] {
            if (prompter_) {
                Guarded(*prompter_, command);
            }
        });
        addAction(action);
    };
    add("copyValues", QStringLiteral("复制数值"),
        [this] { QGuiApplication::clipboard()->setText(ValuesText()); });
    add("copyPicture", QStringLiteral("复制图片"),
        [this] { QGuiApplication::clipboard()->setImage(Snapshot()); });
    add("savePicture", QStringLiteral("保存图片…"),
        [this] { SaveChartPicture(*prompter_, Snapshot()); });
}

PriceChart PriceWindow::Shown() const {
    PriceChart shown = chart_;
    const size_t n = chart_.bars.size();
    const size_t k = ShownBars();
    const auto cut = static_cast<long>(n - k);
    shown.bars.erase(shown.bars.begin(), shown.bars.begin() + cut);
    shown.lowBar = chart_.lowBar - cut;
    shown.highBar = chart_.highBar - cut;
    return shown;
}

size_t PriceWindow::ShownBars() const {
    const size_t n = chart_.bars.size();
    if (shown_) {
        return std::min(*shown_, n);
    }
    // 60 bars, or from a few bars before the swing's first end.
    const long first = std::min(chart_.lowBar, chart_.highBar);
    const long wanted = first >= 0 ? static_cast<long>(n) - first + 5 : 0;
    return std::min(n, static_cast<size_t>(std::max(60L, wanted)));
}

void PriceWindow::Widen(int bars) {
    const size_t n = chart_.bars.size();
    if (n == 0) {
        return;
    }
    const long next = static_cast<long>(ShownBars()) + bars;
    shown_ = static_cast<size_t>(
        std::clamp(next, std::min(20L, static_cast<long>(n)), static_cast<long>(n)));
    cursor_.reset();
    ShowHint();
    update();
}

void PriceWindow::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        Widen(event->angleDelta().y() > 0 ? -20 : 20);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

// Covers all labels and levels of the chart, whatever stretch is visible. SetChart also gives this
// text to screen readers as the window's description.
QString PriceWindow::ValuesText() const {
    std::vector<QString> labels;
    for (const std::string& label : chart_.labels) {
        labels.push_back(QString::fromStdString(label));
    }
    return ValuesForSpreadsheet(QString::fromStdString(chart_.caption), labels, chart_.levels);
}

QImage PriceWindow::Snapshot() {
    // The chart without the status line; its caption is already at its top.
    return grab(QRect(0, 0, width(), height() - kStatusHeight)).toImage();
}

void PriceWindow::ShowHint() {
    const PriceChart shown = Shown();
    if (cursor_ && *cursor_ < shown.bars.size()) {
        const PriceBarShown& bar = shown.bars[*cursor_];
        const auto price = [](double v) {
            return std::isnan(v) ? QStringLiteral("—") : QString::fromStdString(FormatLevel(v));
        };
        status_->setText(QStringLiteral("%1  开 %2  高 %3  低 %4  收 %5%6")
                             .arg(QString::fromStdString(bar.date), price(bar.open),
                                  price(bar.high), price(bar.low), price(bar.close),
                                  firstPick_ ? QStringLiteral("；已选 ") + price(*firstPick_) +
                                                   QStringLiteral("，Enter 选另一端")
                                             : QStringLiteral("；Enter 选这根K线")));
        return;
    }
    status_->setText(firstPick_ ? QStringLiteral("已选 %1；再点击另一根K线的最高或最低点，Esc 取消")
                                      .arg(QString::fromStdString(FormatLevel(*firstPick_)))
                                : QStringLiteral("点击一根K线的最高或最低点，选出走势的一端"));
}

void PriceWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    status_->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
}

std::optional<double> PriceWindow::PriceAt(QPointF at) const {
    const Picture picture = Layout();
    const PriceScale& scale = picture.scale;
    const PriceChart shown = Shown();
    if (shown.bars.empty() || scale.slot <= 0 || at.x() < scale.left || at.x() >= scale.right) {
        return std::nullopt;
    }
    const auto bar = static_cast<size_t>((at.x() - scale.left) / scale.slot);
    if (bar >= shown.bars.size()) {
        return std::nullopt;
    }
    for (const double price : {shown.bars[bar].high, shown.bars[bar].low}) {
        if (std::fabs(scale.Y(price) - at.y()) <= kPickDistance) {
            return price;
        }
    }
    return std::nullopt;
}

void PriceWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const std::optional<double> price = PriceAt(event->position());
    if (!price) {
        return;
    }
    Pick(*price);
}

void PriceWindow::Pick(double price) {
    if (!firstPick_) {
        firstPick_ = price;
        ShowHint();
        update();
        return;
    }
    const double first = *firstPick_;
    firstPick_.reset();
    ShowHint();
    emit SwingPicked(std::min(first, price), std::max(first, price));
}

void PriceWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const PriceChart shown = Shown();
    const size_t n = shown.bars.size();
    if (plain && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal ||
                  event->key() == Qt::Key_Minus)) {
        Widen(event->key() == Qt::Key_Minus ? -20 : 20);
        return;
    }
    if (plain && n > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const size_t at = cursor_.value_or(n - 1);
        cursor_ = event->key() == Qt::Key_Left ? (at > 0 ? at - 1 : 0)
                                               : std::min(n - 1, cursor_ ? at + 1 : at);
        ShowHint();
        update();
        return;
    }
    if (plain && cursor_ && *cursor_ < n &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The end away from the first pick: a high after a low, a low after a high.
        const PriceBarShown& bar = shown.bars[*cursor_];
        Pick(firstPick_ && *firstPick_ <= bar.low ? bar.high : bar.low);
        return;
    }
    if (event->key() == Qt::Key_Escape && plain && firstPick_) {
        firstPick_.reset();
        ShowHint();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PriceWindow::ShowChart(PriceChart chart, const QString& fileName) {
    setWindowTitle(QStringLiteral("走势 — ") + fileName);
    chart_ = std::move(chart);
    firstPick_.reset();
    cursor_.reset();
    shown_.reset();
    ShowHint();
    show();
    raise();
    update();
}

void PriceWindow::SetChart(PriceChart chart) {
    chart_ = std::move(chart);
    if (cursor_ && *cursor_ >= ShownBars()) {
        cursor_.reset();
    }
    ShowHint();
    update();
}

Picture PriceWindow::Layout() const {
    return LayoutPriceChart(Shown(), width(), height() - kStatusHeight, &WidthOf);
}

void PriceWindow::paintEvent(QPaintEvent* /*event*/) {
    const Picture picture = Layout();
    QPainter painter(this);
    painter.fillRect(rect(), ColorOf(picture.background));
    for (const PictureRect& r : picture.rects) {
        painter.setPen(ColorOf(r.stroke));
        painter.setBrush(r.fill ? QBrush(ColorOf(*r.fill)) : QBrush(Qt::NoBrush));
        painter.drawRect(QRectF(r.x, r.y, r.width, r.height));
    }
    for (const PictureLine& l : picture.lines) {
        QPen pen(ColorOf(l.color), l.width);
        if (l.dashed) {
            pen.setStyle(Qt::DashLine);
        }
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    if (cursor_ && *cursor_ < ShownBars()) {
        QPen pen(QColor(60, 60, 60), 1, Qt::DotLine);
        painter.setPen(pen);
        const double x = picture.scale.X(*cursor_);
        painter.drawLine(QPointF(x, picture.scale.top), QPointF(x, picture.scale.bottom));
    }
    for (const PictureText& t : picture.texts) {
        painter.setFont(FontOf(t.size));
        const QString text = QString::fromStdString(t.text);
        const double width = WidthOf(t.text, t.size);
        if (t.box) {
            const TextBox b = BoxOf(t, width);
            painter.fillRect(QRectF(b.x, b.y, b.width, b.height), ColorOf(*t.box));
        }
        const TextBox b = BoxOf(t, width);
        painter.setPen(ColorOf(t.color));
        painter.drawText(QPointF(b.x + 2, t.y), text);
    }
}

}  // namespace kestova
