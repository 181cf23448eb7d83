// SPDX-License-Identifier: GPL-3.0-or-later
#include "state_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kestova {

QString StateFilePath(const QString& name) {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule: a relative value is ignored.
    const QString folder = !state.isEmpty() && QDir::isAbsolutePath(state)
                               ? state
                               : QDir::homePath() + QStringLiteral("/.local/state");
    return folder + QStringLiteral("/kestova/") + name;
}

QByteArray ReadStateFile(const QString& path, qsizetype most) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat st {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.resize(most);
        const ssize_t got = ::read(fd, text.data(), static_cast<size_t>(text.size()));
        text.resize(got > 0 ? static_cast<qsizetype>(got) : 0);
    }
    ::close(fd);
    return text;
}

void WriteStateFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(content);
        out.commit();
    }
}

}  // namespace kestova
