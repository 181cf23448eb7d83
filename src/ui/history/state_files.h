// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// The files in which the window keeps what the user did (the files opened, the moves picked),
// under the user's XDG state folder; never data.ini, which the command line reads.
namespace kestova {

// The window's state folder: $XDG_STATE_HOME/kestova, else ~/.local/state/kestova. Asked once,
// at start; the window is handed it.
QString StateFolder();

// The start of the file at `path`, at most `most` bytes, where it is a regular file of the
// user's own: a FIFO would keep the window waiting, a link to a device could read without end.
// Empty otherwise (and anything at the path that is not such a file said once).
QByteArray ReadStateFile(const QString& path, qsizetype most);

// Replaces the file at `path` with `content` whole (mode 0600), making its folder for the user
// alone (0700). A link, a device or another user's file at the path is never written through
// or over: it is left alone and said once. A file that cannot be written is left as it was:
// remembering is a convenience, never in the way.
void WriteStateFile(const QString& path, const QByteArray& content);

// A file's path as its bytes made absolute, as the state files know it from any folder.
QByteArray AbsoluteFileBytes(const QByteArray& file);

// A field of a state file's line: percent-encoded, so that it holds no tab and no line end.
QByteArray StateField(const QByteArray& field);
QByteArray StateField(const std::string& field);

}  // namespace kestova
