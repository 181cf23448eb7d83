// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

// Desktop notifications from the command line: the freedesktop notification service on the
// session bus (org.freedesktop.Notifications), through libdbus.
namespace kestova::cli {

class DesktopNotifier {
public:
    DesktopNotifier();
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows `summary` and `body` with the desktop's sound for a message. False where no
    // session bus or no notification service answers: why is said on standard error, once.
    bool Notify(const std::string& summary, const std::string& body);

private:
    struct Bus;
    std::unique_ptr<Bus> bus_;
    bool said_ = false;  // that notifications cannot be shown
    void SayOnce(const std::string& why);
};

}  // namespace kestova::cli
