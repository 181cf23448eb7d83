// SPDX-License-Identifier: GPL-3.0-or-later
// One window per display: a second start hands its file to the first over a local socket.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <future>

#include "single_instance.h"
#include "test_support.h"

namespace kestova {
namespace {

// A second start runs in a process of its own; here a thread stands in for it, while this
// thread's event loop serves the first.
bool HandOverFromAnotherStart(const QString& name, const QString& file) {
    auto answer =
        std::async(std::launch::async, [&] { return SingleInstance::HandOver(name, file); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    return answer.get();
}

class SingleInstanceTest : public ::testing::Test {
protected:
    QString Name() const { return QString::fromStdString((dir.Path() / "kestova-_0").string()); }
    testing_support::ScratchDir dir;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsFileToTheFirstAsAnAbsolutePath) {
    SingleInstance first;
    ASSERT_TRUE(first.Listen(Name()));
    QSignalSpy asked(&first, &SingleInstance::Asked);

    EXPECT_TRUE(HandOverFromAnotherStart(Name(), QStringLiteral("prices/600519.csv")));
    ASSERT_TRUE(asked.size() == 1 || asked.wait(2000));
    EXPECT_EQ(asked.at(0).at(0).toString(), QDir::current().absoluteFilePath("prices/600519.csv"));

    // Without a file it only asks the window to come forward.
    EXPECT_TRUE(HandOverFromAnotherStart(Name(), QString()));
    ASSERT_TRUE(asked.size() == 2 || asked.wait(2000));
    EXPECT_EQ(asked.at(1).at(0).toString(), QString());
}

TEST_F(SingleInstanceTest, WithNoneRunningTheStartGoesOnAndTakesOverALeftSocket) {
    EXPECT_FALSE(SingleInstance::HandOver(Name(), QStringLiteral("/a.csv")));

    // A socket left by a program that ended without closing it: nobody answers on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = Name().toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_FALSE(SingleInstance::HandOver(Name(), QStringLiteral("/a.csv")));

    SingleInstance next;
    EXPECT_TRUE(next.Listen(Name()));
    QSignalSpy asked(&next, &SingleInstance::Asked);
    EXPECT_TRUE(HandOverFromAnotherStart(Name(), QStringLiteral("/a.csv")));
    ASSERT_TRUE(asked.size() == 1 || asked.wait(2000));
}

TEST_F(SingleInstanceTest, ARequestOfAnythingElseOpensNothing) {
    SingleInstance first;
    ASSERT_TRUE(first.Listen(Name()));
    QSignalSpy asked(&first, &SingleInstance::Asked);
    for (const QByteArray& request :
         {QByteArray("open relative.csv\n"), QByteArray("delete /etc/passwd\n"),
          QByteArray(70 * 1024, 'x')}) {
        auto sent = std::async(std::launch::async, [&] {
            QLocalSocket socket;
            socket.connectToServer(Name());
            socket.waitForConnected(2000);
            socket.write(request);
            socket.waitForBytesWritten(2000);
            socket.waitForReadyRead(300);
        });
        while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(asked.size(), 0) << request.left(20).toStdString();
    }
}

}  // namespace
}  // namespace kestova
