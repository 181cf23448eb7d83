// SPDX-License-Identifier: GPL-3.0-or-later
#include "placement.h"

#include <algorithm>
#include <array>

namespace kestova {

QPoint PlaceBeside(const QRect& owner, QSize size, const QRect& area) {
    constexpr int kGap = 8;
    const int top = std::clamp(owner.top(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - size.height()));
    const int left = std::clamp(owner.left(), area.left(),
                                std::max(area.left(), area.right() + 1 - size.width()));
    const std::array<QPoint, 4> sides{
        QPoint(owner.right() + 1 + kGap, top),             // right
        QPoint(owner.left() - kGap - size.width(), top),   // left
        QPoint(left, owner.bottom() + 1 + kGap),           // below
        QPoint(left, owner.top() - kGap - size.height()),  // above
    };
    for (const QPoint& at : sides) {
        if (area.contains(QRect(at, size))) {
            return at;
        }
    }
    // No side has room: the window goes where the most of the owner stays uncovered, on the
    // screen.
    const int right = area.right() + 1 - owner.right();
    const int leftRoom = owner.left() - area.left();
    const QPoint side =
        right >= leftRoom ? QPoint(area.right() + 1 - size.width(), top) : QPoint(area.left(), top);
    return {std::max(area.left(), side.x()), std::max(area.top(), side.y())};
}

}  // namespace kestova
