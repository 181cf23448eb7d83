// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kestova {

// Where a window of `size` opens beside `owner` (a frame on the screen) within `area` (the
// screen's room): to its right where it fits, else to its left, else below, else above; where
// none fits, the side with the most room, kept on the screen. The owner's fields stay in view
// wherever the screen has room for both.
QPoint PlaceBeside(const QRect& owner, QSize size, const QRect& area);

}  // namespace kestova
