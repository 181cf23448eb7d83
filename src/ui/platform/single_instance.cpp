// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace kestova {
namespace {

// One request per connection: "open <path>\n" (the path's bytes percent-encoded, so that a
// line break or a byte that is no UTF-8 comes through as it is) or "show\n"; the answer is
// "ok\n".
constexpr qsizetype kLongestRequest = 64 * 1024;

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

// The address of the socket file `path`; false for a path too long for one.
bool AddressOf(const QByteArray& path, sockaddr_un& address) {
    address = {};
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

// A socket descriptor closed when it goes out of scope.
struct Descriptor {
    int fd;
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

// Waits up to `waitMs` for `fd` to be ready for `events`.
bool Ready(int fd, short events, int waitMs) {
    pollfd wanted{fd, events, 0};
    for (;;) {
        const int result = ::poll(&wanted, 1, waitMs);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        return result > 0;
    }
}

// Connects to the socket file `path` without waiting on a full queue: 0, or the error.
int ConnectTo(int fd, const QByteArray& path, int waitMs) {
    sockaddr_un address{};
    if (!AddressOf(path, address)) {
        return ENAMETOOLONG;
    }
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        return 0;
    }
    if (errno != EINPROGRESS && errno != EAGAIN) {
        return errno;
    }
    // A queue that is full: the program is busy, or stopped.
    return Ready(fd, POLLOUT, waitMs) ? 0 : ETIMEDOUT;
}

// Whether something answers a connection to the socket file `path`: false only where the
// connection is refused (a socket file no program listens on any more).
bool MayBeAlive(const QByteArray& path) {
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0) {
        return true;
    }
    sockaddr_un address{};
    if (!AddressOf(path, address)) {
        return true;
    }
    const int result = ::connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    return !(result != 0 && (errno == ECONNREFUSED || errno == ENOENT));
}

// A folder of this user's alone: an absolute path, a folder (no link), owned, no access for
// others.
bool IsPrivateFolder(const QByteArray& folder) {
    struct stat st {};
    return folder.startsWith('/') && ::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

}  // namespace

bool PeerIsThisUser(int socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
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
    // Only the user's own folder: another user could listen first in a shared one. Without a
    // runtime folder (a plain X session, su, ssh -X) one of the user's own in /tmp, made for
    // the user alone.
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (!IsPrivateFolder(folder)) {
        folder = "/tmp/kestova-" + QByteArray::number(::getuid());
        ::mkdir(folder.constData(), 0700);
        if (!IsPrivateFolder(folder)) {
            return std::nullopt;
        }
    }
    return QString::fromLocal8Bit(folder) + QStringLiteral("/kestova-") + safe.left(40);
}

SingleInstance::HandOverResult SingleInstance::Claim(const QString& name, const QByteArray& file) {
    // Two starts at one moment: the second waits until the first listens (or handed over),
    // so that never both find nobody and listen.
    const QByteArray lockPath = name.toLocal8Bit() + ".lock";
    const Descriptor lock(
        ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.fd >= 0) {
        while (::flock(lock.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    const HandOverResult result = HandOver(name, file);
    if (result == HandOverResult::NoProgram) {
        Listen(name);
    }
    return result;  // the lock goes with its descriptor
}

SingleInstance::HandOverResult SingleInstance::HandOver(const QString& name, const QByteArray& file,
                                                        int waitMs) {
    const QByteArray path = name.toLocal8Bit();
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0) {
        return HandOverResult::NoProgram;
    }
    const int refused = ConnectTo(socket.fd, path, waitMs);
    if (refused != 0) {
        return refused == ECONNREFUSED || refused == ENOENT || !MayBeAlive(path)
                   ? HandOverResult::NoProgram
                   : HandOverResult::NoAnswer;
    }
    // A program of another user is never handed a path.
    if (!PeerIsThisUser(socket.fd)) {
        return HandOverResult::NoAnswer;
    }
    const QByteArray request = file.isEmpty()
                                   ? QByteArray("show\n")
                                   : "open " + Absolute(file).toPercentEncoding("/") + '\n';
    for (qsizetype sent = 0; sent < request.size();) {
        if (!Ready(socket.fd, POLLOUT, waitMs)) {
            return HandOverResult::NoAnswer;
        }
        const ssize_t wrote = ::send(socket.fd, request.constData() + sent,
                                     static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
        if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
            return HandOverResult::NoAnswer;
        }
        sent += wrote > 0 ? wrote : 0;
    }
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < 16) {
        if (!Ready(socket.fd, POLLIN, waitMs)) {
            return HandOverResult::NoAnswer;
        }
        char buffer[16];
        const ssize_t got = ::recv(socket.fd, buffer, sizeof buffer, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
            break;
        }
        answer.append(buffer, got > 0 ? got : 0);
    }
    return answer == "ok\n" ? HandOverResult::Taken : HandOverResult::NoAnswer;
}

bool SingleInstance::Listen(const QString& name) {
    // A socket left by a program that ended without closing it is taken over; one a program
    // may still answer on (a stopped or slow window) never is.
    const QByteArray path = name.toLocal8Bit();
    sockaddr_un address{};
    if (listening_ >= 0 || !AddressOf(path, address)) {
        return false;
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode) || MayBeAlive(path) || ::unlink(path.constData()) != 0) {
            return false;
        }
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    // The folder is the user's alone; the socket is too.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.constData(), 0600) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    listening_ = fd;
    path_ = path;
    auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

SingleInstance::~SingleInstance() {
    if (listening_ >= 0) {
        ::close(listening_);
        ::unlink(path_.constData());
    }
}

void SingleInstance::Accept() {
    for (;;) {
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;  // none waits any more
        }
        // Only the user's own programs are obeyed.
        if (!PeerIsThisUser(fd)) {
            ::close(fd);
            continue;
        }
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this,
                [this, fd, received, notifier] { Read(fd, *received, notifier); });
        Read(fd, *received, notifier);
    }
}

void SingleInstance::Read(int fd, QByteArray& received, QSocketNotifier* notifier) {
    if (!notifier->isEnabled()) {
        return;  // answered, or given up
    }
    bool ended = false;
    for (;;) {
        char buffer[4096];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            received.append(buffer, got);
            continue;
        }
        ended = got == 0 || (errno != EAGAIN && errno != EINTR);
        break;
    }
    auto close = [&] {
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
    };
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        if (ended || received.size() > kLongestRequest) {
            close();
        }
        return;
    }
    ::send(fd, "ok\n", 3, MSG_NOSIGNAL | MSG_DONTWAIT);
    close();
    if (const std::optional<QByteArray> file = FileOfRequest(received.left(end))) {
        emit Asked(*file);
    }
}

std::optional<QByteArray> FileOfRequest(const QByteArray& line) {
    if (line == "show") {
        return QByteArray();
    }
    if (line.startsWith("open ")) {
        const QByteArray file = QByteArray::fromPercentEncoding(line.mid(5));
        if (file.startsWith('/') && !file.contains('\0')) {
            return file;
        }
    }
    return std::nullopt;
}

}  // namespace kestova
