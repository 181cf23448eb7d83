// SPDX-License-Identifier: GPL-3.0-or-later
#include "box_prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace kestova {

// Puts each message or question into a modal dialog and blocks until the user answers it, so the
// caller gets the result as a plain return value. A cancelled path question returns an empty
// string, and a cancelled choice returns -1.
void BoxPrompter::ShowMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

void BoxPrompter::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

QString BoxPrompter::AskSavePath(const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title_, suggested, filter);
}

}  // namespace kestova
