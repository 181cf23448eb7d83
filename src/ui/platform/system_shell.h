// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell.h"

namespace kestova {

// The desktop itself: the first calculator found on PATH, and the desktop's handler of each
// kind of address.
class SystemShell : public Shell {
public:
    bool OpenCalculator(QWidget* parent) override;
    bool OpenUrl(const QString& url, QWidget* parent) override;
};

}  // namespace kestova
