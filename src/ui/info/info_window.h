// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kestova {

// What the About and Help windows share: a fixed-size dialog window of the application (not
// of the main window) that only hides when closed, whose content is built when it is first
// shown, so that creating it at start-up costs next to nothing.
class InfoWindow : public QWidget {
    Q_OBJECT

public:
    InfoWindow(const char* name, const QString& title, QSize size, const QFont& font);

    // Shows the window in front, centred over `owner` the first time (outer sizes against
    // outer sizes) and where the user left it afterwards.
    void ShowOver(const QWidget& owner);

    void setVisible(bool visible) override;

protected:
    virtual void BuildContent() = 0;
    // Esc closes the window, as it closes any dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool built_ = false;
    bool placed_ = false;
};

}  // namespace kestova
