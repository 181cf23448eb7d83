// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace kestova {

// Maps the faces the windows ask for onto fonts a Debian desktop has, and makes the window
// font the application's: what the windows show without a font of their own (a menu, a
// message box) is written like the rest, and no widget looks up the system's face first (a
// line edit lays its text out once in the application's font before it takes its own, and the
// face that needs costs the window's first paint a millisecond and a half).
void InstallFonts();

// The font of the windows' captions: the face the layout calls "MS Sans Serif", 11 pixels.
QFont WindowFont();

// What the window says where no installed face has Chinese characters (its captions would be
// boxes), in Chinese and in English, with the package to install; nothing where one has.
// `chineseFaces` are the installed families that cover Simplified Chinese.
QString MissingChineseFontWarning(const QStringList& chineseFaces);
// The same for this desktop's fonts.
QString MissingChineseFontWarning();

// A font of the face the layout names ("宋体", "黑体", "MS Sans Serif", "Arial") at a size in
// pixels, made on the installed face it maps to, so that Qt need not search for it each time.
QFont UiFont(const QString& face, int pixels, bool bold = false);

// UiFont for fixed texts that the face covers: no fallback fonts are looked up for them, which
// is most of what a font costs at start-up.
QFont FixedTextFont(const QString& face, int pixels, bool bold = false);

}  // namespace kestova
