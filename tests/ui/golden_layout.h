// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "version.h"

namespace kestova::testing_support {

// Every named widget under `root`, one line each in the order of the tree: its name, its
// place in its parent, its font's size and style and its text. What a person sees of a
// layout, in a form a reviewer reads in a diff.
inline std::string LayoutOf(const QWidget* root) {
    std::ostringstream out;
    const auto widgets = root->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
            w->isWindow()) {
            continue;
        }
        const QRect g = w->geometry();
        const QFont f = w->font();
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            text = label->text();
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
            text = edit->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text();
        } else if (const auto* memo = qobject_cast<const QTextEdit*>(w)) {
            text = QString::number(memo->toPlainText().split('\n').size()) + " lines";
        }
        // A label takes the size of its text, which the fonts installed decide: only its place
        // counts. The version is CMake's to say.
        text.replace(QString::fromLatin1(kVersion), QStringLiteral("@VERSION@"));
        out << w->parentWidget()->objectName().toStdString() << '/' << w->objectName().toStdString()
            << ' ' << g.x() << ',' << g.y();
        if (!qobject_cast<const QLabel*>(w) || w->inherits("QTextEdit")) {
            out << ' ' << g.width() << 'x' << g.height();
        }
        out << ' ' << f.pixelSize() << "px" << (f.bold() ? " bold" : "")
            << (f.underline() ? " link" : "")
            << (text.isEmpty() ? "" : " \"" + text.toStdString() + '"') << '\n';
    }
    return out.str();
}

// Compares a layout with its golden file in tests/ui/golden (KESTOVA_TESTS names tests/).
// With KESTOVA_UPDATE_GOLDEN set, writes the file instead: review the diff, then commit it.
inline void ExpectGoldenLayout(const QWidget* root, const std::string& name) {
    const char* folder = std::getenv("KESTOVA_TESTS");
    ASSERT_NE(folder, nullptr) << "KESTOVA_TESTS is not set";
    const std::string path = std::string(folder) + "/ui/golden/" + name + ".txt";
    const std::string layout = LayoutOf(root);
    if (std::getenv("KESTOVA_UPDATE_GOLDEN")) {
        std::ofstream(path) << layout;
        return;
    }
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(layout, golden.str()) << "the layout differs from " << path;
}

}  // namespace kestova::testing_support
