// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up figures: the least a Qt Widgets program with the same faces can do,
// one 714 x 500 window with a label in each face the Kestova window shows when it opens (the
// window font, 宋体 plain and bold, the chart's numbers), so that the fonts' loading counts
// on both sides.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "fonts.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kestova::InstallFonts();
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.resize(714, 500);
    window.setFont(kestova::WindowFont());
    struct Face {
        QFont font;
        QString text;
    } const faces[] = {
        {kestova::WindowFont(), QStringLiteral("设置 计算")},
        {kestova::FixedTextFont(QStringLiteral("宋体"), 13), QStringLiteral("低点")},
        {kestova::FixedTextFont(QStringLiteral("宋体"), 21, true), QStringLiteral("K")},
        {kestova::UiFont(QStringLiteral("Arial"), 16), QStringLiteral("0.618")},
        {kestova::UiFont(QStringLiteral("宋体"), 14, true), QStringLiteral("0")},
    };
    int y = 20;
    for (const Face& face : faces) {
        auto* label = new QLabel(face.text, &window);
        label->setFont(face.font);
        label->move(8, y);
        y += 30;
    }
    window.show();
    return app.exec();
}
