// SPDX-License-Identifier: GPL-3.0-or-later
#include "action_button.h"

#include <QKeyEvent>

#include "key_press_edit.h"

namespace kestova {

void ActionButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = IsPlainKey(event);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

QToolButton* MakeActionButton(QAction* action, QWidget* parent, const char* name,
                              const QRect& geometry, bool autoRaise) {
    auto* button = new ActionButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setAutoRaise(autoRaise);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(geometry);
    return button;
}

}  // namespace kestova
