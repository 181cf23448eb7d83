// SPDX-License-Identifier: GPL-3.0-or-later
// One window per display: a second start hands its file to the first over a local socket.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <future>

#include "single_instance.h"
#include "test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define KESTOVA_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTOVA_TESTS_UNDER_ASAN 1
#endif
#endif

namespace kestova {
namespace {

using Result = SingleInstance::HandOverResult;

// A second start runs in a process of its own; here a thread stands in for it, while this
// thread's event loop serves the first.
Result HandOverFromAnotherStart(const QString& name, const QByteArray& file) {
    auto answer =
        std::async(std::launch::async, [&] { return SingleInstance::HandOver(name, file); });
    while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    return answer.get();
}

// A socket file at `path`: bound, and listening or not; a socket bound nowhere for none.
int BoundSocket(const QString& path, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (path.isEmpty()) {
        return fd;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
        EXPECT_EQ(::listen(fd, 8), 0);
    }
    return fd;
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

    EXPECT_EQ(HandOverFromAnotherStart(Name(), "prices/600519.csv"), Result::Taken);
    ASSERT_TRUE(asked.size() == 1 || asked.wait(2000));
    EXPECT_EQ(asked.at(0).at(0).toByteArray(),
              QFile::encodeName(QDir::current().absoluteFilePath("prices/600519.csv")));

    // Without a file it only asks the window to come forward.
    EXPECT_EQ(HandOverFromAnotherStart(Name(), QByteArray()), Result::Taken);
    ASSERT_TRUE(asked.size() == 2 || asked.wait(2000));
    EXPECT_EQ(asked.at(1).at(0).toByteArray(), QByteArray());
}

// A name's bytes come through as they are: a line break is part of the name, not the end of
// the request, and a name in GB18030 is not made UTF-8 on the way.
TEST_F(SingleInstanceTest, ANamesBytesComeThroughAsTheyAre) {
    SingleInstance first;
    ASSERT_TRUE(first.Listen(Name()));
    QSignalSpy asked(&first, &SingleInstance::Asked);
    const QByteArray names[] = {QByteArray("/d/a.csv\nb.csv"), QByteArray("/d/\xC8\xD5.csv"),
                                QByteArray("/d/100%25 sure.csv")};
    for (const QByteArray& name : names) {
        EXPECT_EQ(HandOverFromAnotherStart(Name(), name), Result::Taken);
        ASSERT_TRUE(asked.size() > 0 || asked.wait(2000));
        EXPECT_EQ(asked.takeFirst().at(0).toByteArray(), name);
    }
}

TEST_F(SingleInstanceTest, WithNoneRunningTheStartGoesOnAndTakesOverALeftSocket) {
    EXPECT_EQ(SingleInstance::HandOver(Name(), "/a.csv"), Result::NoProgram);

    // A socket left by a program that ended without closing it: nobody answers on it.
    ::close(BoundSocket(Name(), false));
    EXPECT_EQ(SingleInstance::HandOver(Name(), "/a.csv"), Result::NoProgram);

    SingleInstance next;
    EXPECT_TRUE(next.Listen(Name()));
    QSignalSpy asked(&next, &SingleInstance::Asked);
    EXPECT_EQ(HandOverFromAnotherStart(Name(), "/a.csv"), Result::Taken);
    ASSERT_TRUE(asked.size() == 1 || asked.wait(2000));
}

// A window that does not answer (stopped, or slow) keeps its socket: the next start runs
// alone instead of taking the socket over, and the window can be reached once it goes on.
TEST_F(SingleInstanceTest, AWindowThatDoesNotAnswerKeepsItsSocket) {
    const int stopped = BoundSocket(Name(), true);  // accepts connections, answers none
    // A short wait: the program's own is two seconds.
    EXPECT_EQ(SingleInstance::HandOver(Name(), "/a.csv", 50), Result::NoAnswer);
    SingleInstance next;
    EXPECT_FALSE(next.Listen(Name()));
    EXPECT_TRUE(QFileInfo::exists(Name())) << "the socket stays";
    ::close(stopped);
}

// The socket goes only where no other user can write: the session's runtime folder, the
// user's own; without one (a plain X session, su, ssh -X), a folder of the user's own in /tmp,
// made for the user alone; where that is not the user's alone either, the program runs alone.
TEST_F(SingleInstanceTest, TheSocketGoesOnlyWhereNoOtherUserCanWrite) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString own = QString::fromStdString((dir.Path() / "own").string());
    const QString shared = QString::fromStdString((dir.Path() / "shared").string());
    const QString fallback = QStringLiteral("/tmp/kestova-%1").arg(::getuid());
    QDir().mkpath(own);
    QDir().mkpath(shared);
    ::chmod(QFile::encodeName(own).constData(), 0700);
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    struct Case {
        const char* name;
        QByteArray folder;
        QString used;
    } const cases[] = {
        {"the user's own folder", QFile::encodeName(own), own},
        {"a folder every user can write", QFile::encodeName(shared), fallback},
        {"none", QByteArray(), fallback},
        {"a relative folder", QByteArray("run"), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folder.isNull()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else {
            qputenv("XDG_RUNTIME_DIR", c.folder);
        }
        const std::optional<QString> name = SingleInstance::DefaultName();
        ASSERT_TRUE(name.has_value());
        EXPECT_TRUE(name->startsWith(c.used + "/kestova-")) << name->toStdString();
    }
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());

