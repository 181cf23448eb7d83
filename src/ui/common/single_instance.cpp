// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace kestova {
namespace {

// One request per connection: "open <path>\n" or "show\n"; the answer is "ok\n".
constexpr int kWaitMs = 2000;
constexpr qint64 kLongestRequest = 64 * 1024;

}  // namespace

QString SingleInstance::DefaultName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) {
        display = qEnvironmentVariable("DISPLAY");
    }
    QString safe;
    for (const QChar c : display) {
        safe += c.isLetterOrNumber() || c == u'-' ? c : u'_';
    }
    // Qt makes the folder (0700) where the session has none.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString folder = runtime.isEmpty() ? QDir::tempPath() : runtime;
    return folder + QStringLiteral("/kestova-") + safe.left(40);
}

bool SingleInstance::HandOver(const QString& name, const QString& file) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kWaitMs)) {
        return false;
    }
    const QByteArray request = file.isEmpty()
                                   ? QByteArray("show\n")
                                   : "open " + QFileInfo(file).absoluteFilePath().toUtf8() + '\n';
    socket.write(request);
    if (!socket.waitForBytesWritten(kWaitMs)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kWaitMs)) {
            return false;
        }
    }
    return socket.readLine() == "ok\n";
}

bool SingleInstance::Listen(const QString& name) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name)) {
        // Left by a program that ended without closing it: nobody answered on it.
        if (server_.serverError() != QAbstractSocket::AddressInUseError ||
            !QLocalServer::removeServer(name) || !server_.listen(name)) {
            return false;
        }
    }
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::Answer);
    return true;
}

void SingleInstance::Answer() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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
                emit Asked(QString());
            } else if (line.startsWith("open ")) {
                const QString file = QString::fromUtf8(line.mid(5));
                if (QDir::isAbsolutePath(file)) {
                    emit Asked(file);
                }
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();
    }
}

}  // namespace kestova
