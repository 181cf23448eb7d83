#include <QApplication>
#include <QClipboard>
#include <QLocale>

#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

class PriceFields : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
        for (const char* name : {"lowedit", "highedit", "addedit"}) {
            Field(name)->SetBeeper([this] { ++beeps; });
        }
    }
    int beeps = 0;
};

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
        beeps = 0;
        TypeInto("addedit", QString::fromUtf8(c.typed));
        EXPECT_EQ(Field("addedit")->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(PriceFields, ASecondSeparatorOnlyReplacesASelectionHoldingTheFirst) {
    TypeInto("lowedit", "1.5");
    PriceEdit* low = Field("lowedit");
    low->setSelection(0, 1);  // "1": no separator in it
    QTest::keyClick(low, '.');
    EXPECT_EQ(low->text(), "1.5");
    EXPECT_EQ(beeps, 1);
    low->selectAll();
    QTest::keyClick(low, '.');
    EXPECT_EQ(low->text(), ".");
    EXPECT_EQ(beeps, 1);
}

TEST_F(PriceFields, TheKeypadDecimalKeyTypesTheLocaleSeparator) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TypeInto("lowedit", "2");
    QTest::keyClick(Field("lowedit"), Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(Field("lowedit"), "5");
    EXPECT_EQ(Field("lowedit")->text(), "2,5");
    EXPECT_EQ(static_cast<double>(Field("lowedit")->Value()), 2.5);
    Field("highedit")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Field("lowedit")->text(), "2,50");
    QLocale::setDefault(saved);
}

TEST_F(PriceFields, EnterInTheLowFieldMovesToTheHighFieldAndElsewhereBeeps) {
    Field("highedit")->setText("15.00");
    TypeInto("lowedit", "10");
    QTest::keyClick(Field("lowedit"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Field("highedit"));
    EXPECT_EQ(Field("highedit")->text(), "") << "entering a field empties it";
    EXPECT_EQ(Field("lowedit")->text(), "10.00");
    EXPECT_EQ(beeps, 0);

    QTest::keyClicks(Field("highedit"), "7");
    QTest::keyClick(Field("highedit"), Qt::Key_Return);
    QTest::keyClick(Field("highedit"), Qt::Key_Escape);
    EXPECT_EQ(Field("highedit")->text(), "7");
    EXPECT_EQ(QApplication::focusWidget(), Field("highedit"));
    TypeInto("addedit", "1");
    QTest::keyClick(Field("addedit"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(beeps, 2);
}

TEST_F(PriceFields, LeavingAFieldShowsItsValueWithTwoDecimals) {
    struct Case {
        const char* typed;
        const char* shown;
    } const cases[] = {
        {"12.345", "12.35"}, {"5", "5.00"},     {"", "0.00"},        {"-5", "-5.00"},
        {"(5)", "-5.00"},    {"5-", "5.00"},    {"3-5", "35.00"},    {"+5", "5.00"},
        {"1e2", "100.00"},   {"1e-2", "0.01"},  {"1e", "1.00"},      {"e5", "0.00"},
        {"1.2.3", "1.23"},   {"2.675", "2.68"}, {"-2.675", "-2.68"}, {"10.555", "10.56"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TypeInto("lowedit", QString::fromUtf8(c.typed));
        Field("highedit")->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(Field("lowedit")->text(), QString::fromUtf8(c.shown));
    }
}

TEST_F(PriceFields, TabbingThroughAFieldLosesItsValue) {
    Field("lowedit")->setText("12.00");
    Field("lowedit")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Field("lowedit")->text(), "");
    Field("highedit")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Field("lowedit")->text(), "0.00");
}

TEST_F(PriceFields, SwitchingWindowsDoesNotEmptyTheFieldBeingEdited) {
    TypeInto("lowedit", "12.3");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Field("lowedit"), &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(Field("lowedit"), &in);
    EXPECT_EQ(Field("lowedit")->text(), "12.3");
}

TEST_F(PriceFields, PastedTextIsNotFilteredAndReadsByTheRule) {
    QApplication::clipboard()->setText("1,234.5");
    TypeInto("lowedit", "");
    QTest::keyClick(Field("lowedit"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Field("lowedit")->text(), "1,234.5");
    EXPECT_EQ(beeps, 0);
    Field("highedit")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Field("lowedit")->text(), "1234.50");
}

TEST_F(PriceFields, ReadingAnEmptyFieldShowsZeroAndWritingKeepsAnEqualText) {
    PriceEdit* low = Field("lowedit");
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
