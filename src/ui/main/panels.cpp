/*
 * Paints the grey frame and the gradient panel with QPainter, and sets up the text-only tool
 * buttons that go with them. Both panels tell Qt that they paint all their pixels themselves, so
 * each paintEvent has to fill the whole rect before it draws anything else. The buttons only
 * change settings and keys of QToolButton and leave the drawing and the clicks to it.
 */
#include "panels.h"

#include <QAction>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace kestova {
namespace {
const QColor kBarGrey(222, 222, 222);
}

FlatGroupBox::FlatGroupBox(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FlatGroupBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), kBarGrey);
    const QFontMetrics fm(font());
    const int textX = 8;
    const int textWidth = fm.horizontalAdvance(caption_);
    // The line runs at half the text's height and stops 2 px short of the caption on both sides: a
    // caption 40 px wide takes x 8 to 48, so the line goes from 0 to 6 and on from 50.
    const int lineY = fm.height() / 2;
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, lineY, textX - 2, lineY);
    p.drawLine(textX + textWidth + 2, lineY, width() - 1, lineY);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(textX, 0, textWidth, fm.height()), Qt::AlignLeft | Qt::AlignTop, caption_);
}

GradientPanel::GradientPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GradientPanel::SetCaption(const QString& caption, const QColor& color) {
    caption_ = caption;
    captionColor_ = color;
    update();
}

void GradientPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, kBarGrey);
    fill.setColorAt(1, Qt::white);
    p.fillRect(rect(), fill);
    if (!caption_.isEmpty()) {
        p.setPen(captionColor_);
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void MenuButton::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            // Enter on the keypad comes with KeypadModifier, so that one is let through too.
            // showMenu returns only once the menu has closed; Space is left to the base class
            // below.
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                showMenu();
                return;
            }
            break;
        default:
            break;
    }
    QToolButton::keyPressEvent(event);
}

QToolButton* MakeActionButton(QAction* action, QWidget* parent, const char* name,
                              const QRect& geometry, bool autoRaise) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setAutoRaise(autoRaise);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(geometry);
    return button;
}

}  // namespace kestova
