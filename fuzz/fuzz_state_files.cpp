// SPDX-License-Identifier: GPL-3.0-or-later
// The window's state files over any bytes: the lists of recent files and of moves picked read
// without a crash, and what is remembered on top of them is read back as it was remembered.
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "recent_files.h"
#include "remembered_moves.h"

namespace {

QString Folder() {
    static const QString folder = [] {
        char name[] = "/tmp/kestova-fuzz-state-XXXXXX";
        return QString::fromLocal8Bit(::mkdtemp(name));
    }();
    return folder;
}

void Put(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(bytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString moves = Folder() + "/picked-moves";
    const QString recent = Folder() + "/recent-files";
    Put(moves, bytes);
    Put(recent, bytes);

    kestova::RememberedMoves remembered(moves);
    // A name and a symbol taken from the bytes themselves: tabs, line ends, any byte.
    const QByteArray file = "/fuzz/" + bytes.left(40);
    const std::string symbol = bytes.mid(40, 12).toStdString();
    remembered.Find(file, symbol);
    kestova::RememberedMove move;
    move.low = {bytes.mid(52, 10).toStdString(), true, 1.5, 0.25};
    move.high = {bytes.mid(62, 10).toStdString(), false, 12.125, 7};
    remembered.Remember(file, symbol, move);
    if (remembered.Find(file, symbol) != move) {
        std::abort();  // what was remembered does not read back
    }

    kestova::RecentFiles list(recent);
    list.Files();
    const QString path = QStringLiteral("/fuzz/") + QString::fromUtf8(bytes.left(30)).remove(u'\n');
    list.Add(path);
    if (list.Files().value(0) != QFileInfo(path).absoluteFilePath()) {
        std::abort();
    }
    return 0;
}
