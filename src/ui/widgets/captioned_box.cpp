// SPDX-License-Identifier: GPL-3.0-or-later
#include "captioned_box.h"

#include <QPainter>

namespace kestova {
namespace {
constexpr int kCaptionLeft = 8;
}

CaptionedBox::CaptionedBox(const QString& caption, int contentTop, QWidget* parent)
    : QWidget(parent), caption_(caption), contentTop_(contentTop) {}

int CaptionedBox::Baseline() const {
    // The ink's lowest row right above the content; a face with tall line spacing would
    // otherwise push the caption under the child.
    const QRect ink = QFontMetrics(font()).tightBoundingRect(caption_);
    return contentTop_ - 1 - ink.bottom();
}

QRect CaptionedBox::CaptionInk() const {
    return QFontMetrics(font()).tightBoundingRect(caption_).translated(kCaptionLeft, Baseline());
}

void CaptionedBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    const QRect ink = CaptionInk();
    const int lineY = ink.center().y();
    const QColor dark = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    p.setPen(light);
    p.drawRect(QRect(1, lineY + 1, width() - 2, height() - lineY - 2));
    p.setPen(dark);
    p.drawRect(QRect(0, lineY, width() - 2, height() - lineY - 2));
    const int textWidth = QFontMetrics(font()).horizontalAdvance(caption_);
    p.fillRect(QRect(kCaptionLeft - 2, 0, textWidth + 4, contentTop_), palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(kCaptionLeft, Baseline()), caption_);
}

}  // namespace kestova
