// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/error.h"
#include "fonts.h"
#include "prompter.h"
#include "recorders.h"

namespace kestova {
namespace {

// Checks the helpers that surround the main window: the title taken from the program path, the
// wording of error boxes, the mapping of font names and the handling of exceptions. A thrown text
// gets its closing period where the rule asks for one and ends in a prompter, which is a local one
// for Guarded and a shared backstop for exceptions that leave a Qt event. The last test depends on
// Qt's Chinese translations being loaded.
TEST(ApplicationTitle, IsTheFileNameCutAtItsFirstDotInLowerCaseAfterTheFirstCharacter) {
    struct Case {
        const char* argv0;
        const char* title;
    } const cases[] = {
        {"/usr/local/bin/kestova", "kestova"},
        {"ABC.DEF.EXE", "Abc"},
        {"./KeStOvA", "Kestova"},
        {"Kestova.old.bin", "Kestova"},
        {"k", "k"},
        {"/opt/x/.hidden", ""},
    };
    // "ABC.DEF.EXE" is cut to "ABC" and becomes "Abc"; the first character is kept as it is, so
    // "kestova" gains no capital. In ".hidden" the first dot is the first character, which leaves
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv0);
        EXPECT_EQ(ApplicationTitle(QString::fromUtf8(c.argv0)), QString::fromUtf8(c.title));
    }
}

TEST(ErrorBoxText, AppendsAPeriodOnlyAfterCharactersThatSortAfterIt) {
    struct Case {
        const char* message;
        const char* shown;
    } const cases[] = {
        {"Floating point overflow", "Floating point overflow."},
        {"'' is not a valid floating point value", "'' is not a valid floating point value."},
        {"Unable to write to /tmp/data.ini", "Unable to write to /tmp/data.ini."},
        {"ends with a period.", "ends with a period."},
        {"List index out of bounds (16)", "List index out of bounds (16)"},
        {"ends with a blank ", "ends with a blank "},
        {"ends with a digit 7", "ends with a digit 7."},
        {"数据错误", "数据错误."},
        {"ends with a comma,", "ends with a comma,"},
        {"", ""},
    };
    // Only the last character counts. "7" and "据" sort after the period and get one; ")", the
    // blank and the comma sort before it and do not. An empty message stays empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
}

TEST(UiFont, MakesTheFontOnTheInstalledFaceTheNameMapsTo) {
    if (!QFontDatabase::hasFamily("Noto Sans CJK SC") || !QFontDatabase::hasFamily("DejaVu Sans")) {
        GTEST_SKIP() << "fonts-noto-cjk or fonts-dejavu-core is not installed";
    }
    // The faces run.sh and test.sh install; Liberation Sans is optional, so Arial is either.
    struct Case {
        const char* face;
        std::vector<QString> families;
    } const cases[] = {
        {"宋体", {"Noto Serif CJK SC"}},         {"黑体", {"Noto Sans CJK SC"}},
        {"MS Sans Serif", {"Noto Sans CJK SC"}}, {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"NoSuchFace", {"NoSuchFace"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        const QFont font = UiFont(QString::fromUtf8(c.face), 13, true);
        // Qt keeps substituted family names in lower case.
        EXPECT_TRUE(std::any_of(c.families.begin(), c.families.end(), [&](const QString& f) {
            return f.compare(font.family(), Qt::CaseInsensitive) == 0;
        })) << font.family().toStdString();
        // Qt returns -1 here for a font whose size was set in points, so this also checks the
        // unit.
        EXPECT_EQ(font.pixelSize(), 13);
        EXPECT_TRUE(font.bold());
    }
}

TEST(Guarded, ReportsWhatAHandlerThrowsAndCarriesOn) {
    testing_support::RecordingPrompter prompter;
    int after = 0;
    Guarded(prompter, [] { throw Error("Floating point overflow"); });
    // Not an Error but a standard exception: Guarded has to report both kinds.
    Guarded(prompter, [] { throw std::runtime_error("List index out of bounds (3)"); });
    Guarded(prompter, [&] { ++after; });
    ASSERT_EQ(prompter.errors.size(), 2u);
    EXPECT_EQ(prompter.errors[0], "Floating point overflow.");
    // No period is added, because the text ends in ")".
    EXPECT_EQ(prompter.errors[1], "List index out of bounds (3)");
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(prompter.messages.empty());
}

// An object whose event handling throws, as a handler without a guard would.
class Throwing : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw Error("Floating point overflow");
        }
        // Only the User event throws; the rest must reach QObject, which does its own work in
        // event().
        return QObject::event(event);
    }
};

TEST(KestovaApplication, ReportsAnExceptionThatEscapesAnEventAndCarriesOn) {
    auto& backstop = testing_support::backstop;
    // The backstop is shared between tests, so it is emptied before the counts below and again at
    // the end.
    backstop.errors.clear();
    Throwing object;
    QEvent event(QEvent::User);
    // sendEvent delivers before it returns, so the error is already recorded on the next line.
    QCoreApplication::sendEvent(&object, &event);
    ASSERT_EQ(backstop.errors.size(), 1u);
    EXPECT_EQ(backstop.errors[0], "Floating point overflow.");
    QEvent other(QEvent::User);
    // A second event shows that the first exception did not stop later ones from being delivered
    // and reported.
    QCoreApplication::sendEvent(&object, &other);
    EXPECT_EQ(backstop.errors.size(), 2u);
    backstop.errors.clear();
}

TEST(Application, QtsOwnTextsAreChinese) {
    // The standard buttons and the file dialog take their texts from Qt's translations.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
    // translate returns the source text when no translator knows it, so a missing Qt translation
    // shows up here as "Save As".
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), "另存为");
}

}  // namespace
}  // namespace kestova
