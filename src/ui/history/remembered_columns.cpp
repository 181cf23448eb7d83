// SPDX-License-Identifier: GPL-3.0-or-later
#include "remembered_columns.h"

#include <QList>

namespace kestova {

RememberedColumns::RememberedColumns(QString path) : file_(std::move(path), 1, kMost, kMostBytes) {}

QString RememberedColumns::PathIn(const QString& stateFolder) {
    return stateFolder + QStringLiteral("/column-roles");
}

std::optional<RememberedColumns::Choice> RememberedColumns::Find(const QByteArray& file) const {
    const std::optional<KeyedStateFile::Fields> fields = file_.Find({AbsoluteFileBytes(file)});
    if (!fields || fields->size() != 2 || fields->at(1).isEmpty()) {
        return std::nullopt;  // none of ours
    }
    Choice choice;
    if (!fields->at(0).isEmpty()) {
        choice.encoding = fields->at(0).toStdString();
    }
    for (const QByteArray& role : fields->at(1).split(',')) {
        choice.roles.push_back(role.toStdString());
    }
    return choice;
}

void RememberedColumns::Remember(const QByteArray& file, const Choice& choice) {
    QByteArray roles;
    for (const std::string& role : choice.roles) {
        roles += (roles.isEmpty() ? "" : ",") + QByteArray::fromStdString(role);
    }
    file_.Put({AbsoluteFileBytes(file)},
              {QByteArray::fromStdString(choice.encoding.value_or("")), roles});
}

void RememberedColumns::Forget(const QByteArray& file) {
    file_.Forget({AbsoluteFileBytes(file)});
}

}  // namespace kestova
