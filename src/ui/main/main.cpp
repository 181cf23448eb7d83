// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application.h"
#include "box_prompter.h"
#include "centring.h"
#include "fonts.h"
#include "main_window.h"
#include "ratios/ratio_store.h"
#include "system_shell.h"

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

// The window is laid out in fixed pixels for a 714 x 500 client area. Where the screen's work
// area (at the scale the user asked for, QT_SCALE_FACTOR=2 on a small screen say) is smaller
// than that and a frame, the program starts again once with the scale lowered so that it fits.
// The scale factor is read by Qt when it starts; this is the one way to change it for good.
void FitScaleToScreen(char** argv) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || std::getenv("KESTOVA_SCALE_FITTED")) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const double needWidth = 714 + 16;  // the client area and a window manager's frame
    const double needHeight = 500 + 40;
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

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "kestova: no display to open the window on (DISPLAY is not set)\n");
        return 1;
    }
    const QString title = kestova::ApplicationTitle(QString::fromLocal8Bit(argv[0]));
    kestova::BoxPrompter prompter(title);
    kestova::KestovaApplication app(argc, argv, prompter);
    FitScaleToScreen(argv);
    kestova::InstallFontSubstitutions();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/kestova/icon.png")));

    kestova::SystemShell shell;
    kestova::MainWindow window(kestova::RatioStorePath(), prompter, shell);

    // Centred on the whole desktop, all monitors together.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        kestova::CentreWindow(window, screen->virtualGeometry());
    }
    window.show();
    return app.exec();
}
