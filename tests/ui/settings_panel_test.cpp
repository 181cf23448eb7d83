// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QToolButton>

#include <filesystem>

#include "about_window.h"
#include "key_press_edit.h"
#include "ratios/ratio_list.h"
#include "settings/ratio_store.h"
#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// Edits the ratio list through the settings panel and checks what follows in data.ini, in the bars
// and ratio text of the main window, and in the state of the settings command. A list that is
// accepted is written, applied and the panel hidden; one that is refused leaves the panel open
// with its text and the file as it was. Messages and errors go to the recording prompter, so no
// box blocks a test. A test that needs a file read at the start writes it, destroys the window
// that SetUp made and calls Start again. The last fixture checks where the focus goes when the
// settings button opens the panel.
class SettingsPanelTest : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    SettingsPanel* Panel() const { return window->Settings(); }
    // The controls are made at the first opening.
    KeyPressEdit* Editor() const { return Find<KeyPressEdit>(names::kListEditor); }

    // The command is greyed while the panel is shown, so a test has to close the panel before it
    // calls this again.
    void Open() { Action(names::kSettingsAction)->trigger(); }
    // Replaces the editor's text as a paste would: unfiltered.
    void Edit(const QString& text) { Editor()->setText(text); }
    void Ok() { QTest::mouseClick(Find(names::kOkButton), Qt::LeftButton); }
};

// The panel is 361 by 137, so a window 722 wide leaves 361 / 2 = 180.5, which goes to the even
// 180, and a height of 544 leaves 203.5, which goes to 204. Rounding halves always up or always
// down would fail one of the two.
TEST(SettingsPanelPlacement, CentresOnTheWindowsOuterSizeRoundingHalvesToEven) {
    EXPECT_EQ(SettingsPanel::CentredPosition({722, 544}), QPoint(180, 204));
    EXPECT_EQ(SettingsPanel::CentredPosition({714, 500}), QPoint(176, 182));
    EXPECT_EQ(SettingsPanel::CentredPosition({716, 502}), QPoint(178, 182));
    // A window smaller than the panel gives a negative position, which is not held at zero: (300 -
    // 361) / 2 = -30.5 becomes -30.
    EXPECT_EQ(SettingsPanel::CentredPosition({300, 100}), QPoint(-30, -18));
}

TEST_F(SettingsPanelTest, OpensCentredWithTheCurrentListAndGreysTheCommand) {
    Open();
    EXPECT_TRUE(Panel()->isVisible());
    // The size with the window's frame counts, not that of its contents.
    EXPECT_EQ(Panel()->pos(), SettingsPanel::CentredPosition(window->frameGeometry().size()));
    EXPECT_EQ(Panel()->size(), QSize(361, 137));
    EXPECT_EQ(Editor()->text(),
              QString::fromUtf8(kDefaultRatioText.data(), kDefaultRatioText.size()));
    EXPECT_FALSE(Action(names::kSettingsAction)->isEnabled());
    EXPECT_FALSE(Find(names::kSettingsButton)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), names::kCalculateButton)
        << "opening moves no focus";

    // The numbers hang on the panel's width of 361: the title strip leaves 2 pixels on either side
    // (2 + 357 + 2) and the editor 16 (16 + 329 + 16).
    const std::pair<const char*, QRect> layout[] = {
        {names::kTitleStrip, {2, 2, 357, 19}},     {names::kListHint, {104, 32, 129, 13}},
        {names::kListEditor, {16, 51, 329, 21}},   {names::kOkButton, {88, 96, 75, 25}},
        {names::kCancelButton, {184, 96, 75, 25}},
    };
    for (const auto& [name, geometry] : layout) {
        EXPECT_EQ(Find(name)->geometry(), geometry) << name;
    }
    EXPECT_EQ(Find<QToolButton>(names::kCloseButton)->text(), "×");
    EXPECT_EQ(Find<QToolButton>(names::kOkButton)->text(), "确定");
    EXPECT_EQ(Find<QToolButton>(names::kCancelButton)->text(), "取消");
    EXPECT_EQ(Editor()->font().pixelSize(), 13);
}

