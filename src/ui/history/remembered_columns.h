// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "state_files.h"

namespace kestova {

// The columns' roles (and the encoding) the user gave a file the reader could not read alone,
// one entry per file, newest first, in a file of their own under the user's XDG state folder,
// beside the moves picked. A line holds the file's absolute path (its bytes), the encoding
// (empty: the one the file's text shows) and the roles by position, comma-separated as
// --columns takes them, percent-encoded and separated by tabs. Only the file's start is read;
// remembering never stands in the way of opening a file.
class RememberedColumns {
public:
    static constexpr int kMost = 200;
    static constexpr qsizetype kMostBytes = 256 * 1024;

    struct Choice {
        std::optional<std::string> encoding;
        std::vector<std::string> roles;
        friend bool operator==(const Choice&, const Choice&) = default;
    };

    explicit RememberedColumns(QString path);
    // The file's path in the state folder `stateFolder`.
    static QString PathIn(const QString& stateFolder);

    std::optional<Choice> Find(const QByteArray& file) const;
    void Remember(const QByteArray& file, const Choice& choice);
    void Forget(const QByteArray& file);

private:
    KeyedStateFile file_;
};

}  // namespace kestova
