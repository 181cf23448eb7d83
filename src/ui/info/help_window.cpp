#include "help_window.h"

#include <QFile>
#include <QPlainTextEdit>

#include "application.h"

namespace kestova {

QStringList HelpTextLines() {
    QFile file(QStringLiteral(":/kestova/help.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text.split(u'\n');
}

TForm7::TForm7(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("Form7"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("帮助"));
    setFixedSize(436, 367);
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    setAttribute(Qt::WA_QuitOnClose, false);
}

void TForm7::setVisible(bool visible) {
    if (visible && !built_) {
        built_ = true;
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("Memo1"));
        memo->setGeometry(0, 0, 436, 367);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setPlainText(HelpTextLines().join(u'\n'));
    }
    QWidget::setVisible(visible);
}

}  // namespace kestova