TEST_F(SettingsPanelTest, CancelDropsTheEditAndReopeningShowsTheListAgain) {
    for (const char* closer : {names::kCancelButton, names::kCloseButton}) {
        SCOPED_TRACE(closer);
        Open();
        Edit("0.5");
        QTest::mouseClick(Find(closer), Qt::LeftButton);
        EXPECT_FALSE(Panel()->isVisible());
        EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());
        Open();
        EXPECT_EQ(Editor()->text().toStdString(), kDefaultRatioText);
        // Closes the panel by a third way, the action, so that the next round finds the command
        // enabled.
        Action(names::kCancelAction)->trigger();
    }
    EXPECT_FALSE(ini.Exists());
}

TEST_F(SettingsPanelTest, OkWithTheUnchangedTextDoesNothing) {
    Open();
    // The text is changed and put back: OK compares it with the list in use, so having been edited
    // does not count as a change.
    Edit("0.5");
    Edit(QString::fromUtf8(kDefaultRatioText.data(), kDefaultRatioText.size()));
    Ok();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(Action(names::kSettingsAction)->isEnabled());
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(SettingsPanelTest, RefusedCharactersShowTheMessageAndWriteNothing) {
    Open();
    // The whole table runs in the engine's tests; two rows show the panel is wired to it.
    for (const char* text : {cases::kRefusedRatioTexts[2], cases::kRefusedRatioTexts[4]}) {
        SCOPED_TRACE(text);
        // The prompter keeps adding to its list, so it is emptied for each row to let the size of
        // 1 stand for this row alone.
        prompter.messages.clear();
        Edit(QString::fromUtf8(text));
        Ok();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0], "所输数据有错误，请重新设置");
        EXPECT_TRUE(Panel()->isVisible());
        // The refused text stays in the editor, so the user can correct it.
        EXPECT_EQ(Editor()->text(), QString::fromUtf8(text));
    }
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(prompter.errors.empty());
}

// Places count from 1: in "0.5，0.618" the wide comma is the fourth character. The last row also
// holds an "a", which has no half-width form to offer, and gets the general message instead.
TEST_F(SettingsPanelTest, AFullWidthCharacterIsNamedWithItsPlace) {
    Open();
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"0.5，0.618", "第4个字符“，”是全角字符，请改用半角的“,”。"},
        {"１/3", "第1个字符“１”是全角字符，请改用半角的“1”。"},
        {"0．5", "第2个字符“．”是全角字符，请改用半角的“.”。"},
        {"0.5,a，1", "所输数据有错误，请重新设置"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        prompter.messages.clear();
        Edit(QString::fromUtf8(c.text));
        Ok();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0], QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(ini.Exists());
}

// Two windows on one data.ini: what one saves, the other shows once the user turns to it.
TEST_F(SettingsPanelTest, AListSavedByAnotherWindowIsShownWhenThePanelOpensOrTheWindowIsActivated) {
    MainWindow other(ini.Path(), StateFolder(), prompter, shell);
    StoreRatioText(ini.Path(), "0.5,1");  // as the other window's OK does
    Open();
    EXPECT_EQ(Editor()->text(), "0.5,1");
    EXPECT_EQ(BarLabels(), (std::vector<QString>{"0.5", "1"}));
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Escape);

    StoreRatioText(ini.Path(), "0.618");
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(other.RatioText(), "0.618");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(BarLabels(), (std::vector<QString>{"0.618"}));
    EXPECT_EQ(window->RatioText(), "0.618");
    other.close();
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(SettingsPanelTest, AGoodListIsSavedAndRebuildsTheBarsAtZero) {
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    PickMode(Mode::Rebound);
    Open();
    Edit("0.382,0.5,0.618,1/3");
    Ok();
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.382,0.5,0.618,1/3\n");
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());
    EXPECT_EQ(BarLabels(), (std::vector<QString>{"0.382", "0.5", "0.618", "1/3"}));
    // The new bars stand at zero although both prices are filled in: a reload does not calculate.
    EXPECT_EQ(LevelValues(), std::vector<double>(4, 0.0));
    EXPECT_EQ(window->RatioText(), "0.382,0.5,0.618,1/3");
    EXPECT_EQ(window->LastIndex(), 3);
    EXPECT_EQ(Field(names::kLowField)->text(), "10.00") << "a reload leaves the price fields alone";
    // Picking the mode again calculates with the new list: the second ratio, 0.5, gives 10 + (15 -
    // 10) * 0.5 = 12.5.
    PickMode(Mode::Rebound);
    EXPECT_DOUBLE_EQ(LevelValues()[1], 12.5);
}

