// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradient_panel.h"

#include <QLinearGradient>
#include <QPainter>

#include "palette.h"

namespace kestova {

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::SetCaption(const QString& caption, const QColor& color) {
    caption_ = caption;
    captionColor_ = color;
    update();
}

void GradientPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, kBarGrey);
    fill.setColorAt(1, Qt::white);
    p.fillRect(rect(), fill);
    if (!caption_.isEmpty()) {
        p.setPen(captionColor_);
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

}  // namespace kestova
