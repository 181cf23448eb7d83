// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include "picture/colors.h"

// The window's colours, in one place: its own, and the engine's (those of the pictures the
// window shares with --plot and the levels' colours), converted here.
namespace kestova {

// An engine colour as the window paints it.
inline QColor ToQColor(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// The grey of the command bar and of the top of the banner's gradient.
inline const QColor kBarGrey(222, 222, 222);
inline const QColor kBannerCaption(0, 0, 128);
inline const QColor kGroupBoxLine(160, 160, 160);

// The level chart.
inline const QColor kMarkColor(170, 79, 84);
inline const QColor kLeadColor(255, 255, 128);
inline const QColor kGridColor(128, 128, 128);
inline const QColor kNoteGround(255, 255, 224);
inline const QColor kNoteFrame(120, 120, 120);

// The settings panel: its title pane's gradient, its own, and its frame.
inline const QColor kTitleTop(214, 226, 244);
inline const QColor kTitleBottom(168, 190, 222);
inline const QColor kPanelTop(250, 250, 252);
inline const QColor kPanelBottom(216, 222, 232);
inline const QColor kPanelFrame(120, 130, 150);

// The price view's marks over its picture: the bar under the keyboard cursor, the ring of a
// pick's first end, the crosshair and the ground of its tags.
inline const QColor kCursorLine(60, 60, 60);
inline const QColor kPickRing(0, 0, 0);
inline const QColor kCrosshair(90, 90, 90);
inline const QColor kCrosshairTag(60, 60, 60);

}  // namespace kestova
