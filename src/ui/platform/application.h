// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

// The application object and its title: what every window and message box of the program
// shares.
namespace kestova {

class Prompter;

// The title of every message box: the executable's file name without its folder, cut before
// its first ".", every character after the first in lower case ("ABC.DEF" runs as "Abc").
QString ApplicationTitle(const QString& argv0);

// The application object. Its notify() is a backstop: an exception that escaped an event
// handler is reported instead of ending the program inside Qt.
class KestovaApplication : public QApplication {
public:
    KestovaApplication(int& argc, char** argv, Prompter& prompter);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompter& prompter_;
    QTranslator qtTranslations_;
};

}  // namespace kestova
