// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings_panel.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <iterator>
#include <limits>

#include "action_button.h"
#include "centring.h"
#include "fonts.h"
#include "key_press_edit.h"
#include "object_names.h"
#include "palette.h"
#include "ratios/ratio_list.h"
#include "title_pane.h"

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
        fill.setColorAt(0, kTitleTop);
        fill.setColorAt(1, kTitleBottom);
        p.fillRect(rect(), fill);
    }
};

}  // namespace

SettingsPanel::SettingsPanel(QAction* okAction, QAction* cancelAction, QWidget* parent)
    : QFrame(parent), okAction_(okAction), cancelAction_(cancelAction) {
    setObjectName(QLatin1String(names::kSettingsPanel));
    setAccessibleName(QStringLiteral("设置黄金分割点"));
    resize(kWidth, kHeight);
}

SettingsPanel::~SettingsPanel() {
    qApp->removeEventFilter(this);
}

void SettingsPanel::BuildControls() {
    if (HasControls()) {
        return;
    }
    auto* strip = new TitleStrip(this);
    strip->setObjectName(QLatin1String(names::kTitleStrip));
    strip->setGeometry(2, 2, 357, 19);
    auto* pane = new TitlePane(QStringLiteral("设置黄金分割点"), this, strip);
    pane->setObjectName(QLatin1String(names::kTitlePane));
    pane->setGeometry(0, 0, 357 - 25, 19);
    auto* close = new QToolButton(strip);
    close->setObjectName(QLatin1String(names::kCloseButton));
    close->setDefaultAction(cancelAction_);
    close->setText(QStringLiteral("×"));
    close->setToolButtonStyle(Qt::ToolButtonTextOnly);
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    close->setFont(UiFont(QStringLiteral("黑体"), 13, true));
    close->setGeometry(357 - 25, 0, 25, 19);
    close->setAccessibleName(QStringLiteral("关闭"));
    // The action's caption is "取消"; this button keeps its "×" when the action changes.
    connect(cancelAction_, &QAction::changed, close,
            [close] { close->setText(QStringLiteral("×")); });

    auto* hint = new QLabel(QStringLiteral("用逗号分隔所设参数"), this);
    hint->setObjectName(QLatin1String(names::kListHint));
    hint->setGeometry(104, 32, 129, 13);

    editor_ = new KeyPressEdit(this);
    editor_->setObjectName(QLatin1String(names::kListEditor));
    editor_->setGeometry(16, 51, 329, 21);
    editor_->setFont(UiFont(QStringLiteral("宋体"), 13));
    editor_->SetKeyPressHandler(&SettingsPanel::FilterListCharacter);
    // A list of any length: the default limit of 32,767 characters would cut a long list.
    editor_->setMaxLength(std::numeric_limits<int>::max());
    editor_->setAccessibleName(QStringLiteral("黄金分割比例"));
    editor_->setAccessibleDescription(hint->text());

    QToolButton* ok = MakeActionButton(okAction_, this, names::kOkButton, {88, 96, 75, 25}, false);
    QToolButton* cancel =
        MakeActionButton(cancelAction_, this, names::kCancelButton, {184, 96, 75, 25}, false);
    QFont okFont = ok->font();
    okFont.setBold(true);  // the default button
    ok->setFont(okFont);

    setTabOrder(editor_, ok);
    setTabOrder(ok, cancel);
}

void SettingsPanel::Open(const QString& text, QPoint position) {
    move(position);
    editor_->setText(text);
    editor_->setCursorPosition(0);
    show();
    raise();
}

QString SettingsPanel::Text() const {
    return editor_ ? editor_->text() : QString();
}

QWidget* SettingsPanel::FirstTabStop() const {
    return editor_;
}

QPoint SettingsPanel::CentredPosition(QSize outer) {
    return CentredOffset(outer, {kWidth, kHeight});
}

std::optional<QChar> SettingsPanel::FilterListCharacter(QChar key) {
    // Typing admits the list's own characters, as the save check does, and more: the editing
    // control characters (Ctrl+C, Backspace, Enter, Ctrl+V, Ctrl+X) and "%&'(", which the
    // save check then refuses. Ctrl+A is not among them: it is dropped, as the filter always
    // did.
    static constexpr char16_t kAlsoTyped[] = {3,    8,    kEnterCharacter, 22,  24,
                                              u'%', u'&', u'\'',           u'('};
    const char16_t c = key.unicode();
    if ((c < 128 && kRatioCharacters.find(static_cast<char>(c)) != std::string_view::npos) ||
        std::find(std::begin(kAlsoTyped), std::end(kAlsoTyped), c) != std::end(kAlsoTyped)) {
        return key;
    }
    return KeyPressEdit::kDropKey;
}

void SettingsPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    qApp->installEventFilter(this);
}

void SettingsPanel::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    // While the panel is shown, Enter and Esc anywhere in its window are its OK and Cancel,
    // taken before the focused control sees them. A focused button takes Enter itself.
    if (event->type() != QEvent::KeyPress || !isVisible()) {
        return QFrame::eventFilter(watched, event);
    }
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!target || target != (focus ? focus : window()) || target->window() != window()) {
        return QFrame::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPlainKey(key)) {
        return QFrame::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (qobject_cast<QAbstractButton*>(target)) {
            return QFrame::eventFilter(watched, event);
        }
        okAction_->trigger();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        cancelAction_->trigger();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void SettingsPanel::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, kPanelTop);
    fill.setColorAt(1, kPanelBottom);
    const QRectF outline = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(kPanelFrame, 2));
    p.setBrush(fill);
    p.drawRoundedRect(outline, 4, 4);
}

}  // namespace kestova
