// SPDX-License-Identifier: GPL-3.0-or-later
#include "price_window.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "fonts.h"
#include "number_format.h"

namespace kestova {
namespace {

QColor ColorOf(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

QFont FontOf(double size) {
    QFont font = UiFont(QStringLiteral("宋体"), static_cast<int>(size + 0.5));
    return font;
}

double WidthOf(const std::string& text, double size) {
    return QFontMetricsF(FontOf(size)).horizontalAdvance(QString::fromStdString(text));
}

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
}

void PriceWindow::ShowHint() {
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
    if (chart_.bars.empty() || scale.slot <= 0 || at.x() < scale.left || at.x() >= scale.right) {
        return std::nullopt;
    }
    const auto bar = static_cast<size_t>((at.x() - scale.left) / scale.slot);
    if (bar >= chart_.bars.size()) {
        return std::nullopt;
    }
    for (const double price : {chart_.bars[bar].high, chart_.bars[bar].low}) {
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
    if (!firstPick_) {
        firstPick_ = price;
        ShowHint();
        return;
    }
    const double first = *firstPick_;
    firstPick_.reset();
    ShowHint();
    emit SwingPicked(std::min(first, *price), std::max(first, *price));
}

void PriceWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && firstPick_) {
        firstPick_.reset();
        ShowHint();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PriceWindow::ShowChart(PriceChart chart, const QString& fileName) {
    setWindowTitle(QStringLiteral("走势 — ") + fileName);
    chart_ = std::move(chart);
    show();
    raise();
    update();
}

void PriceWindow::SetChart(PriceChart chart) {
    chart_ = std::move(chart);
    update();
}

Picture PriceWindow::Layout() const {
    return LayoutPriceChart(chart_, width(), height() - kStatusHeight, &WidthOf);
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