TEST_F(SettingsPanelTest, AListThatWouldNotLoadIsNeverWritten) {
    ini.Write("[molv]\nnum=0.5,1\n");
    // The window from SetUp started without this file. It is destroyed and made again so that
    // 0.5,1 is the list in use, which differs from the default and shows that a refusal keeps it.
    window.reset();
    Start();
    ShowActive();
    Open();
    for (const auto& c : {cases::kFailingRatioLists[0], cases::kFailingRatioLists[3]}) {
        SCOPED_TRACE(c.text);
        prompter.errors.clear();
        Edit(c.text);
        Ok();
        ASSERT_EQ(prompter.errors.size(), 1u);
        // The table holds the message without its full stop, which is added when it is shown.
        EXPECT_EQ(prompter.errors[0], QString::fromUtf8(c.message) + ".");
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_EQ(Editor()->text(), c.text);
        // The list is checked before anything is written, so both the file and the list in use are
        // still the old ones.
        EXPECT_EQ(ini.Read(), "[molv]\nnum=0.5,1\n");
        EXPECT_EQ(window->RatioText(), "0.5,1");
    }
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());
}

TEST_F(SettingsPanelTest, AnEmptyTextIsSavedAndTheDefaultListTakesEffectAtOnce) {
    ini.Write("[molv]\nnum=0.5,1\n");
    window.reset();
    Start();
    ShowActive();
    Open();
    Edit("");
    Ok();
    // The file gets the empty value as typed, not the default list written out; the default is put
    // in when the value is read.
    EXPECT_EQ(ini.Read(), "[molv]\nnum=\n");
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_EQ(window->LevelChartWidget()->BarCount(), 16);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());
}

TEST_F(SettingsPanelTest, SavingKeepsEveryOtherLineOfTheFile) {
    // Section and key are found whatever their case. Only the key's line is written anew, as
    // "num=" without the spaces; the comment, the other section, the key after it and the CRLF
    // line ends stay.
    const std::string before =
        "; my notes\r\n[window]\r\nx=1\r\n[MOLV]\r\nNUM = 0.5\r\nkeep=yes\r\n";
    ini.Write(before);
    window.reset();
    Start();
    ShowActive();
    Open();
    Edit("0.618,2");
    Ok();
    EXPECT_EQ(ini.Read(), "; my notes\r\n[window]\r\nx=1\r\n[MOLV]\r\nnum=0.618,2\r\nkeep=yes\r\n");
    EXPECT_EQ(ini.Entries(), 1u) << "a temporary file was left behind";
}

TEST_F(SettingsPanelTest, AFailedWriteIsReportedAndThePanelStaysOpen) {
    // A folder in the place of the file makes the write fail whatever rights the user running the
    // test has.
    std::filesystem::create_directory(ini.Path());
    Open();
    Edit("0.5,0.618");
    Ok();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0].toStdString(), "Unable to write to " + ini.Path().string() + ".");
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(Action(names::kSettingsAction)->isEnabled());
    // The list takes effect only once it is written, so after the failure the window still uses
    // the default.
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    // The folder was not replaced, and the count of one entry shows that no half-written file lies
    // beside it.
    EXPECT_TRUE(std::filesystem::is_directory(ini.Path()));
    EXPECT_EQ(ini.Entries(), 1u);
    Action(names::kCancelAction)->trigger();
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());
}

