// SPDX-License-Identifier: GPL-3.0-or-later
#include "light_palette.h"

#include "picture/colors.h"

namespace kestova {
namespace {

Rgb RgbOf(const QColor& c) {
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.blue())};
}

}  // namespace

QPalette LightPalette() {
    const QColor text(0, 0, 0);
    const QColor window(255, 255, 255);
    const QColor button(240, 240, 240);
    QPalette p(text, button, QColor(255, 255, 255), QColor(160, 160, 160), QColor(200, 200, 200),
               text, QColor(255, 255, 255), QColor(255, 255, 255), window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
    const QColor disabled(120, 120, 120);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    return Contrast(RgbOf(a), RgbOf(b));
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double least) {
    const Rgb c = Readable(RgbOf(wanted), RgbOf(background), least);
    return QColor(c.r, c.g, c.b);
}

}  // namespace kestova
