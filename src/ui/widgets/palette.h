// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

namespace kestova {

// The grey of the command bar and of the top of the banner's gradient.
inline const QColor kBarGrey(222, 222, 222);

}  // namespace kestova
