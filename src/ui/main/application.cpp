/*
 * Supplies what the whole interface shares: the message box title, the two boxes, the last catch
 * for exceptions and the fonts. A handler's exception goes from Guarded, or failing that from
 * notify, to HandleException, which finishes the text with ErrorBoxText and hands it to the
 * Prompter. InstallFontSubstitutions has to run before the first UiFont call for a face, because
 * UiFont remembers the family it found.
 */
#include "application.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QMessageBox>

#include "error.h"

namespace kestova {

QString ApplicationTitle(const QString& argv0) {
    QString name = QFileInfo(argv0).fileName();
    // Cuts at the first dot, not the last: "abc.tar.gz" gives "abc". A name that starts with a dot
    // becomes empty.
    if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
        name.truncate(dot);
    }
    if (name.size() > 1) {
        name = name.left(1) + name.mid(1).toLower();
    }
    return name;
}

QString ErrorBoxText(const QString& message) {
    return QString::fromStdString(WithFinalPeriod(message.toStdString()));
}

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

void HandleException(Prompter& prompter, const std::exception& e) {
    // The message bytes are read as UTF-8, so exception texts holding Chinese must be encoded that
    // way.
    prompter.ShowError(ErrorBoxText(QString::fromUtf8(e.what())));
}

KestovaApplication::KestovaApplication(int& argc, char** argv, Prompter& prompter)
    : QApplication(argc, argv), prompter_(prompter) {}

bool KestovaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        HandleException(prompter_, e);
    }
    // Reached after a caught exception: the event counts as not handled. Exceptions not derived
    // from std::exception pass through.
    return false;
}

QFont UiFont(const QString& face, int pixels, bool bold) {
    static QHash<QString, QString> installed;
    auto it = installed.find(face);
    if (it == installed.end()) {
        QString family = face;
        // The first installed substitute wins, even if the face itself is installed; with none
        // installed, the face's own name is kept.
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

void InstallFontSubstitutions() {
    const QStringList serifCjk{"Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const QStringList sansCjk{"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Noto Serif CJK SC"};
    // The window font carries Chinese captions: a CJK face with Latin letters of its own draws
    // them directly, where a Latin face would need a fallback font looked up for every caption.
    const QStringList windowFont{"Noto Sans CJK SC", "DejaVu Sans", "Liberation Sans"};
    // Substitutes are looked up by the name asked for, so the Chinese and the Latin name of a face
    // each need an entry.
    QFont::insertSubstitutions(QStringLiteral("宋体"), serifCjk);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), serifCjk);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("SimHei"), sansCjk);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), windowFont);
    QFont::insertSubstitutions(QStringLiteral("Arial"), {"Liberation Sans", "DejaVu Sans"});
}

}  // namespace kestova
