// SPDX-License-Identifier: GPL-3.0-or-later
#include "state_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace kestova {

QString StateFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rule: a relative value is ignored.
    const QString folder = !state.isEmpty() && QDir::isAbsolutePath(state)
                               ? state
                               : QDir::homePath() + QStringLiteral("/.local/state");
    return folder + QStringLiteral("/kestova");
}

namespace {

// Something at a state file's path that is not a regular file of the user's own (a link, a
// device, another user's file) is left alone, and said once.
void SayLeftAlone(const QString& path) {
    static QSet<QString> said;
    if (said.contains(path)) {
        return;
    }
    said.insert(path);
    const QByteArray text =
        QStringLiteral(
            "kestova: %1 不是您自己的普通文件，不会读写它 (not a regular file of yours: "
            "left alone)\n")
            .arg(path)
            .toUtf8();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
}

// The state folder, made where it is missing: a folder of the user's own, for the user alone
// (0700). False where what is there is anything else.
bool PrivateFolder(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        SayLeftAlone(folder);
        return false;
    }
    // A folder an earlier version made readable by all.
    return (st.st_mode & 077) == 0 || ::chmod(name.constData(), 0700) == 0;
}

bool WriteWhole(int fd, const QByteArray& content) {
    qsizetype done = 0;
    while (done < content.size()) {
        const ssize_t n =
            ::write(fd, content.constData() + done, static_cast<size_t>(content.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return ::fsync(fd) == 0;
}

}  // namespace

QByteArray ReadStateFile(const QString& path, qsizetype most) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == ELOOP) {
            SayLeftAlone(path);  // a link
        }
        return {};
    }
    struct stat st {};
    QByteArray text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        text.resize(most);
        const ssize_t got = ::read(fd, text.data(), static_cast<size_t>(text.size()));
        text.resize(got > 0 ? static_cast<qsizetype>(got) : 0);
    } else {
        SayLeftAlone(path);
    }
    ::close(fd);
    return text;
}

void WriteStateFile(const QString& path, const QByteArray& content) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!PrivateFolder(folder)) {
        return;
    }
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        SayLeftAlone(path);
        return;
    }
    // Written beside it and renamed over it: never half a file, and never through a link.
    QByteArray temporary = QFile::encodeName(folder) + "/.state.XXXXXX";
    const int fd = ::mkstemp(temporary.data());  // 0600
    if (fd < 0) {
        return;
    }
    const bool written = WriteWhole(fd, content);
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), name.constData()) != 0) {
        ::unlink(temporary.constData());
    }
}

QByteArray AbsoluteFileBytes(const QByteArray& file) {
    if (file.startsWith('/')) {
        return file;
    }
    return QFile::encodeName(QDir::currentPath()) + '/' + file;
}

std::vector<KeyedStateFile::Fields> KeyedStateFile::Lines() const {
    std::vector<Fields> lines;
    for (const QByteArray& line : ReadStateFile(path_, mostBytes_).split('\n')) {
        Fields fields;
        for (const QByteArray& field : line.split('\t')) {
            fields.push_back(QByteArray::fromPercentEncoding(field));
        }
        if (fields.size() > keyFields_) {
            lines.push_back(std::move(fields));  // else a line cut at the end of what is read
        }
    }
    return lines;
}

bool KeyedStateFile::HasKey(const Fields& line, const Fields& key) const {
    return line.size() >= keyFields_ && key.size() == keyFields_ &&
           std::equal(key.begin(), key.end(), line.begin());
}

std::optional<KeyedStateFile::Fields> KeyedStateFile::Find(const Fields& key) const {
    for (const Fields& line : Lines()) {
        if (HasKey(line, key)) {
            return Fields(line.begin() + static_cast<long>(keyFields_), line.end());
        }
    }
    return std::nullopt;
}

void KeyedStateFile::Put(const Fields& key, const Fields& fields) {
    std::vector<Fields> lines = Lines();
    std::erase_if(lines, [&](const Fields& line) { return HasKey(line, key); });
    Fields line = key;
    line.insert(line.end(), fields.begin(), fields.end());
    lines.insert(lines.begin(), std::move(line));
    if (lines.size() > most_) {
        lines.resize(most_);
    }
    Write(lines);
}

void KeyedStateFile::Forget(const Fields& key) {
    std::vector<Fields> lines = Lines();
    if (std::erase_if(lines, [&](const Fields& line) { return HasKey(line, key); }) > 0) {
        Write(lines);
    }
}

void KeyedStateFile::Write(const std::vector<Fields>& lines) const {
    QByteArray text;
    for (const Fields& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            text += (i > 0 ? "\t" : "") + line[i].toPercentEncoding();
        }
        text += '\n';
    }
    WriteStateFile(path_, text);
}

}  // namespace kestova
