// SPDX-License-Identifier: GPL-3.0-or-later
// The single window's request over any bytes: a request names an absolute path without a NUL,
// or asks the window to come forward; a file handed over comes through byte for byte.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "single_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const std::optional<QByteArray> file = kestova::FileOfRequest(bytes)) {
        if (!file->isEmpty() && (!file->startsWith('/') || file->contains('\0'))) {
            std::abort();
        }
    }
    // A path as a start sends it reads back as itself.
    const QByteArray path = '/' + bytes;
    const std::optional<QByteArray> back =
        kestova::FileOfRequest("open " + path.toPercentEncoding("/"));
    if (path.contains('\0') ? back.has_value() : back != path) {
        std::abort();
    }
    return 0;
}
