// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace kestova {

QFont UiFont(const QString& face, int pixels, bool bold) {
    static QHash<QString, QString> installed;
    auto it = installed.find(face);
    if (it == installed.end()) {
        QString family = face;
        for (const QString& candidate : QFont::substitutes(face)) {
            if (QFontDatabase::hasFamily(candidate)) {
                family = candidate;
                break;
            }
        }
        it = installed.insert(face, family);
    }
    QFont font(*it);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont FixedTextFont(const QString& face, int pixels, bool bold) {
    QFont font = UiFont(face, pixels, bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QString MissingChineseFontWarning(const QStringList& chineseFaces) {
    if (!chineseFaces.isEmpty()) {
        return {};
    }
    return QStringLiteral(
        "没有找到中文字体，界面上的文字会显示成方框。请安装中文字体：sudo apt install "
        "fonts-noto-cjk\n"
        "No Chinese font is installed: the window's captions show as boxes. Install one: sudo apt "
        "install fonts-noto-cjk");
}

QString MissingChineseFontWarning() {
    return MissingChineseFontWarning(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
}

void InstallFonts() {
    const QStringList serifCjk{"Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const QStringList sansCjk{"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Noto Serif CJK SC"};
    // The window font carries Chinese captions: a CJK face with Latin letters of its own draws
    // them directly, where a Latin face would need a fallback font looked up for every caption.
    const QStringList windowFont{"Noto Sans CJK SC", "DejaVu Sans", "Liberation Sans"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serifCjk);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serifCjk);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), windowFont);
    QFont::insertSubstitutions(QStringLiteral("Arial"), {"Liberation Sans", "DejaVu Sans"});
    QApplication::setFont(WindowFont());
}

QFont WindowFont() {
    return UiFont(QStringLiteral("MS Sans Serif"), 11);
}

}  // namespace kestova
