// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "info_window.h"

namespace kestova {

class Shell;

// The About window: the product, its version, the maker and the maker's links. Closing it
// only hides it.
class AboutWindow : public InfoWindow {
    Q_OBJECT

public:
    explicit AboutWindow(Shell& shell);

    // The messaging link: the number and the blog's host and path.
    static QString MessagingAddress();

protected:
    void BuildContent() override;

private:
    void OpenBlog();
    void OpenMessaging();
    void WriteMail();
    void OpenUpdatePage();

    Shell& shell_;
};

}  // namespace kestova
