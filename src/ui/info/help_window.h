// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "info_window.h"

namespace kestova {

// The Help window: the help text in an editable memo. Closing it only hides it; what was
// typed stays until the program ends.
class HelpWindow : public InfoWindow {
    Q_OBJECT

public:
    HelpWindow();

protected:
    void BuildContent() override;
};

// The help text as shipped, one string per stored line.
QStringList HelpTextLines();

}  // namespace kestova
