// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

#include "application.h"
#include "box_prompter.h"
#include "centring.h"
#include "fonts.h"
#include "main_window.h"
#include "ratio_store.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr, "kestova: no display to open the window on (DISPLAY is not set)\n");
        return 1;
    }
    const QString title = kestova::ApplicationTitle(QString::fromLocal8Bit(argv[0]));
    kestova::BoxPrompter prompter(title);
    kestova::KestovaApplication app(argc, argv, prompter);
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
