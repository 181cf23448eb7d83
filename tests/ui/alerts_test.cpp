// SPDX-License-Identifier: GPL-3.0-or-later
// Levels that keep watch: an alert set on a level fires on the desktop, through a real session
// bus and a notification service of the tests' own, when a reload of the file brings a bar
// whose close crosses it; where no service runs, the window says so once.
#include <QAction>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "alerts_dialog.h"
#include "price_window.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

class Alerts : public WindowTest {
protected:
    void SetUp() override {
        // A session bus of the test's own, named before the window first asks for one.
        bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted(5000) || !bus_.waitForReadyRead(5000)) {
            GTEST_SKIP() << "no dbus-daemon to run a session bus";
        }
        const QByteArray address = bus_.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        service_.setProcessEnvironment(env);
        service_.start(QString::fromLocal8Bit(qgetenv("KESTOVA_FAKE_NOTIFICATIONS")),
                       {QString::fromStdString(record_.string())});
        ASSERT_TRUE(service_.waitForReadyRead(5000)) << service_.readAllStandardError().data();
        ASSERT_EQ(service_.readLine().trimmed(), "ready");
        Start();
        ShowActive();
    }
    void TearDown() override {
        service_.kill();
        service_.waitForFinished();
        bus_.kill();
        bus_.waitForFinished();
    }
    std::string Recorded() const {
        std::ifstream in(record_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    testing_support::ScratchDir files;
    std::filesystem::path record_ = files.Path() / "notifications";
    QProcess bus_;
    QProcess service_;
};

TEST_F(Alerts, AnAlertFiresOnceOnTheDesktopWhenANewCloseCrossesItsLevel) {
    // A rise from 10 to 32: its pullback 0.5 at 21; the last close 31.
    const std::string rows = testing_support::RisingMarch();
    const std::filesystem::path file = files.Write("600519.csv", rows);
    window->OpenHistory(QString::fromStdString(file.string()));
    WaitForTheFile();
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    prompter.alertsAnswer = [](AlertsDialog& dialog) {
        dialog.Choose("0.5", AlertKind::CrossDown);
    };
    view->findChild<QAction*>(QLatin1String(names::kAlertsAction))->trigger();
    prompter.alertsAnswer = [](AlertsDialog& dialog) { dialog.Choose("0.5", AlertKind::CrossUp); };
    view->findChild<QAction*>(QLatin1String(names::kAlertsAction))->trigger();

    // The day's bar falls through 21, then one stays below it: one notification.
    std::ofstream(file, std::ios::app) << "2024-03-21,31,31,19,20\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorded().empty(); }, 5000));
    std::ofstream(file, std::ios::app) << "2024-03-22,20,21,19,20.5\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->WholeChart().bars.size() == 22; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(Recorded(),
              "600519 0.5 下穿\t价位 21.00，收盘 20.00（2024-03-21）\tmessage-new-instant\n");

    // Without the service, the window says so once and keeps the alert in its list.
    service_.kill();
    service_.waitForFinished();
    std::ofstream(file, std::ios::app) << "2024-03-25,20.5,23,20,22\n";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->StatusLine()->text().contains(QStringLiteral("没有通知服务")); }, 8000))
        << view->StatusLine()->text().toStdString();
    EXPECT_TRUE(view->StatusLine()->text().startsWith(QStringLiteral("600519 0.5 上穿")));
    prompter.messages.clear();
    view->findChild<QAction*>(QLatin1String(names::kFiredAlertsAction))->trigger();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].count(u'\n'), 1) << "two alerts fired";
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("0.5 下穿")));
    EXPECT_TRUE(prompter.messages[0].contains(QStringLiteral("0.5 上穿")));
    view->close();
}

// In a market, the alerts of a symbol not on screen fire too, when its file is written again.
TEST_F(Alerts, AMarketsAlertsFireForEverySymbolWhoseFileChanged) {
    const std::string rows = testing_support::RisingMarch();
    const std::filesystem::path a = files.Write("market/A.csv", rows);
    const std::filesystem::path b = files.Write("market/B.csv", rows);
    window->OpenHistory(QString::fromStdString(a.parent_path().string()));
    WaitForTheFile();
    PriceWindow* view = window->PriceView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->windowTitle().endsWith(" A")) << view->windowTitle().toStdString();
    // B's 0.5 alert, set while B is shown; then back to A.
    QTest::keyClick(view, Qt::Key_PageDown);
    WaitForTheFile();
    ASSERT_TRUE(view->windowTitle().endsWith(" B")) << view->windowTitle().toStdString();
    prompter.alertsAnswer = [](AlertsDialog& dialog) {
        dialog.Choose("0.5", AlertKind::CrossDown);
    };
    view->findChild<QAction*>(QLatin1String(names::kAlertsAction))->trigger();
    QTest::keyClick(view, Qt::Key_PageUp);
    WaitForTheFile();
    ASSERT_TRUE(view->windowTitle().endsWith(" A"));
    QTest::qWait(500);  // B read for its start

    // B's file written in place: its close falls through 21 while A stays on screen.
    std::ofstream(b, std::ios::app) << "2024-03-21,31,31,19,20\n";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Recorded().empty(); }, 8000));
    EXPECT_EQ(Recorded(),
              "B 0.5 下穿\t价位 21.00，收盘 20.00（2024-03-21）\tmessage-new-instant\n");
    EXPECT_TRUE(view->windowTitle().endsWith(" A"));
    view->close();
}

}  // namespace
}  // namespace kestova
