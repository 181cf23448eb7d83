// SPDX-License-Identifier: GPL-3.0-or-later
#include "recent_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestova {

QString RecentFiles::DefaultPath() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule: a relative value is ignored.
    const QString folder = !state.isEmpty() && QDir::isAbsolutePath(state)
                               ? state
                               : QDir::homePath() + QStringLiteral("/.local/state");
    return folder + QStringLiteral("/kestova/recent-files");
}

QStringList RecentFiles::Files() const {
    QStringList files;
    // A regular file of a bounded size alone: a FIFO would keep the window waiting, a link to
    // a device could read without end.
    const int fd =
        ::open(QFile::encodeName(listPath_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return files;
    }
    struct stat st {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(kMostBytes);
        const ssize_t got = ::read(fd, text.data(), static_cast<size_t>(text.size()));
        text.resize(got > 0 ? static_cast<qsizetype>(got) : 0);
    }
    ::close(fd);
    for (const QByteArray& line : text.split('\n')) {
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
    QDir().mkpath(QFileInfo(listPath_).absolutePath());
    QSaveFile out(listPath_);
    if (!out.open(QIODevice::WriteOnly)) {
        return;
    }
    for (const QString& f : files) {
        out.write(f.toUtf8() + '\n');
    }
    out.commit();
}

}  // namespace kestova
