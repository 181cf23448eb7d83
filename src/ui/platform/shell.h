// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace kestova {

// What the program hands to the desktop. What the started program does then is the desktop's
// business; whether one could be started at all is reported, so that the user is told when
// nothing happens. `parent` is the window the request comes from (nullptr: the application
// itself).
class Shell {
public:
    virtual ~Shell() = default;
    // Starts the desktop's calculator; false when none could be started.
    virtual bool OpenCalculator(QWidget* parent) = 0;
    // Opens an address (a web page, a mail address) with the program the desktop chooses;
    // false when no program could be started for it.
    virtual bool OpenUrl(const QString& url, QWidget* parent) = 0;
};

}  // namespace kestova
