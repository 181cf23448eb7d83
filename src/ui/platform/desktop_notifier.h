// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kestova {

// Desktop notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications), with the desktop's alert sound where the service plays one.
class DesktopNotifier {
public:
    // Shows `title` and `body`; false where no service answers (none runs, or no session bus).
    bool Notify(const QString& title, const QString& body);
};

}  // namespace kestova
