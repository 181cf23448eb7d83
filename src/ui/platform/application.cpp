// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

#include "prompter.h"

namespace kestova {

QString ApplicationTitle(const QString& argv0) {
    QString name = QFileInfo(argv0).fileName();
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        name.truncate(dot);
    }
    if (name.size() > 1) {
        name = name.left(1) + name.mid(1).toLower();
    }
    return name;
}

KestovaApplication::KestovaApplication(int& argc, char** argv, Prompter& prompter)
    : QApplication(argc, argv), prompter_(prompter) {
    // The interface is Chinese whatever the system's language: Qt's own dialogs and buttons
    // (the file dialog, OK and Cancel) speak it too, where Qt's translations are installed.
    if (qtTranslations_.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                             QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&qtTranslations_);
    }
}

bool KestovaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(prompter_, e);
    }
    return false;
}

}  // namespace kestova
