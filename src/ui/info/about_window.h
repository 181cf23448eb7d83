// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "info_window.h"

namespace kestova {

class Prompter;

class Shell;

// The About window: the product, its version, the maker and the maker's links. Closing it
// only hides it.
class AboutWindow : public InfoWindow {
    Q_OBJECT

public:
    // Says through `prompter` when the desktop has no program for a link.
    AboutWindow(Shell& shell, Prompter& prompter);

    // The messaging link: the number and the blog's host and path.
    static QString MessagingAddress();

protected:
    void BuildContent() override;

private:
    void OpenBlog();
    void OpenMessaging();
    void WriteMail();
    void OpenUpdatePage();
    void Open(const QString& url, QWidget* parent);

    Shell& shell_;
    Prompter& prompter_;
};

}  // namespace kestova
