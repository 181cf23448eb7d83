// SPDX-License-Identifier: GPL-3.0-or-later
#include "price_window.h"

#include <QFontMetricsF>
#include <QPainter>

#include "fonts.h"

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

}  // namespace

PriceWindow::PriceWindow() : QWidget(nullptr, Qt::Window) {
    setObjectName(QStringLiteral("priceView"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 540);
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
    return LayoutPriceChart(chart_, width(), height(), &WidthOf);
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
