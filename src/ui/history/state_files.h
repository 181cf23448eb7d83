// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The files in which the window keeps what the user did (the files opened, the moves picked),
// under the user's XDG state folder; never data.ini, which the command line reads.
namespace kestova {

// $XDG_STATE_HOME/kestova/`name`, else ~/.local/state/kestova/`name`.
QString StateFilePath(const QString& name);

// The start of the file at `path`, at most `most` bytes, where it is a regular file: a FIFO
// would keep the window waiting, a link to a device could read without end. Empty otherwise.
QByteArray ReadStateFile(const QString& path, qsizetype most);

// Replaces the file at `path` with `content` whole, making its folder; a file that cannot be
// written is left as it was: remembering is a convenience, never in the way.
void WriteStateFile(const QString& path, const QByteArray& content);

}  // namespace kestova
