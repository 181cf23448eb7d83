// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace kestova {

// One window per user and display. The first program listens on a local socket in the
// user's runtime folder (mode 0700, the socket itself the user's alone); a later start hands
// it the file it was given, or just asks it to come forward, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket for this user and this display: $XDG_RUNTIME_DIR/kestova-<display>.
    static QString DefaultName();

    // Asks a running program on `name` to open `file` (empty: to come forward): true when it
    // answered that it took it, false when none answers within a second or two.
    static bool HandOver(const QString& name, const QString& file);

    // Listens on `name`, taking over a socket that no program answers on any more. False when
    // it cannot: the program then runs alone, as it did before.
    bool Listen(const QString& name);

signals:
    // Another start asked for `file` (an absolute path; empty: only to come forward).
    void Asked(const QString& file);

private:
    void Answer();

    QLocalServer server_;
};

}  // namespace kestova
