// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QFileInfo>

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
    : QApplication(argc, argv), prompter_(prompter) {}

bool KestovaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(prompter_, e);
    }
    return false;
}

}  // namespace kestova
