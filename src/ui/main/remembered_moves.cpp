// SPDX-License-Identifier: GPL-3.0-or-later
#include "remembered_moves.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace kestova {
namespace {

// The path's bytes made absolute, as the file is known by from any folder.
QByteArray AbsoluteFile(const QByteArray& file) {
    if (file.startsWith('/')) {
        return file;
    }
    return QFile::encodeName(QDir::currentPath()) + '/' + file;
}

QByteArray Encoded(const QByteArray& field) {
    return field.toPercentEncoding();
}

QByteArray Encoded(const std::string& field) {
    return Encoded(QByteArray::fromStdString(field));
}

}  // namespace

QString RememberedMoves::DefaultPath() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString folder = !state.isEmpty() && QDir::isAbsolutePath(state)
                               ? state
                               : QDir::homePath() + QStringLiteral("/.local/state");
    return folder + QStringLiteral("/kestova/picked-moves");
}

std::vector<RememberedMoves::Entry> RememberedMoves::Entries() const {
    std::vector<Entry> entries;
    const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return entries;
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
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 6 || (fields[3] != "L" && fields[3] != "H") ||
            (fields[5] != "L" && fields[5] != "H")) {
            continue;  // a line cut at the end of what is read, or none of ours
        }
        entries.push_back(
            {QByteArray::fromPercentEncoding(fields[0]),
             QByteArray::fromPercentEncoding(fields[1]),
             {QByteArray::fromPercentEncoding(fields[2]).toStdString(), fields[3] == "H",
              QByteArray::fromPercentEncoding(fields[4]).toStdString(), fields[5] == "H"}});
    }
    return entries;
}

std::optional<RememberedMove> RememberedMoves::Find(const QByteArray& file,
                                                    const std::string& symbol) const {
    const QByteArray path = AbsoluteFile(file);
    const QByteArray code = QByteArray::fromStdString(symbol);
    for (const Entry& entry : Entries()) {
        if (entry.file == path && entry.symbol == code) {
            return entry.move;
        }
    }
    return std::nullopt;
}

void RememberedMoves::Remember(const QByteArray& file, const std::string& symbol,
                               const RememberedMove& move) {
    std::vector<Entry> entries = Entries();
    const QByteArray path = AbsoluteFile(file);
    const QByteArray code = QByteArray::fromStdString(symbol);
    std::erase_if(entries, [&](const Entry& e) { return e.file == path && e.symbol == code; });
    entries.insert(entries.begin(), Entry{path, code, move});
    if (entries.size() > kMost) {
        entries.resize(kMost);
    }
    Write(entries);
}

void RememberedMoves::Forget(const QByteArray& file, const std::string& symbol) {
    std::vector<Entry> entries = Entries();
    const QByteArray path = AbsoluteFile(file);
    const QByteArray code = QByteArray::fromStdString(symbol);
    if (std::erase_if(entries, [&](const Entry& e) { return e.file == path && e.symbol == code; }) >
        0) {
        Write(entries);
    }
}

void RememberedMoves::Write(const std::vector<Entry>& entries) const {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly)) {
        return;
    }
    for (const Entry& e : entries) {
        out.write(Encoded(e.file) + '\t' + Encoded(e.symbol) + '\t' + Encoded(e.move.lowDate) +
                  '\t' + (e.move.lowAtHigh ? "H" : "L") + '\t' + Encoded(e.move.highDate) + '\t' +
                  (e.move.highAtHigh ? "H" : "L") + '\n');
    }
    out.commit();
}

}  // namespace kestova
