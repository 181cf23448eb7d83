// SPDX-License-Identifier: GPL-3.0-or-later
#include "help_window.h"

#include <QFile>
#include <QPlainTextEdit>

#include "fonts.h"
#include "object_names.h"
#include "swings/swing.h"

namespace kestova {

// Loads the help text from the program's resources, fills in the default lookback and shows the
// result in a text box. If the resource cannot be opened, HelpTextLines returns no lines and the
// box stays empty.
QStringList HelpTextLines() {
    QFile file(QStringLiteral(":/kestova/help.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The numbers the text names come from where the program keeps them.
    QString text = QString::fromUtf8(file.readAll())
                       .replace(QStringLiteral("{lookback}"), QString::number(kDefaultLookback));
    // Without this, a final line break would make split add an empty last line: "a\nb\n" would
    // give three entries, not two.
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text.split(u'\n');
}

HelpWindow::HelpWindow()
    : InfoWindow(names::kHelpWindow, QStringLiteral("帮助"), {436, 367}, WindowFont()) {}

void HelpWindow::BuildContent() {
    auto* memo = new QPlainTextEdit(this);
    memo->setObjectName(QLatin1String(names::kHelpText));
    memo->setGeometry(0, 0, 436, 367);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(HelpTextLines().join(u'\n'));
}

}  // namespace kestova
