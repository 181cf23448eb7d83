// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QToolButton>

#include <functional>
#include <optional>

namespace kestova {

// A button that drops down its menu below itself on a press of the left mouse button, and on
// Enter, Space or F4 while it has the focus. The menu opens with its top-left corner at the
// button's bottom-left; where it would reach past the right edge of the screen's work area it
// is moved left to line up with the button's right edge. A press within 100 ms of the menu
// closing only closes it. The caption is centred left of a 14 px strip holding a small
// down-pointing arrow.
class MenuButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int kArrowWidth = 14;

    // Milliseconds from any fixed start; the default is the monotonic clock.
    using Clock = std::function<qint64()>;
    // The time within which a press after the menu closed only closes it.
    static constexpr qint64 kReopenGuardMs = 100;

    explicit MenuButton(QWidget* parent = nullptr);
    // Tests give a clock of their own, so that the guard is tested without waiting.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Makes `menu` the button's menu.
    void AttachMenu(QMenu* menu);
    // Opens the menu where the rule above puts it.
    void OpenMenu();
    // The menu's top-left corner in global coordinates for a menu of `menuSize` on a screen
    // whose work area is `workArea`.
    QPoint MenuPosition(QSize menuSize, const QRect& workArea) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Clock clock_;
    std::optional<qint64> menuClosedAt_;
};

}  // namespace kestova
