// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace kestova {

// A label that reports a click: the About window's links and its icon. A link also takes the
// keyboard: Tab reaches it, Enter or Space opens it, and a dotted frame shows the focus.
class ClickableLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
    void MakeKeyboardLink() { setFocusPolicy(Qt::TabFocus); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kestova
