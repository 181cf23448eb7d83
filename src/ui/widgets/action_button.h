// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QToolButton>

class QAction;

namespace kestova {

// A tool button that Enter presses while it has the focus, as Space does.
class ActionButton : public QToolButton {
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// An ActionButton bound to an action, named and placed as given: it shows the action's caption,
// follows its enabled state and takes the focus when clicked (so the field being edited is
// left, and reformatted, before the command runs). Command-bar buttons light up under the
// mouse (auto-raise); the settings panel's keep their frame.
QToolButton* MakeActionButton(QAction* action, QWidget* parent, const char* name,
                              const QRect& geometry, bool autoRaise = true);

}  // namespace kestova
