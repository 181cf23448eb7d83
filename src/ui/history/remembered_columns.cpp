// SPDX-License-Identifier: GPL-3.0-or-later
#include "remembered_columns.h"

#include <QList>

#include <algorithm>

#include "state_files.h"

namespace kestova {

QString RememberedColumns::PathIn(const QString& stateFolder) {
    return stateFolder + QStringLiteral("/column-roles");
}

std::vector<RememberedColumns::Entry> RememberedColumns::Entries() const {
    std::vector<Entry> entries;
    const QByteArray text = ReadStateFile(path_, kMostBytes);
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3 || fields[2].isEmpty()) {
            continue;  // a line cut at the end of what is read, or none of ours
        }
        Choice choice;
        if (!fields[1].isEmpty()) {
            choice.encoding = QByteArray::fromPercentEncoding(fields[1]).toStdString();
        }
        for (const QByteArray& role : QByteArray::fromPercentEncoding(fields[2]).split(',')) {
            choice.roles.push_back(role.toStdString());
        }
        entries.push_back({QByteArray::fromPercentEncoding(fields[0]), std::move(choice)});
    }
    return entries;
}

std::optional<RememberedColumns::Choice> RememberedColumns::Find(const QByteArray& file) const {
    const QByteArray path = AbsoluteFileBytes(file);
    for (const Entry& entry : Entries()) {
        if (entry.file == path) {
            return entry.choice;
        }
    }
    return std::nullopt;
}

void RememberedColumns::Remember(const QByteArray& file, const Choice& choice) {
    std::vector<Entry> entries = Entries();
    const QByteArray path = AbsoluteFileBytes(file);
    std::erase_if(entries, [&](const Entry& e) { return e.file == path; });
    entries.insert(entries.begin(), Entry{path, choice});
    if (entries.size() > kMost) {
        entries.resize(kMost);
    }
    Write(entries);
}

void RememberedColumns::Forget(const QByteArray& file) {
    std::vector<Entry> entries = Entries();
    const QByteArray path = AbsoluteFileBytes(file);
    if (std::erase_if(entries, [&](const Entry& e) { return e.file == path; }) > 0) {
        Write(entries);
    }
}

void RememberedColumns::Write(const std::vector<Entry>& entries) const {
    QByteArray text;
    for (const Entry& e : entries) {
        QByteArray roles;
        for (const std::string& role : e.choice.roles) {
            roles += (roles.isEmpty() ? "" : ",") + QByteArray::fromStdString(role);
        }
        text += StateField(e.file) + '\t' + StateField(e.choice.encoding.value_or("")) + '\t' +
                StateField(roles) + '\n';
    }
    WriteStateFile(path_, text);
}

}  // namespace kestova
