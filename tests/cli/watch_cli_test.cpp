// SPDX-License-Identifier: GPL-3.0-or-later
// --watch: a market's screen kept, its new events printed as the files are written again.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

namespace fs = std::filesystem;

// The watch's standard output, once it holds `lines` lines (or the wait is over).
std::string OutputOf(QProcess& watch, std::string& out, int lines) {
    for (int waited = 0; waited < 100 && std::count(out.begin(), out.end(), '\n') < lines;
         ++waited) {
        watch.waitForReadyRead(100);
        out += watch.readAllStandardOutput().toStdString();
    }
    return out;
}

// A market of two symbols, A closing at 17 and B at 18 after a rise from 10 to 20; their rows
// before the last, for a test to write them again.
std::string WriteMarket(const fs::path& folder) {
    fs::create_directories(folder);
    const std::string head =
        "date,open,high,low,close\n2024-01-01,10,10,10,10\n2024-01-02,10,20,10,20\n";
    std::ofstream(folder / "A.csv") << head << "2024-01-03,20,20,17,17\n";
    std::ofstream(folder / "B.csv") << head << "2024-01-03,20,20,18,18\n";
    return head;
}

// Files rewritten as exporters rewrite them: appended to, replaced by rename, written in two
// halves with a pause, removed. Each new event is printed once, with the time it was seen;
// SIGTERM ends the watch with status 0.
TEST_F(CliTest, WatchPrintsEachNewEventOnceAsTheFilesAreWritten) {
    const fs::path folder = scratch_.Path() / "market";
    const std::string head = WriteMarket(folder);
    QProcess watch;
    watch.start(QString::fromStdString(kLevelsProgram),
                {"--history", QString::fromStdString(folder.string()), "--ratios", "0.382,0.5",
                 "--near", "1", "--format", "jsonl", "--watch"});
    ASSERT_TRUE(watch.waitForStarted());
    std::string out;
    // The first reading: nothing near a level (17 and 18 are above 16.18 by far).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    out += watch.readAllStandardOutput().toStdString();
    EXPECT_EQ(out, "");

    // A's new bar closes at 15.1, within 1 % of 15: an event.
    std::ofstream(folder / "A.csv", std::ios::app) << "2024-01-04,17,17,15.1,15.1\n";
    OutputOf(watch, out, 1);
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(out.rfind("{\"seen\":\"", 0), 0u) << out;
    EXPECT_NE(out.find("\"symbol\":\"A\",\"mode\":\"pullback\",\"ratio\":\"0.5\",\"level\":15,"),
              std::string::npos)
        << out;

    // B replaced by rename, written in two halves: read once whole; its close at 16.2 is
    // within 1 % of 16.18. A written again with the same close near 15: not said twice.
    {
        std::ofstream part(folder / "B.csv.part");
        part << head << "2024-01-03,20,20,18,18\n2024-01-04,18,18,";
        part.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        part << "16.2,16.2\n";
    }
    fs::rename(folder / "B.csv.part", folder / "B.csv");
    std::ofstream(folder / "A.csv", std::ios::app) << "2024-01-05,15.1,15.2,15.05,15.05\n";
    OutputOf(watch, out, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    out += watch.readAllStandardOutput().toStdString();
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_NE(out.find("\"symbol\":\"B\",\"mode\":\"pullback\",\"ratio\":\"0.382\""),
              std::string::npos)
        << out;

    // Removed: said once on standard error.
    fs::remove(folder / "B.csv");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(5000));
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0);
    const std::string err = watch.readAllStandardError().toStdString();
    EXPECT_NE(err.find("B.csv was removed; its symbol is no longer watched"), std::string::npos)
        << err;
    EXPECT_EQ(err.find("was removed", err.find("was removed") + 1), std::string::npos);
}