TEST_F(SettingsPanelTest, EnterAndEscWhileShownAreOkAndCancelWhereverTheFocusIs) {
    Open();
    Edit("0.5");
    // The focus is put in a price field, where Enter would otherwise move on to the high field;
    // while the panel is shown, OK comes first.
    TypeInto(names::kLowField, "3");
    QTest::keyClick(Field(names::kLowField), Qt::Key_Return);
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.5\n") << "Enter in a price field runs OK";
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Field(names::kLowField)) << "and moves no focus";

    Open();
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());

    Open();
    Edit("0.618");
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.618\n");

    // With a modifier held, Enter is not OK.
    Open();
    Edit("2");
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(Panel()->isVisible());
    // The file still holds the list saved in the step before, so the 2 was not written.
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.618\n");
}

TEST_F(SettingsPanelTest, EnterOnAFocusedButtonPressesThatButton) {
    // Gives the clear button something to clear: the 10 turning into 0.00 shows that Enter pressed
    // it.
    TypeInto(names::kLowField, "10");
    Find(names::kClearButton)->setFocus(Qt::TabFocusReason);
    // Opened through the action, the panel leaves the focus on the clear button. A focused button
    // takes Enter for itself, ahead of the panel's OK.
    Open();
    Edit("0.5");
    QTest::keyClick(Find(names::kClearButton), Qt::Key_Return);
    EXPECT_EQ(Field(names::kLowField)->text(), "0.00");
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(ini.Exists());

    Find(names::kCancelButton)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find(names::kCancelButton), Qt::Key_Return);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(ini.Exists());
}

TEST_F(SettingsPanelTest, EnterAndEscDoNothingForTheHiddenPanel) {
    TypeInto(names::kLowField, "1");
    QTest::keyClick(Field(names::kLowField), Qt::Key_Escape);
    QTest::keyClick(Field(names::kLowField), Qt::Key_Return);
    // With the panel hidden, Enter has its usual meaning in the low field and moves to the high
    // one.
    EXPECT_EQ(QApplication::focusWidget(), Field(names::kHighField));
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(Action(names::kSettingsAction)->isEnabled());
}

TEST_F(SettingsPanelTest, TheEditorLetsOnlyTheListedCharactersThrough) {
    Open();
    Editor()->setFocus();
    Edit("");
    // Of these keys the space, "-", "+", "a", "Z" and ")" are dropped; "(" is let through although
    // ")" is not.
    QTest::keyClicks(Editor(), "0.5,1/3%&'( -+aZ)");
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("黄"));
    QApplication::sendEvent(Editor(), &chinese);
    EXPECT_EQ(Editor()->text(), "0.5,1/3%&'(");
    QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);  // select-all is dropped
    EXPECT_FALSE(Editor()->hasSelectedText());
    // Takes away one character, the "(", which also shows that nothing was selected: with the
    // whole text selected it would have emptied the editor.
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    EXPECT_EQ(Editor()->text(), "0.5,1/3%&'");

    QApplication::clipboard()->setText("a b");
    // Among the keys with Ctrl, paste gets through where select-all does not, and its text keeps
    // the letters and the space that typing would lose.
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Editor()->text(), "0.5,1/3%&'a b") << "pasting is not filtered";
}

TEST_F(SettingsPanelTest, AListOfAnyLengthIsSavedWhole) {
    std::string list;
    // Ten characters a round make 40000, and the last ratio brings it to 40005. That is past the
    // 32767 characters a QLineEdit holds unless told otherwise, so a limit left in place would cut
    // the list.
    while (list.size() < 40000) {
        list += "0.382,0.5,";
    }
    list += "0.618";
    Open();
    Edit(QString::fromStdString(list));
    EXPECT_EQ(Editor()->text().size(), static_cast<qsizetype>(list.size()));
    Ok();
    EXPECT_EQ(ini.Read(), "[molv]\nnum=" + list + "\n");
    // A new window reads the list back, which shows that loading does not cut it either.
    window.reset();
    Start();
    EXPECT_EQ(window->RatioText(), list);
    EXPECT_EQ(BarLabels().back(), "0.618");
}

