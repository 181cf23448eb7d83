// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;

namespace kestova {

// One window per user and display. The first program listens on a local socket in the user's
// own runtime folder; a later start hands it the file it was given, or just asks it to come
// forward, and ends. Only the user's own programs are listened to and answered: the socket is
// made nowhere another user can write, and each side checks the other's user. Plain sockets
// and the event loop's notifiers: no network library is loaded before the window shows.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    SingleInstance() = default;
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The socket for this user and this display: $XDG_RUNTIME_DIR/kestova-<display>, where
    // that folder is the user's alone (owned, no access for others), else in
    // /tmp/kestova-<uid> (made 0700, and checked the same); nothing where neither is, and the
    // program runs alone.
    static std::optional<QString> DefaultName();

    enum class HandOverResult {
        Taken,      // the running program took it
        NoProgram,  // nobody listens there: this start is the first
        NoAnswer,   // something listens and does not answer (a stopped window): run alone
    };
    // How long a start waits for each step of a hand-over: a window that takes longer is taken
    // to be stopped.
    static constexpr int kAnswerWaitMs = 2000;
    // Asks a running program on `name` to open `file` (the path's bytes as given; empty: only
    // to come forward). Waits at most `waitMs` for each step.
    static HandOverResult HandOver(const QString& name, const QByteArray& file,
                                   int waitMs = kAnswerWaitMs);

    // A start's claim: hands `file` over (HandOver) and, where no program runs, listens on
    // `name`; both under a lock beside the socket, so that of two starts at one moment one
    // listens and the other hands over.
    HandOverResult Claim(const QString& name, const QByteArray& file);

    // Listens on `name`, taking over a socket that a program left behind (connecting to it is
    // refused), never one a program may still answer on. False when it cannot: the program
    // then runs alone.
    bool Listen(const QString& name);

signals:
    // Another start asked for `file` (an absolute path's bytes; empty: only to come forward).
    void Asked(const QByteArray& file);

private:
    // Takes the connections waiting on the socket.
    void Accept();
    // Reads what the connection `fd` sent so far; answers and closes it once a request came.
    void Read(int fd, QByteArray& received, QSocketNotifier* notifier);

    int listening_ = -1;
    QByteArray path_;  // the socket file, removed when the program ends
};

// What a request line (without its line end) asks for: a file (an absolute path's bytes, with no
// NUL), or to come forward (empty); nothing for a line that is no request.
std::optional<QByteArray> FileOfRequest(const QByteArray& line);

// Whether the peer of a connected local socket is a process of this user.
bool PeerIsThisUser(int socket);

}  // namespace kestova
