// SPDX-License-Identifier: GPL-3.0-or-later
#include "title_pane.h"

#include <QMouseEvent>

#include <algorithm>

namespace kestova {

// Moves a panel by its caption: a press stores where in the panel it landed, each move while
// dragging puts that same point back under the mouse, and a release ends the drag.
TitlePane::TitlePane(const QString& caption, QWidget* panel, QWidget* parent)
    : QLabel(caption, parent), panel_(panel) {
    setAlignment(Qt::AlignCenter);
}

void TitlePane::mousePressEvent(QMouseEvent* event) {
    dragging_ = true;
    grabOffset_ = panel_->mapFromGlobal(event->globalPosition().toPoint());
    event->accept();
}

void TitlePane::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !panel_->parentWidget()) {
        return;
    }
    QWidget* window = panel_->parentWidget();
    // The mouse is kept inside the window, so the grabbed point never leaves it.
    QPoint mouse = window->mapFromGlobal(event->globalPosition().toPoint());
    mouse.setX(std::clamp(mouse.x(), 0, window->width() - 1));
    mouse.setY(std::clamp(mouse.y(), 0, window->height() - 1));
    // A grab at (30, 8) with the mouse at (100, 50) in the window puts the panel at (70, 42).
    panel_->move(mouse - grabOffset_);
    event->accept();
}

void TitlePane::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    event->accept();
}

}  // namespace kestova