TEST_F(SettingsPanelTest, ACharacterOutsideTheBasicPlaneIsDropped) {
    Open();
    Edit("0.5");
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_End);
    // One key event brings the two UTF-16 units of the character together; neither may get into
    // the list.
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("😀"));
    QApplication::sendEvent(Editor(), &emoji);
    EXPECT_EQ(Editor()->text(), "0.5");
}

TEST_F(SettingsPanelTest, DraggingTheTitleMovesThePanelUntilItIsOpenedAgain) {
    Open();
    const QPoint start = Panel()->pos();
    QWidget* pane = Find(names::kTitlePane);
    QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(50, 10));
    // The move is built by hand to show the left button as held. From the press at (50, 10) to
    // (80, 30) is a way of (30, 20), by which the panel must move.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 30), pane->mapToGlobal(QPointF(80, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &move);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(80, 30));
    EXPECT_EQ(Panel()->pos(), start + QPoint(30, 20));

    Action(names::kCancelAction)->trigger();
    Open();
    // The position is worked out anew at each opening, so a drag is not remembered.
    EXPECT_EQ(Panel()->pos(), start);
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

using testing_support::WindowTest;

// Opening greys the settings button, and Qt passes the focus on from a widget that is disabled. If
// the panel did not take it into the editor, the next Enter would press whichever control came
// next. From another control the focus has to stay where it is.
class OpeningWithTheSettingsButton : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    // Enter on whatever has the focus: with the list unchanged, OK does nothing.
    void ExpectEnterRunsOk() {
        // The key goes to the widget that really has the focus, not to the editor by name, so a
        // focus gone astray shows up as another button being pressed.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), names::kListEditor);
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_FALSE(window->About()->isVisible()) << "Enter pressed 关于";
        EXPECT_TRUE(window->Settings()->isVisible());
        EXPECT_FALSE(ini.Exists());
        EXPECT_TRUE(prompter.messages.empty());
        EXPECT_TRUE(prompter.errors.empty());
    }
};

TEST_F(OpeningWithTheSettingsButton, AClickThenEnterRunsOk) {
    QTest::mouseClick(Find(names::kSettingsButton), Qt::LeftButton);
    ASSERT_TRUE(window->Settings()->isVisible());
    ExpectEnterRunsOk();
}

TEST_F(OpeningWithTheSettingsButton, SpaceThenEnterRunsOkAndTypingGoesIntoTheList) {
    Find(names::kSettingsButton)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Find(names::kSettingsButton), Qt::Key_Space);
    ASSERT_TRUE(window->Settings()->isVisible());
    // OK with the unchanged list leaves the panel open, so the rest of the test goes on in the
    // same editor.
    ExpectEnterRunsOk();
    auto* editor = Find<KeyPressEdit>(names::kListEditor);
    // Puts the cursor behind the list, so that ",3" is added at its end.
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, ",3");
    const QString extended =
        QString::fromUtf8(kDefaultRatioText.data(), kDefaultRatioText.size()) + ",3";
    EXPECT_EQ(editor->text(), extended);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(QString::fromStdString(ini.Read()), "[molv]\nnum=" + extended + "\n");
}

TEST_F(OpeningWithTheSettingsButton, FromAnotherControlTheFocusStaysWhereItWas) {
    TypeInto(names::kLowField, "12");
    Action(names::kSettingsAction)->trigger();
    EXPECT_EQ(QApplication::focusWidget(), Field(names::kLowField));
    // The text is still "12" and not "12.00", so the field was never left, not even for a moment.
    EXPECT_EQ(Field(names::kLowField)->text(), "12");
}

}  // namespace
}  // namespace kestova
