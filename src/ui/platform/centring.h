// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>

namespace kestova {

// Where a box of size `inner` goes to be centred in an area of size `outer`, relative to the
// area's top left: half of each difference, a half pixel going to the even neighbour. Negative
// when the box is the larger.
QPoint CentredOffset(QSize outer, QSize inner);

}  // namespace kestova

#include <QRect>

#include <cstddef>
#include <vector>

class QWidget;

namespace kestova {

// The area a new window is centred in: the screen that holds `pointer`, else the primary one
// (`screens[primary]`), so that a window on a desktop of two monitors lands on one of them.
// Screens are given by their available areas; an empty rectangle without any.
QRect AreaForNewWindow(const std::vector<QRect>& screens, QPoint pointer, size_t primary);
// The same on this desktop's screens and pointer.
QRect AreaForNewWindow();

// Places the top-level `window` centred in `area` (global coordinates), by its outer size,
// each coordinate at least the area's own. A window manager adds its frame only after the
// window is shown: the window is centred again, once, when the frame arrives.
void CentreWindow(QWidget& window, const QRect& area);

}  // namespace kestova
