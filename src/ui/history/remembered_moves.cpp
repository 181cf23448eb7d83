// SPDX-License-Identifier: GPL-3.0-or-later
#include "remembered_moves.h"

#include "numbers/number_format.h"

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

KeyedStateFile::Fields Key(const QByteArray& file, const std::string& symbol) {
    return {AbsoluteFileBytes(file), QByteArray::fromStdString(symbol)};
}

}  // namespace

RememberedMoves::RememberedMoves(QString path) : file_(std::move(path), 2, kMost, kMostBytes) {}

QString RememberedMoves::PathIn(const QString& stateFolder) {
    return stateFolder + QStringLiteral("/picked-moves");
}

std::optional<RememberedMove> RememberedMoves::Find(const QByteArray& file,
                                                    const std::string& symbol) const {
    const std::optional<KeyedStateFile::Fields> f = file_.Find(Key(file, symbol));
    const auto end = [](const QByteArray& field) { return field == "L" || field == "H"; };
    if (!f || (f->size() != 4 && f->size() != 8) || !end((*f)[1]) || !end((*f)[3])) {
        return std::nullopt;  // none of ours
    }
    RememberedMove move;
    move.low.date = (*f)[0].toStdString();
    move.low.atHigh = (*f)[1] == "H";
    move.high.date = (*f)[2].toStdString();
    move.high.atHigh = (*f)[3] == "H";
    if (f->size() == 8) {
        move.low.barHigh = Price((*f)[4]);
        move.low.barLow = Price((*f)[5]);
        move.high.barHigh = Price((*f)[6]);
        move.high.barLow = Price((*f)[7]);
    }
    return move;
}

void RememberedMoves::Remember(const QByteArray& file, const std::string& symbol,
                               const RememberedMove& move) {
    file_.Put(Key(file, symbol),
              {QByteArray::fromStdString(move.low.date), move.low.atHigh ? "H" : "L",
               QByteArray::fromStdString(move.high.date), move.high.atHigh ? "H" : "L",
               PriceText(move.low.barHigh), PriceText(move.low.barLow),
               PriceText(move.high.barHigh), PriceText(move.high.barLow)});
}

void RememberedMoves::Forget(const QByteArray& file, const std::string& symbol) {
    file_.Forget(Key(file, symbol));
}

}  // namespace kestova
