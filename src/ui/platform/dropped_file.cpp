// SPDX-License-Identifier: GPL-3.0-or-later
#include "dropped_file.h"

#include <QMimeData>
#include <QUrl>

namespace kestova {

std::optional<QString> DroppedFile(const QMimeData* data) {
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return std::nullopt;
    }
    return urls.front().toLocalFile();
}

}  // namespace kestova
