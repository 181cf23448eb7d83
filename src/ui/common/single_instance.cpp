// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <climits>
#include <cstring>

namespace kestova {
namespace {

// One request per connection: "open <path>\n" (the path's bytes percent-encoded, so that a
// line break or a byte that is no UTF-8 comes through as it is) or "show\n"; the answer is
// "ok\n".
constexpr int kWaitMs = 2000;
constexpr qint64 kLongestRequest = 64 * 1024;

// The path's bytes made absolute against the working folder.
QByteArray Absolute(const QByteArray& file) {
    if (file.startsWith('/')) {
        return file;
    }
    char folder[PATH_MAX];
    if (!::getcwd(folder, sizeof folder)) {
        return file;
    }
    QByteArray absolute(folder);
    if (!absolute.endsWith('/')) {
        absolute += '/';
    }
    return absolute + file;
}

// Whether something answers a connection to the socket file `name`: false only where the
// connection is refused (a socket file no program listens on any more).
bool MayBeAlive(const QString& name) {
    const QByteArray path = name.toLocal8Bit();
    sockaddr_un address{};
    if (static_cast<size_t>(path.size()) >= sizeof address.sun_path) {
        return true;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return true;
    }
    const int result = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = errno;
    ::close(fd);
    return !(result != 0 && (error == ECONNREFUSED || error == ENOENT));
}

}  // namespace

bool PeerIsThisUser(qintptr socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
           peer.uid == ::getuid();
}

std::optional<QString> SingleInstance::DefaultName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
    }
    QString safe;
    for (const QChar c : display) {
        safe += c.isLetterOrNumber() || c == u'-' ? c : u'_';
    }
    // Only the user's own folder: another user could listen first in a shared one.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.startsWith('/') || ::lstat(runtime.constData(), &st) != 0 ||
        !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(runtime) + QStringLiteral("/kestova-") + safe.left(40);
}

SingleInstance::HandOverResult SingleInstance::HandOver(const QString& name,
                                                        const QByteArray& file) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs)) {
        return MayBeAlive(name) ? HandOverResult::NoAnswer : HandOverResult::NoProgram;
    }
    // A program of another user is never handed a path.
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return HandOverResult::NoAnswer;
    }
    const QByteArray request = file.isEmpty()
                                   ? QByteArray("show\n")
                                   : "open " + Absolute(file).toPercentEncoding("/") + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(kWaitMs)) {
        return HandOverResult::NoAnswer;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs)) {
            return HandOverResult::NoAnswer;
        }
    }
    return socket.readLine() == "ok\n" ? HandOverResult::Taken : HandOverResult::NoAnswer;
}

bool SingleInstance::Listen(const QString& name) {
    // A socket left by a program that ended without closing it is taken over; one a program
    // may still answer on (a stopped or slow window) never is. (Qt's listen would put its own
    // socket in its place whatever it is.)
    const QByteArray path = name.toLocal8Bit();
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || MayBeAlive(name) || !QLocalServer::removeServer(name)) {
            return false;
        }
    }
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name)) {
        return false;
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Answer);
    return true;
}

void SingleInstance::Answer() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Only the user's own programs are obeyed.
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        const QPointer<QLocalSocket> guard(socket);
        auto read = [this, guard] {
            if (!guard) {
                return;
            }
            if (!guard->canReadLine()) {
                if (guard->bytesAvailable() > kLongestRequest) {
                    guard->abort();
                }
                return;
            }
            const QByteArray line = guard->readLine().chopped(1);
            guard->write("ok\n");
            guard->flush();
            guard->disconnectFromServer();
            if (line == "show") {
                emit Asked(QByteArray());
            } else if (line.startsWith("open ")) {
                const QByteArray file = QByteArray::fromPercentEncoding(line.mid(5));
                if (file.startsWith('/') && !file.contains('\0')) {
                    emit Asked(file);
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();
    }
}

}  // namespace kestova
