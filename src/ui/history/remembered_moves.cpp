// SPDX-License-Identifier: GPL-3.0-or-later
#include "remembered_moves.h"

#include <QDir>
#include <QFile>
#include <QList>

#include "numbers/number_format.h"
#include "state_files.h"

#include <algorithm>
#include <vector>

namespace kestova {
namespace {

// A bar's price as written by PriceText, read back to the same double; nothing for another
// text.
std::optional<double> Price(const QByteArray& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QByteArray PriceText(const std::optional<double>& price) {
    return price ? QByteArray::fromStdString(ShortestText(*price)) : QByteArray("-");
}

}  // namespace

QString RememberedMoves::PathIn(const QString& stateFolder) {
    return stateFolder + QStringLiteral("/picked-moves");
}

std::vector<RememberedMoves::Entry> RememberedMoves::Entries() const {
    std::vector<Entry> entries;
    const QByteArray text = ReadStateFile(path_, kMostBytes);
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if ((fields.size() != 6 && fields.size() != 10) || (fields[3] != "L" && fields[3] != "H") ||
            (fields[5] != "L" && fields[5] != "H")) {
            continue;  // a line cut at the end of what is read, or none of ours
        }
        RememberedMove move;
        move.low.date = QByteArray::fromPercentEncoding(fields[2]).toStdString();
        move.low.atHigh = fields[3] == "H";
        move.high.date = QByteArray::fromPercentEncoding(fields[4]).toStdString();
        move.high.atHigh = fields[5] == "H";
        if (fields.size() == 10) {
            move.low.barHigh = Price(fields[6]);
            move.low.barLow = Price(fields[7]);
            move.high.barHigh = Price(fields[8]);
            move.high.barLow = Price(fields[9]);
        }
        entries.push_back({QByteArray::fromPercentEncoding(fields[0]),
                           QByteArray::fromPercentEncoding(fields[1]), std::move(move)});
    }
    return entries;
}

std::optional<RememberedMove> RememberedMoves::Find(const QByteArray& file,
                                                    const std::string& symbol) const {
    const QByteArray path = AbsoluteFileBytes(file);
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
    const QByteArray path = AbsoluteFileBytes(file);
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
    const QByteArray path = AbsoluteFileBytes(file);
    const QByteArray code = QByteArray::fromStdString(symbol);
    if (std::erase_if(entries, [&](const Entry& e) { return e.file == path && e.symbol == code; }) >
        0) {
        Write(entries);
    }
}

void RememberedMoves::Write(const std::vector<Entry>& entries) const {
    QByteArray text;
    for (const Entry& e : entries) {
        text += StateField(e.file) + '\t' + StateField(e.symbol) + '\t' +
                StateField(e.move.low.date) + '\t' + (e.move.low.atHigh ? "H" : "L") + '\t' +
                StateField(e.move.high.date) + '\t' + (e.move.high.atHigh ? "H" : "L") + '\t' +
                PriceText(e.move.low.barHigh) + '\t' + PriceText(e.move.low.barLow) + '\t' +
                PriceText(e.move.high.barHigh) + '\t' + PriceText(e.move.high.barLow) + '\n';
    }
    WriteStateFile(path_, text);
}

}  // namespace kestova
