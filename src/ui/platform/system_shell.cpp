// SPDX-License-Identifier: GPL-3.0-or-later
#include "system_shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace kestova {

bool SystemShell::OpenCalculator(QWidget* /*parent*/) {
    // The first calculator found on PATH, started directly: no shell ever sees a string.
    static const char* const calculators[] = {
        "gnome-calculator", "kcalc",     "qalculate-qt", "qalculate-gtk",
        "galculator",       "mate-calc", "xcalc"};
    for (const char* name : calculators) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty()) {
            return QProcess::startDetached(program, {});
        }
    }
    return false;
}

bool SystemShell::OpenUrl(const QString& url, QWidget* /*parent*/) {
    return QDesktopServices::openUrl(QUrl(url));
}

}  // namespace kestova
