// SPDX-License-Identifier: GPL-3.0-or-later
#include "menu_button.h"

#include <chrono>

#include <QGuiApplication>
#include <QKeyEvent>

#include <QMenu>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include "key_press_edit.h"

namespace kestova {

MenuButton::MenuButton(QWidget* parent)
    : QToolButton(parent), clock_([] {
          return static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
      }) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void MenuButton::AttachMenu(QMenu* menu) {
    setMenu(menu);
    connect(menu, &QMenu::aboutToHide, this, [this] {
        menuClosedAt_ = clock_();
        setDown(false);
        update();  // the highlight follows the mouse, which may have left while the menu was up
    });
}

QPoint MenuButton::MenuPosition(QSize menuSize, const QRect& workArea) const {
    QPoint at = mapToGlobal(rect().bottomLeft() + QPoint(0, 1));
    if (at.x() + menuSize.width() - 1 > workArea.right()) {
        at.setX(mapToGlobal(rect().bottomRight()).x() - menuSize.width() + 1);
    }
    return at;
}

void MenuButton::OpenMenu() {
    QMenu* list = menu();
    if (!list || list->isVisible()) {
        return;
    }
    const QPoint corner = mapToGlobal(rect().bottomLeft());
    const QScreen* screen = QGuiApplication::screenAt(corner);
    if (!screen) {
        screen = this->screen();
    }
    setDown(true);
    list->popup(MenuPosition(list->sizeHint(), screen->availableGeometry()));
}

void MenuButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QToolButton::mousePressEvent(event);
        return;
    }
    // The press that closed the menu reaches the button too: it must not open it again.
    if (!menuClosedAt_ || clock_() - *menuClosedAt_ >= kReopenGuardMs) {
        OpenMenu();
    }
    event->accept();
}

void MenuButton::keyPressEvent(QKeyEvent* event) {
    const bool plain = IsPlainKey(event);
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
        case Qt::Key_Space:
            if (plain) {
                OpenMenu();
                return;
            }
            break;
        default:
            break;
    }
    QToolButton::keyPressEvent(event);
}

void MenuButton::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The highlight follows the mouse as it is now: after a pick from the menu the button
    // is flat again unless the mouse is back over it.
    const bool hovered = isEnabled() && rect().contains(mapFromGlobal(QCursor::pos()));
    option.state.setFlag(QStyle::State_MouseOver, hovered);
    option.features &= ~(QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu);
    option.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    const QRect caption = rect().adjusted(0, 0, -kArrowWidth, 0);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(caption, Qt::AlignCenter, text());

    QStyleOption arrow;
    arrow.initFrom(this);
    const int side = 7;
    arrow.rect =
        QRect(width() - kArrowWidth + (kArrowWidth - side) / 2, (height() - side) / 2, side, side);
    p.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrow);
}

}  // namespace kestova
