// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class QMimeData;

namespace kestova {

// The file a drag carries: the first of its addresses, where that is a local file. Both
// windows take such a drop as a price file to open.
std::optional<QString> DroppedFile(const QMimeData* data);

}  // namespace kestova
