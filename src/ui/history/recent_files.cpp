// SPDX-License-Identifier: GPL-3.0-or-later
#include "recent_files.h"

#include <QDir>
#include <QFileInfo>

#include "state_files.h"

namespace kestova {

QString RecentFiles::PathIn(const QString& stateFolder) {
    return stateFolder + QStringLiteral("/recent-files");
}

QStringList RecentFiles::Files() const {
    QStringList files;
    for (const QByteArray& line : ReadStateFile(listPath_, kMostBytes).split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (QDir::isAbsolutePath(path) && !files.contains(path) && files.size() < kMost) {
            files.append(path);
        }
    }
    return files;
}

void RecentFiles::Add(const QString& file) {
    // A name with a line break cannot be kept one per line.
    if (file.contains(u'\n')) {
        return;
    }
    const QString path = QFileInfo(file).absoluteFilePath();
    QStringList files = Files();
    files.removeAll(path);
    files.prepend(path);
    Write(files.mid(0, kMost));
}

void RecentFiles::Remove(const QString& file) {
    QStringList files = Files();
    if (files.removeAll(file) > 0) {
        Write(files);
    }
}

void RecentFiles::Clear() {
    Write({});
}

QString RecentFiles::LastFolder() const {
    const QStringList files = Files();
    return files.isEmpty() ? QString() : QFileInfo(files.front()).absolutePath();
}

void RecentFiles::Write(const QStringList& files) const {
    QByteArray text;
    for (const QString& f : files) {
        text += f.toUtf8() + '\n';
    }
    WriteStateFile(listPath_, text);
}

}  // namespace kestova
