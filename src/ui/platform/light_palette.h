// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>

// The light palette of the windows that paint their own light grounds, and readable colours
// on any ground.
namespace kestova {

// The colours of a window that paints its own light background (white, a light gradient):
// dark text, white fields, light buttons, whatever palette the desktop has. Without it a dark
// desktop palette puts light text on the white.
QPalette LightPalette();

// The contrast ratio of two colours (1 to 21), as the engine's Contrast.
double ContrastRatio(const QColor& a, const QColor& b);

// `wanted` as the engine's Readable makes it against `background`: a link blue readable on a
// dark window too.
QColor ReadableOn(const QColor& wanted, const QColor& background, double least = 4.5);

}  // namespace kestova
