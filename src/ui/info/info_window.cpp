// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_window.h"

#include <QKeyEvent>

#include <algorithm>

#include "centring.h"

namespace kestova {

InfoWindow::InfoWindow(const char* name, const QString& title, QSize size, const QFont& font)
    : QWidget(nullptr, Qt::Dialog) {
    setObjectName(QLatin1String(name));
    // CustomizeWindowHint turns off the default title bar buttons, so just the title and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(title);
    setFixedSize(size);
    setFont(font);
    // An About or Help window left open does not keep the program running once the main window has
    // closed.
    setAttribute(Qt::WA_QuitOnClose, false);
}

void InfoWindow::ShowOver(const QWidget& owner) {
    if (!placed_) {
        // This window's frame is not known before it is shown: it is taken to be the owner's.
        const QRect outer = owner.frameGeometry();
        // An owner of 600x400 with an outer size of 610x430 gives 10x30, which is added to this
        // window's size before centring.
        const QSize frameExtra = outer.size() - owner.size();
        const QPoint offset = CentredOffset(outer.size(), size() + frameExtra);
        move(std::max(0, outer.left() + offset.x()), std::max(0, outer.top() + offset.y()));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}

void InfoWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void InfoWindow::setVisible(bool visible) {
    if (visible && !built_) {
        // Set before the call, so that a show triggered while the content is being built does not
        // build it twice. BuildContent is virtual and cannot run from the constructor.
        built_ = true;
        BuildContent();
    }
    QWidget::setVisible(visible);
}

}  // namespace kestova
