// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QLocale>

#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// Sends key, focus and clipboard events to the low, high and offset fields of the main window and
// checks the text, value and beeps that follow. Each test starts with a window shown and active,
// whose fields all beep into one shared count, so a refused key or paste shows as a number. Typing
// passes the character filter, while setText and SetValue go round it; a move of the focus to
// another field is what makes a field rewrite its text. The second fixture adds another top-level
// window, which takes the activation away and gives it back.
class PriceFields : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
        // The fields belong to the window that Start makes, so the beepers can only be set after
        // it.
        for (const char* name : {names::kLowField, names::kHighField, names::kOffsetField}) {
            Field(name)->SetBeeper([this] { ++beeps; });
        }
    }
    // Shared by the three fields. It starts at zero for each test, because GoogleTest builds a new
    // fixture for each; the tests that run a table set it back for each row.
    int beeps = 0;
};

// The filter judges characters, not the number they make: "3-5" and "+-E" pass whole. In "1.2.3"
// only the second point is refused, which leaves "1.23" and one beep; "abc" loses all its letters
// and beeps three times.
TEST_F(PriceFields, TheTypingFilterAdmitsNumberCharactersOnly) {
    struct Case {
        const char* typed;
        const char* text;
        int beeps;
    } const cases[] = {
        {"12.345", "12.345", 0}, {"1.2.3", "1.23", 1}, {"abc", "", 3},   {"1e-5", "1e-5", 0},
        {"(5)", "(5)", 0},       {"+-E", "+-E", 0},    {"1,5", "15", 1}, {"5 ", "5", 1},
        {"3-5", "3-5", 0},       {"x9", "9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this the beeps of "1.2.3" would be added to those of the next row, "abc", and
        // give 4 where 3 is expected.
        beeps = 0;
        TypeInto(names::kOffsetField, QString::fromUtf8(c.typed));
        EXPECT_EQ(Field(names::kOffsetField)->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(beeps, c.beeps);
    }
}

// A QString holds such a character as two UTF-16 units, and both arrive in one key event. Two
// events must give two beeps, so a refusal counts once for a key and not once for a unit. The
// second character is a digit to Unicode and is refused all the same.
TEST_F(PriceFields, ACharacterOutsideTheBasicPlaneIsRefusedWithABeep) {
    TypeInto(names::kOffsetField, "12");
    for (const QString& text : {QStringLiteral("😀"), QStringLiteral("𝟙")}) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(Field(names::kOffsetField), &key);
    }
    EXPECT_EQ(Field(names::kOffsetField)->text(), "12");
    EXPECT_EQ(beeps, 2);
}

// With only "1" selected, a typed point would leave "..5", so it is refused and the text stays.
// With all selected the old point goes away with the selection, so the new one is taken and the
// count stays at 1.
TEST_F(PriceFields, ASecondSeparatorOnlyReplacesASelectionHoldingTheFirst) {
    TypeInto(names::kLowField, "1.5");
    PriceEdit* low = Field(names::kLowField);
    low->setSelection(0, 1);  // "1": no separator in it
    QTest::keyClick(low, '.');
    EXPECT_EQ(low->text(), "1.5");
    EXPECT_EQ(beeps, 1);
    low->selectAll();
    QTest::keyClick(low, '.');
    EXPECT_EQ(low->text(), ".");
    EXPECT_EQ(beeps, 1);
}

// The key sent is a period with the keypad modifier, yet the field gets the comma of the German
// locale. Leaving the field writes the comma too: "2,5" becomes "2,50".
TEST_F(PriceFields, TheKeypadDecimalKeyTypesTheLocaleSeparator) {
    const testing_support::LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    TypeInto(names::kLowField, "2");
    QTest::keyClick(Field(names::kLowField), Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(Field(names::kLowField), "5");
    EXPECT_EQ(Field(names::kLowField)->text(), "2,5");
    EXPECT_EQ(static_cast<double>(Field(names::kLowField)->Value()), 2.5);
    Field(names::kHighField)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Field(names::kLowField)->text(), "2,50");
}

TEST_F(PriceFields, EnterInTheLowFieldMovesToTheHighFieldAndElsewhereBeeps) {
    Field(names::kHighField)->setText("15.00");
    TypeInto(names::kLowField, "10");
    QTest::keyClick(Field(names::kLowField), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Field(names::kHighField));
    EXPECT_EQ(Field(names::kHighField)->text(), "") << "entering a field empties it";
    EXPECT_EQ(Field(names::kLowField)->text(), "10.00");
    EXPECT_EQ(beeps, 0);

    // In the high field Enter goes nowhere: it beeps, and text and focus stay. Escape does nothing
    // there and makes no sound.
    QTest::keyClicks(Field(names::kHighField), "7");
    QTest::keyClick(Field(names::kHighField), Qt::Key_Return);
    QTest::keyClick(Field(names::kHighField), Qt::Key_Escape);
    EXPECT_EQ(Field(names::kHighField)->text(), "7");
    EXPECT_EQ(QApplication::focusWidget(), Field(names::kHighField));
    TypeInto(names::kOffsetField, "1");
    QTest::keyClick(Field(names::kOffsetField), Qt::Key_Enter, Qt::KeypadModifier);
    // One beep comes from Return in the high field and one from the keypad's Enter in the offset
    // field.
    EXPECT_EQ(beeps, 2);
}

// Texts that are only partly a number are still read: "3-5" drops the inner minus and gives 35,
// "(5)" is -5, and "e5" is 0. Halves round away from zero on the decimal digits: the double
// nearest to 2.675 lies just below it and would print as 2.67, but the row asks for 2.68.
TEST_F(PriceFields, LeavingAFieldShowsItsValueWithTwoDecimals) {
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {
        {"12.345", "12.35"}, {"5", "5.00"},       {"-5", "-5.00"},     {"(5)", "-5.00"},
        {"5-", "5.00"},      {"3-5", "35.00"},    {"+5", "5.00"},      {"1e2", "100.00"},
        {"1e-2", "0.01"},    {"1e", "1.00"},      {"e5", "0.00"},      {"1.2.3", "1.23"},
        {"2.675", "2.68"},   {"-2.675", "-2.68"}, {"10.555", "10.56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto(names::kLowField, QString::fromUtf8(c.typed));
        // The text is rewritten when the focus leaves, so the check has to come after this move.
        Field(names::kHighField)->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(Field(names::kLowField)->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(PriceFields, APastedTextReadsByTheRule) {
    PriceEdit* low = Field(names::kLowField);
    // The whole table runs in the engine's tests; two rows show the field is wired to it.
    for (const auto& c : {cases::kPriceReadings[4], cases::kPriceReadings[14]}) {
        SCOPED_TRACE(c.name);
        // setText goes round the typing filter, so the field can hold texts that could not be
        // typed. The rows are picked by position, and reordering the shared table changes what
        // runs here.
        low->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(low->Value(), c.value);
    }
}

// Pasting is not typing, but a paste that is no number is refused as a refused key is.
TEST_F(PriceFields, APasteIsTakenOnlyWhenItIsANumber) {
    PriceEdit* low = Field(names::kLowField);
    struct Case {
        const char* pasted;
        bool taken;
        long double value;  // of the field afterwards
    } const cases[] = {
        {"10,5", false, 0},    {"12.34.56", false, 0},      {"１２.５", false, 0},
        {"abc", false, 0},     {"1,234.50", true, 1234.5L}, {" 15 ", true, 15},
        {"-2.5e1", true, -25}, {"15\n", true, 15},
    };
    // A comma is taken as a group mark only where it fits: "1,234.50" gives 1234.5, while "10,5"
    // is refused as a whole and not read as 105. Spaces and a line end around the number do no
    // harm.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        low->setFocus(Qt::TabFocusReason);
        // From the second row on the field already has the focus, so setFocus no longer empties it
        // and the last paste would still be there.
        low->clear();
        beeps = 0;
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(low, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(beeps, c.taken ? 0 : 1);
        // The text is checked before the value is read, because Value() on an empty field writes
        // "0.00" into it, and a refused paste would then look like a taken one.
        EXPECT_EQ(low->text().isEmpty(), !c.taken);
        EXPECT_EQ(low->Value(), c.value);
    }
}

// A price of many decimals is drawn smaller to be seen whole, never cut without a sign; typing
// starts at the field's own size.
TEST_F(PriceFields, ALongPriceIsDrawnSmallerToBeSeenWhole) {
    PriceEdit* low = Field(names::kLowField);
    const QFontInfo own(low->font());
    const auto size = [](PriceEdit* field) { return QFontInfo(field->font()).pixelSize(); };
    low->SetExactValue(0.0002369, 7);
    EXPECT_EQ(low->text(), "0.0002369");
    EXPECT_LE(low->fontMetrics().horizontalAdvance(low->text()), low->contentsRect().width())
        << "the last digit is hidden";
    EXPECT_LT(size(low), own.pixelSize());
    EXPECT_TRUE(low->alignment() & Qt::AlignRight);
    low->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(size(low), own.pixelSize());
    Field(names::kHighField)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(low->text(), "0.0002369") << "passed through, the value stays";
    EXPECT_LT(size(low), own.pixelSize());
    low->SetValue(12.5L);
    EXPECT_EQ(size(low), own.pixelSize());
}

TEST_F(PriceFields, ANumberWiderThanTheFieldShowsItsStartAndItsWholeInTheTooltip) {
    PriceEdit* low = Field(names::kLowField);
    low->SetValue(123456789.78L);
    EXPECT_EQ(low->text(), "123456789.78");
    EXPECT_EQ(low->toolTip(), "123456789.78");
    EXPECT_EQ(low->cursorPosition(), 0);
    EXPECT_TRUE(low->alignment() & Qt::AlignLeft);
    // The first digit is drawn: the field's left part is not blank.
    const QImage image = low->grab().toImage();
    bool ink = false;
    for (int x = 2; x < 10 && !ink; ++x) {
        for (int y = 4; y < image.height() - 4 && !ink; ++y) {
            ink = qGray(image.pixel(x, y)) < 128;
        }
    }
    EXPECT_TRUE(ink) << "the number's start is not in view";
    low->SetValue(12.5L);
    EXPECT_TRUE(low->toolTip().isEmpty());
    EXPECT_TRUE(low->alignment() & Qt::AlignRight);
}

// Passing through a field (Tab, or a click in and out) with nothing typed keeps its value:
// typed, dropped with its own decimals, or picked.
TEST_F(PriceFields, PassingThroughAFieldKeepsItsValue) {
    PriceEdit* low = Field(names::kLowField);
    low->setText("12.00");
    low->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(low->text(), "") << "entering empties the field";
    Field(names::kHighField)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(low->text(), "12.00");
    // Three decimals tell the two ways of leaving apart: a value formatted anew would read "3.86",
    // so "3.859" shows that the earlier text was put back.
    low->SetExactValue(3.859);
    low->setFocus(Qt::MouseFocusReason);
    Field(names::kHighField)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(low->text(), "3.859");
    EXPECT_EQ(static_cast<double>(low->Value()), 3.859) << "the file's price itself";
    TypeInto(names::kLowField, "5");
    Field(names::kHighField)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(low->text(), "5.00") << "what is typed is shown by the rule";
}

// The events carry the reason of a window switch. Leaving for that reason does not format, which
// would give "12.30", and coming back does not empty the field.
TEST_F(PriceFields, SwitchingWindowsDoesNotEmptyTheFieldBeingEdited) {
    TypeInto(names::kLowField, "12.3");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Field(names::kLowField), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Field(names::kLowField), &in);
    EXPECT_EQ(Field(names::kLowField)->text(), "12.3");
}

// The same comma typed by hand would be refused with a beep. The pasted text stays as it is until
// the field is left, and only then becomes "1234.50".
TEST_F(PriceFields, PastedTextIsNotFilteredAndReadsByTheRule) {
    QApplication::clipboard()->setText("1,234.5");
    TypeInto(names::kLowField, "");
    QTest::keyClick(Field(names::kLowField), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field(names::kLowField)->text(), "1,234.5");
    EXPECT_EQ(beeps, 0);
    Field(names::kHighField)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Field(names::kLowField)->text(), "1234.50");
}

// SetValue compares numbers, not texts: 5 written over "5" leaves it without decimals, while 0
// differs from 5 and is written as "0.00". Value() is no plain read, since it fills an empty field
// with "0.00".
TEST_F(PriceFields, ReadingAnEmptyFieldShowsZeroAndWritingKeepsAnEqualText) {
    PriceEdit* low = Field(names::kLowField);
    low->setText("");
    EXPECT_EQ(static_cast<double>(low->Value()), 0.0);
    EXPECT_EQ(low->text(), "0.00");
    low->setText("5");
    low->SetValue(5);
    EXPECT_EQ(low->text(), "5") << "an equal value leaves the text alone";
    low->SetValue(0);
    EXPECT_EQ(low->text(), "0.00");
    low->setText("junk");
    low->SetValue(0);
    EXPECT_EQ(low->text(), "junk") << "junk reads as 0, which equals the value written";
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

using testing_support::WindowTest;

// Another window of the desktop, to take the activation from the main window.
class ElsewhereTest : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
        other_.resize(100, 100);
    }
    // The widget is a member and outlives this call, so it is hidden before the base class ends
    // the test.
    void TearDown() override {
        other_.hide();
        WindowTest::TearDown();
    }
    void GoElsewhere() {
        other_.show();
        other_.activateWindow();
        // Activation arrives through the event loop, so it has to be waited for. A failed ASSERT
        // leaves only this helper; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other_));
    }
    void ComeBack() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QWidget other_;
};

// If the old text had stayed in the field, the typed digits would stand beside it and the result
// would not be exactly "10".
TEST_F(ElsewhereTest, AClickIntoAFieldOfAnInactiveWindowEmptiesIt) {
    GoElsewhere();
    // The click gives the field the focus while the window is inactive; it arrives with the
    // window's activation.
    Field(names::kLowField)->setFocus(Qt::MouseFocusReason);
    ComeBack();
    ASSERT_EQ(QApplication::focusWidget(), Field(names::kLowField));
    QTest::keyClicks(Field(names::kLowField), "10");
    EXPECT_EQ(Field(names::kLowField)->text(), "10");
}

// The counterpart of the test above: the same return, but no field was given the focus meanwhile,
// so nothing is emptied or formatted.
TEST_F(ElsewhereTest, AReturnToTheWindowKeepsWhatWasTyped) {
    TypeInto(names::kLowField, "12.3");
    GoElsewhere();
    ComeBack();
    EXPECT_EQ(Field(names::kLowField)->text(), "12.3");
}

// The focus moved between fields while the window was inactive, so both rules apply: the low field
// is formatted as "12.30", and the high field is emptied before "15" is typed.
TEST_F(ElsewhereTest, ComingBackByClickingAnotherFieldLeavesTheFirst) {
    TypeInto(names::kLowField, "12.3");
    GoElsewhere();
    Field(names::kHighField)->setFocus(Qt::MouseFocusReason);
    ComeBack();
    EXPECT_EQ(Field(names::kLowField)->text(), "12.30");
    QTest::keyClicks(Field(names::kHighField), "15");
    EXPECT_EQ(Field(names::kHighField)->text(), "15");
}

}  // namespace
}  // namespace kestova
