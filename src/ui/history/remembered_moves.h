// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

#include "session/remembered_move.h"
#include "state_files.h"

namespace kestova {

// The moves picked by hand, one per file and symbol, newest first, in a file of their own under
// the user's XDG state folder (beside the recent files; never in data.ini). A line holds the
// file's absolute path (its bytes, which need not be UTF-8), the symbol and the move (each end's
// date and L or H, then the high and the low of each end's bar), percent-encoded and separated
// by tabs; a line of an earlier version, without the bars' prices, is read as a move whose
// bars cannot be told again. As with the recent files, only a regular file is
// read, and only its start; remembering never stands in the way of opening a file.
class RememberedMoves {
public:
    static constexpr int kMost = 500;
    static constexpr qsizetype kMostBytes = 512 * 1024;

    explicit RememberedMoves(QString path);
    // The moves' path in the state folder `stateFolder`.
    static QString PathIn(const QString& stateFolder);

    std::optional<RememberedMove> Find(const QByteArray& file, const std::string& symbol) const;
    void Remember(const QByteArray& file, const std::string& symbol, const RememberedMove& move);
    void Forget(const QByteArray& file, const std::string& symbol);

private:
    KeyedStateFile file_;
};

}  // namespace kestova