// --notify: each new event also on the desktop, through the notification service of a session
// bus of the test's own; with the service gone, the events are still printed and that is said
// once.
TEST_F(CliTest, WatchNotifiesEachNewEventOnTheDesktop) {
    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
        GTEST_SKIP() << "no dbus-daemon to run a session bus";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QString::fromUtf8(bus.readLine().trimmed()));
    const fs::path record = scratch_.Path() / "notifications";
    QProcess service;
    service.setProcessEnvironment(env);
    service.start(QString::fromLocal8Bit(qgetenv("KESTOVA_FAKE_NOTIFICATIONS")),
                  {QString::fromStdString(record.string())});
    ASSERT_TRUE(service.waitForReadyRead(5000)) << service.readAllStandardError().data();
    ASSERT_EQ(service.readLine().trimmed(), "ready");

    const fs::path folder = scratch_.Path() / "market";
    WriteMarket(folder);
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(QString::fromStdString(kLevelsProgram),
                {"--history", QString::fromStdString(folder.string()), "--ratios", "0.382,0.5",
                 "--near", "1", "--format", "jsonl", "--watch", "--notify"});
    ASSERT_TRUE(watch.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string out = watch.readAllStandardOutput().toStdString();
    std::ofstream(folder / "A.csv", std::ios::app) << "2024-01-04,17,17,15.1,15.1\n";
    OutputOf(watch, out, 1);
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const auto recorded = [&] {
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(recorded(), "A\tabove 0.5 at 15: price 15.1, 0.66 % away\tmessage-new-instant\n");

    service.kill();
    service.waitForFinished();
    std::ofstream(folder / "B.csv", std::ios::app) << "2024-01-04,18,18,16.2,16.2\n";
    OutputOf(watch, out, 2);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(5000));
    EXPECT_EQ(watch.exitCode(), 0);
    const std::string err = watch.readAllStandardError().toStdString();
    EXPECT_NE(err.find("kestova-levels: --notify: no desktop notification shown"),
              std::string::npos)
        << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    bus.kill();
    bus.waitForFinished();
}

// A market's files written are read again alone: a file of the market that is no export is
// said at the first reading, and not again each time another file is written.
TEST_F(CliTest, WatchReadsAgainOnlyTheFilesWritten) {
    const fs::path folder = scratch_.Path() / "market";
    fs::create_directories(folder);
    const std::string head =
        "date,open,high,low,close\n2024-01-01,10,10,10,10\n2024-01-02,10,20,10,20\n";
    std::ofstream(folder / "A.csv") << head << "2024-01-03,20,20,17,17\n";
    std::ofstream(folder / "notes.csv") << "no prices here\n";
    QProcess watch;
    watch.start(QString::fromStdString(kLevelsProgram),
                {"--history", QString::fromStdString(folder.string()), "--ratios", "0.5", "--near",
                 "1", "--format", "jsonl", "--skip-bad", "--watch"});
    ASSERT_TRUE(watch.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string out = watch.readAllStandardOutput().toStdString();
    for (const char* close : {"15.1", "15.05"}) {
        std::ofstream(folder / "A.csv", std::ios::app)
            << "2024-01-0" << (close[4] == '\0' ? 4 : 5) << ",17,17," << close << "," << close
            << "\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    OutputOf(watch, out, 1);
    watch.terminate();
    ASSERT_TRUE(watch.waitForFinished(5000));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const std::string err = watch.readAllStandardError().toStdString();
    size_t said = 0;
    for (size_t at = err.find("notes.csv"); at != std::string::npos;
         at = err.find("notes.csv", at + 1)) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << err;
}

TEST_F(CliTest, WatchKeepsAScreenOfFiles) {
    for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--history", kHistory, "--watch"}, "--watch keeps a screen"},
             {{"--history", "-", "--near", "1", "--watch"}, "standard input cannot be read again"},
             {{"--low", "1", "--high", "2", "--watch"}, "--watch goes with --history"},
             {{"--history", kHistory, "--near", "1", "--notify"}, "--notify goes with --watch"},
             {{"--low", "1", "--high", "2", "--notify"}, "--notify goes with --history"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kestova::cli_testing
