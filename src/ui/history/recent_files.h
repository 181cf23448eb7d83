// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace kestova {

// The price files opened last, newest first, in a file of their own under the user's XDG
// state folder: one absolute path per line. It is read again each time it is asked for, so
// that two windows share it; only a regular file is read, and only its start. Never in
// data.ini, which the command line reads.
class RecentFiles {
public:
    static constexpr int kMost = 8;
    // More than eight paths take: the rest of a larger file is not read.
    static constexpr qsizetype kMostBytes = 64 * 1024;

    explicit RecentFiles(QString listPath) : listPath_(std::move(listPath)) {}
    // The list's path in the state folder `stateFolder`.
    static QString PathIn(const QString& stateFolder);

    QStringList Files() const;
    // Puts `file` first (once), keeps the newest kMost. A list that cannot be written is left
    // as it was: remembering is a convenience, never in the way of opening.
    void Add(const QString& file);
    void Remove(const QString& file);
    void Clear();
    // The folder of the newest file, empty when there is none.
    QString LastFolder() const;

private:
    void Write(const QStringList& files) const;

    QString listPath_;
};

}  // namespace kestova
