// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

namespace kestova {

// The colours of a window that paints its own light background (white, a light gradient):
// dark text, white fields, light buttons, whatever palette the desktop has. Without it a dark
// desktop palette puts light text on the white.
QPalette LightPalette();

// The contrast ratio of two colours (1 to 21) as the accessibility guidelines compute it.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted`, made lighter or darker in its own hue until it stands at least `least`:1 against
// `background`: a link blue readable on a dark window too.
QColor ReadableOn(const QColor& wanted, const QColor& background, double least = 4.5);

}  // namespace kestova
