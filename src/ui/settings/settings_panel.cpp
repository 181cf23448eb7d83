#include "settings_panel.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "application.h"
#include "key_press_edit.h"
#include "panels.h"

namespace kestova {
namespace {

// The title strip behind the pane and the close button.
class TitleStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter p(this);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(214, 226, 244));
        fill.setColorAt(1, QColor(168, 190, 222));
        p.fillRect(rect(), fill);
    }
};

}  // namespace

TitlePane::TitlePane(const QString& caption, QWidget* panel, QWidget* parent)
    : QLabel(caption, parent), panel_(panel) {
    setAlignment(Qt::AlignCenter);
}

void TitlePane::mousePressEvent(QMouseEvent* event) {
    dragging_ = true;
    grabOffset_ = panel_->mapFromGlobal(event->globalPosition().toPoint());
    event->accept();
}

void TitlePane::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !panel_->parentWidget()) {
        return;
    }
    QWidget* window = panel_->parentWidget();
    // The mouse is kept inside the window, so the grabbed point never leaves it.
    QPoint mouse = window->mapFromGlobal(event->globalPosition().toPoint());
    mouse.setX(std::clamp(mouse.x(), 0, window->width() - 1));
    mouse.setY(std::clamp(mouse.y(), 0, window->height() - 1));
    panel_->move(mouse - grabOffset_);
    event->accept();
}

void TitlePane::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    event->accept();
}

SettingsPanel::SettingsPanel(QAction* doset, QAction* closesetting, QWidget* parent)
    : QFrame(parent), doset_(doset), closesetting_(closesetting) {
    setObjectName(QStringLiteral("setdlg"));
    resize(kWidth, kHeight);
}

void SettingsPanel::setVisible(bool visible) {
    if (visible) {
        Built();
    }
    QFrame::setVisible(visible);
}

SettingsPanel& SettingsPanel::Built() {
    if (paredit_) {
        return *this;
    }
    auto* strip = new TitleStrip(this);
    strip->setObjectName(QStringLiteral("RzStatusBar1"));
    strip->setGeometry(2, 2, 357, 19);
    pane_ = new TitlePane(QStringLiteral("设置黄金分割点"), this, strip);
    pane_->setObjectName(QStringLiteral("RzStatusPane1"));
    pane_->setGeometry(0, 0, 357 - 25, 19);
    auto* close = new QToolButton(strip);
    close->setObjectName(QStringLiteral("RzToolButton1"));
    close->setDefaultAction(closesetting_);
    close->setText(QStringLiteral("×"));
    close->setToolButtonStyle(Qt::ToolButtonTextOnly);
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setFont(UiFont(QStringLiteral("黑体"), 13, true));
    close->setGeometry(357 - 25, 0, 25, 19);
    // The action's caption is "取消"; this button keeps its "×" when the action changes.
    connect(closesetting_, &QAction::changed, close,
            [close] { close->setText(QStringLiteral("×")); });

    auto* hint = new QLabel(QStringLiteral("用逗号分隔所设参数"), this);
    hint->setObjectName(QStringLiteral("lbl1"));
    hint->setGeometry(104, 32, 129, 13);

    paredit_ = new KeyPressEdit(this);
    paredit_->setObjectName(QStringLiteral("paredit"));
    paredit_->setGeometry(16, 51, 329, 21);
    paredit_->setFont(UiFont(QStringLiteral("宋体"), 13));

    ok_ = MakeActionButton(doset_, this, "RzBitBtn1", QRect(88, 96, 75, 25), false);
    cancel_ = MakeActionButton(closesetting_, this, "RzBitBtn2", QRect(184, 96, 75, 25), false);
    QFont okFont = ok_->font();
    okFont.setBold(true);  // the default button
    ok_->setFont(okFont);

    setTabOrder(paredit_, ok_);
    setTabOrder(ok_, cancel_);
    emit built();
    return *this;
}

QPoint SettingsPanel::CentredPosition(QSize outer) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return {static_cast<int>(std::nearbyint((outer.width() - kWidth) / 2.0)),
            static_cast<int>(std::nearbyint((outer.height() - kHeight) / 2.0))};
}

void SettingsPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(250, 250, 252));
    fill.setColorAt(1, QColor(216, 222, 232));
    const QRectF outline = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(120, 130, 150), 2));
    p.setBrush(fill);
    p.drawRoundedRect(outline, 4, 4);
}

}  // namespace kestova
