// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up figures: the least a Qt Widgets program with the same fonts can do,
// one 714 x 500 window with one Chinese label.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "fonts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kestova::InstallFontSubstitutions();
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(714, 500);
    QLabel label(QStringLiteral("黄金分割"), &window);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    label.setFont(font);
    label.move(8, 20);
    window.show();
    return app.exec();
}
