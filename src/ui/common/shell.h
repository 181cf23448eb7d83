// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace kestova {

// What the program hands to the desktop. What happens then is the desktop's business: the
// result is not reported. `parent` is the window the request comes from (nullptr: the
// application itself).
class Shell {
public:
    virtual ~Shell() = default;
    // Starts the desktop's calculator.
    virtual void OpenCalculator(QWidget* parent) = 0;
    // Opens an address (a web page, a mail address) with the program the desktop chooses.
    virtual void OpenUrl(const QString& url, QWidget* parent) = 0;
};

}  // namespace kestova
