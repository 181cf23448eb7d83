// SPDX-License-Identifier: GPL-3.0-or-later
#include "light_palette.h"

#include <algorithm>
#include <cmath>

namespace kestova {
namespace {

double Linear(double channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue());
}

}  // namespace

QPalette LightPalette() {
    const QColor text(0, 0, 0);
    const QColor window(255, 255, 255);
    const QColor button(240, 240, 240);
    // The order is window text, button, light, dark, mid, text, bright text, base, window.
    QPalette p(text, button, QColor(255, 255, 255), QColor(160, 160, 160), QColor(200, 200, 200),
               text, QColor(255, 255, 255), QColor(255, 255, 255), window);
    p.setColor(QPalette::Window, window);
    // The constructor takes no highlight, link, tooltip or placeholder colours, so these are set
    // one by one, for all colour groups.
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
    const QColor disabled(120, 120, 120);
    // Only the Disabled group turns grey; naming no group here would grey out active text as well.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double least) {
    const bool lighten = Luminance(background) < 0.18;
    QColor c = wanted.toHsl();
    for (int step = 0; step < 40 && ContrastRatio(c, background) < least; ++step) {
        const int l = c.lightness() + (lighten ? 8 : -8);
        c.setHsl(c.hue(), c.saturation(), std::clamp(l, 0, 255));
    }
    return c.toRgb();
}

}  // namespace kestova
