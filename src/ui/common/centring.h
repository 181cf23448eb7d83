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

class QRect;
class QWidget;

namespace kestova {

// Places the top-level `window` centred in `area` (global coordinates), by its outer size,
// each coordinate at least the area's own. A window manager adds its frame only after the
// window is shown: the window is centred again, once, when the frame arrives.
void CentreWindow(QWidget& window, const QRect& area);

}  // namespace kestova
