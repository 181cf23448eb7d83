// SPDX-License-Identifier: GPL-3.0-or-later
#include "flat_group_box.h"

#include <QPainter>

#include "palette.h"

namespace kestova {

FlatGroupBox::FlatGroupBox(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FlatGroupBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), kBarGrey);
    const QFontMetrics fm(font());
    const int textX = 8;
    const int textWidth = fm.horizontalAdvance(caption_);
    const int lineY = fm.height() / 2;
    p.setPen(kGroupBoxLine);
    p.drawLine(0, lineY, textX - 2, lineY);
    p.drawLine(textX + textWidth + 2, lineY, width() - 1, lineY);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(textX, 0, textWidth, fm.height()), Qt::AlignLeft | Qt::AlignTop, caption_);
}

}  // namespace kestova
