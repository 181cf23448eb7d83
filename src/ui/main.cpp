// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "application.h"
#include "box_prompter.h"
#include "centring.h"
#include "fonts.h"
#include "main_window.h"
#include "settings/ratio_store.h"
#include "single_instance.h"
#include "state_files.h"
#include "system_shell.h"
#include "version.h"

namespace {

// Qt aborts with a long message when it has no display; say it in one line instead.
bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// The window is laid out in fixed pixels for its client area. Where the screen's work
// area (at the scale the user asked for, QT_SCALE_FACTOR=2 on a small screen say) is smaller
// than that and a frame, the program starts again once with the scale lowered so that it fits.
// The scale factor is read by Qt when it starts; this is the one way to change it for good.
void FitScaleToScreen(char** argv) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || std::getenv("KESTOVA_SCALE_FITTED")) {
        return;
    }
    const QRect area = screen->availableGeometry();
    // The client area and a window manager's frame.
    const double needWidth = kestova::MainWindow::kWidth + 16;
    const double needHeight = kestova::MainWindow::kHeight + 40;
    const double fit = std::min(area.width() / needWidth, area.height() / needHeight);
    if (fit >= 1) {
        return;
    }
    const char* asked = std::getenv("QT_SCALE_FACTOR");
    const double current = asked && std::atof(asked) > 0 ? std::atof(asked) : 1.0;
    const double lowered = std::floor(current * fit * 20) / 20;  // in steps of 5 %
    if (lowered <= 0 || lowered >= current) {
        return;
    }
    ::setenv("QT_SCALE_FACTOR", std::to_string(lowered).c_str(), 1);
    ::setenv("KESTOVA_SCALE_FITTED", "1", 1);
    ::execv("/proc/self/exe", argv);  // returns only when it fails: then go on as asked
}

constexpr const char* kUsage =
    "Usage: kestova [FILE]\n"
    "       kestova --help | --version\n"
    "\n"
    "Opens the Kestova window, which computes the golden-section price levels of a\n"
    "move. FILE, a price history (CSV or a trading program's text export), is read as\n"
    "a file dropped on the window: its latest swing fills the low and the high and\n"
    "the price view opens. kestova-levels prints the same levels on the command line.\n";

// What the command line asks before any window: help, the version, or a mistake. Qt's own
// options (one dash: -platform, -style ...) are left to Qt.
int Answered(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("kestova %s\n", kestova::kVersion);
            return 0;
        }
        if (arg.starts_with("--")) {
            std::fprintf(stderr,
                         "kestova: unknown option '%s'\nTry 'kestova --help' for more "
                         "information.\n",
                         arg.c_str());
            return 2;
        }
    }
    return -1;
}

// The price history named after the options Qt took (`argv` as Qt left it), if any, as the
// bytes given: a name need not be UTF-8. An option left over is an error.
std::optional<QByteArray> FileArgument(int argc, char** argv, int& status) {
    std::optional<QByteArray> file;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.startsWith('-') && arg != "-") {
            std::fprintf(stderr, "kestova: unknown option '%s'\n", arg.constData());
            status = 2;
        } else if (file) {
            std::fprintf(stderr, "kestova: one file at a time: '%s' is left\n", arg.constData());
            status = 2;
        } else {
            file = arg;
        }
    }
    return file;
}

// Runs work once, after a window's first paint: what the user need not see at once does not
// keep them from seeing the window. The window is drawn as its first exposure is handled;
// the work waits in the queue behind it.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> work)
        : QObject(&window), work_(std::move(work)) {
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> work_;
};

// `window` is shown.
void AfterFirstPaint(QWidget& window, std::function<void()> work) {
    new FirstPaintWatcher(window, std::move(work));
}

}  // namespace

int main(int argc, char** argv) {
    if (const int status = Answered(argc, argv); status >= 0) {
        return status;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "kestova: no display to open the window on (DISPLAY is not set)\n");
        return 1;
    }
    const QString title = kestova::ApplicationTitle(QString::fromLocal8Bit(argv[0]));
    kestova::BoxPrompter prompter(title);
    kestova::KestovaApplication app(argc, argv, prompter);
    FitScaleToScreen(argv);
    kestova::InstallFonts();
    // The launcher and the dock find the desktop entry, its name and icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Kestova"));

    int status = 0;
    const std::optional<QByteArray> file = FileArgument(argc, argv, status);
    if (status != 0) {
        return status;
    }

    // One window: a second start hands its file to the first and ends. Without a folder of the
    // user's own for the socket, or with a first window that does not answer (stopped), the
    // program runs alone.
    kestova::SingleInstance instance;
    if (const std::optional<QString> name = kestova::SingleInstance::DefaultName()) {
        if (instance.Claim(*name, file.value_or(QByteArray())) ==
            kestova::SingleInstance::HandOverResult::Taken) {
            return 0;
        }
    }

    kestova::SystemShell shell;
    kestova::MainWindow window(kestova::RatioStorePath(), kestova::StateFolder(), prompter, shell);

    // Centred on the screen the pointer is on (the primary one without it), never across the
    // seam of two monitors.
    if (const QRect area = kestova::AreaForNewWindow(); !area.isEmpty()) {
        kestova::CentreWindow(window, area);
    }
    window.show();
    // The icon's picture is read once the window has been drawn: finding a reader for it loads
    // every image format there is.
    AfterFirstPaint(window, [&prompter] {
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/kestova/icon.png")));
        // Without a face for its captions the window is boxes: it says so, and what to install.
        if (const QString warning = kestova::MissingChineseFontWarning(); !warning.isEmpty()) {
            std::fprintf(stderr, "kestova: %s\n", warning.toLocal8Bit().constData());
            prompter.ShowMessage(warning);
        }
    });
    if (file) {
        window.OpenHistory(*file);
    }
    QObject::connect(&instance, &kestova::SingleInstance::Asked, &window,
                     [&window](const QByteArray& asked) {
                         if (window.isMinimized()) {
                             window.showNormal();
                         }
                         window.raise();
                         window.activateWindow();
                         if (!asked.isEmpty()) {
                             window.OpenHistory(asked);
                         }
                     });
    return app.exec();
}