    // A fallback others may enter is not used.
    qunsetenv("XDG_RUNTIME_DIR");
    ::chmod(QFile::encodeName(fallback).constData(), 0755);
    EXPECT_FALSE(SingleInstance::DefaultName().has_value());
    ::chmod(QFile::encodeName(fallback).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST_F(SingleInstanceTest, TheOtherSideIsThisUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(PeerIsThisUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST_F(SingleInstanceTest, ARequestOfAnythingElseOpensNothing) {
    SingleInstance first;
    ASSERT_TRUE(first.Listen(Name()));
    QSignalSpy asked(&first, &SingleInstance::Asked);
    for (const QByteArray& request :
         {QByteArray("open relative.csv\n"), QByteArray("delete /etc/passwd\n"),
          QByteArray("open /d/a%00b.csv\n"), QByteArray(70 * 1024, 'x')}) {
        auto sent = std::async(std::launch::async, [&] {
            const int fd = BoundSocket(QString(), false);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = Name().toLocal8Bit();
            std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ::send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL);
                pollfd answer{fd, POLLIN, 0};
                ::poll(&answer, 1, 300);
            }
            ::close(fd);
        });
        while (sent.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(asked.size(), 0) << request.left(20).toStdString();
    }
}

// Two starts at one moment give one window: the second hands its file to the first and ends,
// in every try.
TEST_F(SingleInstanceTest, TwoStartsAtOneMomentGiveOneWindow) {
#ifdef KESTOVA_TESTS_UNDER_ASAN
    GTEST_SKIP() << "a window under the sanitizers may start slower than a start waits for it";
#endif
    const char* program = std::getenv("KESTOVA_WINDOW");
    if (!program) {
        GTEST_SKIP() << "KESTOVA_WINDOW names no program";
    }
    ::chmod(dir.Path().c_str(), 0700);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.Path().string()));
    environment.insert("XDG_STATE_HOME", QString::fromStdString(dir.Path().string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("DISPLAY", "one-moment");
    environment.remove("WAYLAND_DISPLAY");
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QProcess first;
        QProcess second;
        for (QProcess* start : {&first, &second}) {
            start->setProcessEnvironment(environment);
            start->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            start->start(QString::fromLocal8Bit(program), {});
        }
        ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
        // One of them hands over and ends; the other stays, the one window.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return first.state() == QProcess::NotRunning ||
                       second.state() == QProcess::NotRunning;
            },
            10000))
            << "two windows";
        QProcess& ended = first.state() == QProcess::NotRunning ? first : second;
        QProcess& window = &ended == &first ? second : first;
        EXPECT_EQ(ended.exitCode(), 0);
        EXPECT_EQ(window.state(), QProcess::Running) << "no window";
        window.terminate();
        ASSERT_TRUE(window.waitForFinished(5000));
    }
}

}  // namespace
}  // namespace kestova
