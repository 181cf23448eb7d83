// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace kestova {

// Maps the faces the windows ask for onto fonts a Debian desktop has.
void InstallFontSubstitutions();

// A font of the face the layout names ("宋体", "黑体", "MS Sans Serif", "Arial") at a size in
// pixels, made on the installed face it maps to, so that Qt need not search for it each time.
QFont UiFont(const QString& face, int pixels, bool bold = false);

// UiFont for fixed texts that the face covers: no fallback fonts are looked up for them, which
// is most of what a font costs at start-up.
QFont FixedTextFont(const QString& face, int pixels, bool bold = false);

}  // namespace kestova
