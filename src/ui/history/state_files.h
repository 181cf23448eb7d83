// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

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

// A state file of lines of fields, newest first: each line's first `keyFields` fields name
// what it remembers (a file, a file and a symbol), the others what is remembered of it. Fields
// are percent-encoded and separated by tabs, so that they may hold any byte. The file is read
// again each time it is asked, so that two windows share it; only its first `mostBytes` are
// read, and at most `most` lines are kept.
class KeyedStateFile {
public:
    using Fields = std::vector<QByteArray>;
    KeyedStateFile(QString path, size_t keyFields, size_t most, qsizetype mostBytes)
        : path_(std::move(path)), keyFields_(keyFields), most_(most), mostBytes_(mostBytes) {}

    // The fields after the key of the line of `key`, where there is one.
    std::optional<Fields> Find(const Fields& key) const;
    // Every line's fields, newest first, a line of fewer fields than the key left out.
    std::vector<Fields> Lines() const;
    // Makes `key` with `fields` the newest line, in place of any line of that key.
    void Put(const Fields& key, const Fields& fields);
    void Forget(const Fields& key);

private:
    bool HasKey(const Fields& line, const Fields& key) const;
    void Write(const std::vector<Fields>& lines) const;

    QString path_;
    size_t keyFields_;
    size_t most_;
    qsizetype mostBytes_;
};

}  // namespace kestova
