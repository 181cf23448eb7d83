// SPDX-License-Identifier: GPL-3.0-or-later
#include "prompter.h"

#include "base/error.h"

namespace kestova {

QString ErrorBoxText(const QString& message) {
    return QString::fromStdString(WithFinalPeriod(message.toStdString()));
}

void HandleException(Prompter& prompter, const std::exception& e) {
    prompter.ShowError(ErrorBoxText(QString::fromUtf8(e.what())));
}

}  // namespace kestova
