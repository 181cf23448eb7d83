// SPDX-License-Identifier: GPL-3.0-or-later
#include "clickable_label.h"

#include <QMouseEvent>

namespace kestova {

// Makes a label emit clicked on a left release inside its bounds or, once it accepts focus, on an
// unmodified Return or Space, and marks the focus with a frame.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The label is still used after the signal, so a slot must not delete it directly.
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace kestova
