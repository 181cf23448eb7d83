// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace kestova {

// The title strip's caption: pressing a mouse button on it drags the whole panel, which
// follows the mouse inside its parent window until the button is released.
class TitlePane : public QLabel {
    Q_OBJECT

public:
    TitlePane(const QString& caption, QWidget* panel, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* panel_;
    bool dragging_ = false;
    QPoint grabOffset_;  // the press point, relative to the panel
};

}  // namespace kestova
