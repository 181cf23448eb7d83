#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QToolButton>

#include <filesystem>

#include "key_press_edit.h"
#include "ratio_list.h"
#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

class SettingsPanelTest : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    SettingsPanel* Panel() const { return window->Settings(); }
    KeyPressEdit* Editor() const { return Panel()->Editor(); }  // made at the first opening

    void Open() { Action("setting")->trigger(); }
    // Replaces the editor's text as a paste would: unfiltered.
    void Edit(const QString& text) { Editor()->setText(text); }
    void Ok() { QTest::mouseClick(Panel()->OkButton(), Qt::LeftButton); }
};

TEST(SettingsPanelPlacement, CentresOnTheWindowsOuterSizeRoundingHalvesToEven) {
    EXPECT_EQ(SettingsPanel::CentredPosition({722, 544}), QPoint(180, 204));
    EXPECT_EQ(SettingsPanel::CentredPosition({714, 500}), QPoint(176, 182));
    EXPECT_EQ(SettingsPanel::CentredPosition({716, 502}), QPoint(178, 182));
    EXPECT_EQ(SettingsPanel::CentredPosition({300, 100}), QPoint(-30, -18));
}

TEST_F(SettingsPanelTest, OpensCentredWithTheCurrentListAndGreysTheCommand) {
    Open();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Panel()->pos(), SettingsPanel::CentredPosition(window->frameGeometry().size()));
    EXPECT_EQ(Panel()->size(), QSize(361, 137));
    EXPECT_EQ(Editor()->text(),
              QString::fromUtf8(kDefaultRatioText.data(), kDefaultRatioText.size()));
    EXPECT_FALSE(Action("setting")->isEnabled());
    EXPECT_FALSE(Find("RzButton2")->isEnabled());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "RzMenuButton1")
        << "opening moves no focus";

    const std::pair<const char*, QRect> layout[] = {
        {"RzStatusBar1", {2, 2, 357, 19}}, {"lbl1", {104, 32, 129, 13}},
        {"paredit", {16, 51, 329, 21}},    {"RzBitBtn1", {88, 96, 75, 25}},
        {"RzBitBtn2", {184, 96, 75, 25}},
    };
    for (const auto& [name, geometry] : layout) {
        EXPECT_EQ(Find(name)->geometry(), geometry) << name;
    }
    EXPECT_EQ(Find<QToolButton>("RzToolButton1")->text(), "×");
    EXPECT_EQ(Find<QToolButton>("RzBitBtn1")->text(), "确定");
    EXPECT_EQ(Find<QToolButton>("RzBitBtn2")->text(), "取消");
    EXPECT_EQ(Editor()->font().pixelSize(), 13);
}

TEST_F(SettingsPanelTest, CancelDropsTheEditAndReopeningShowsTheListAgain) {
    for (const char* closer : {"RzBitBtn2", "RzToolButton1"}) {
        SCOPED_TRACE(closer);
        Open();
        Edit("0.5");
        QTest::mouseClick(Find(closer), Qt::LeftButton);
        EXPECT_FALSE(Panel()->isVisible());
        EXPECT_TRUE(Action("setting")->isEnabled());
        Open();
        EXPECT_EQ(Editor()->text().toStdString(), kDefaultRatioText);
        Action("closesetting")->trigger();
    }
    EXPECT_FALSE(ini.Exists());
}

TEST_F(SettingsPanelTest, OkWithTheUnchangedTextDoesNothing) {
    Open();
    Edit("0.5");
    Edit(QString::fromUtf8(kDefaultRatioText.data(), kDefaultRatioText.size()));
    Ok();
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(Action("setting")->isEnabled());
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(SettingsPanelTest, RefusedCharactersShowTheMessageAndWriteNothing) {
    const char* const refused[] = {"0.5 0.618", "0.5,a", "0.5,黄", "0.5，0.618",
                                   "0.5%",      "(1/3)", "-1",     "1e2"};
    Open();
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        prompter.messages.clear();
        Edit(QString::fromUtf8(text));
        Ok();
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0], "所输数据有错误，请重新设置");
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_EQ(Editor()->text(), QString::fromUtf8(text));
    }
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(SettingsPanelTest, AGoodListIsSavedAndRebuildsTheBarsAtZero) {
    TypeInto("lowedit", "10");
    TypeInto("highedit", "15");
    PickMode(2);
    Open();
    Edit("0.382,0.5,0.618,1/3");
    Ok();
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.382,0.5,0.618,1/3\n");
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action("setting")->isEnabled());
    EXPECT_EQ(BarLabels(), (std::vector<QString>{"0.382", "0.5", "0.618", "1/3"}));
    EXPECT_EQ(BarValues(), std::vector<double>(4, 0.0));
    EXPECT_EQ(window->RatioText(), "0.382,0.5,0.618,1/3");
    EXPECT_EQ(window->LastIndex(), 3);
    EXPECT_EQ(Field("lowedit")->text(), "10.00") << "a reload leaves the price fields alone";
    PickMode(2);
    EXPECT_DOUBLE_EQ(BarValues()[1], 12.5);
}

TEST_F(SettingsPanelTest, AListThatWouldNotLoadIsNeverWritten) {
    struct Case {
        const char* text;
        const char* error;
    } const cases[] = {
        {"0.5,,0.618", "'' is not a valid floating point value."},
        {"0.5,0.618,", "'' is not a valid floating point value."},
        {",0.5", "'' is not a valid floating point value."},
        {"1/0", "Floating point division by zero."},
        {"0/0", "Invalid floating point operation."},
        {"1.5/2", "'1.5' is not a valid integer value."},
        {"/3", "'' is not a valid integer value."},
        {"1/2/3", "'2/3' is not a valid integer value."},
    };
    ini.Write("[molv]\nnum=0.5,1\n");
    window.reset();
    Start();
    ShowActive();
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        prompter.errors.clear();
        Edit(c.text);
        Ok();
        ASSERT_EQ(prompter.errors.size(), 1u);
        EXPECT_EQ(prompter.errors[0], c.error);
        EXPECT_TRUE(Panel()->isVisible());
        EXPECT_EQ(Editor()->text(), c.text);
        EXPECT_EQ(ini.Read(), "[molv]\nnum=0.5,1\n");
        EXPECT_EQ(window->RatioText(), "0.5,1");
    }
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_TRUE(Action("setting")->isEnabled());
}

TEST_F(SettingsPanelTest, AnEmptyTextIsSavedAndTheDefaultListTakesEffectAtOnce) {
    ini.Write("[molv]\nnum=0.5,1\n");
    window.reset();
    Start();
    ShowActive();
    Open();
    Edit("");
    Ok();
    EXPECT_EQ(ini.Read(), "[molv]\nnum=\n");
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_EQ(window->Chart()->BarCount(), 16);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action("setting")->isEnabled());
}

TEST_F(SettingsPanelTest, SavingKeepsEveryOtherLineOfTheFile) {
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
    std::filesystem::create_directory(ini.Path());
    Open();
    Edit("0.5,0.618");
    Ok();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0].toStdString(), "Unable to write to " + ini.Path().string() + ".");
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(Action("setting")->isEnabled());
    EXPECT_EQ(window->RatioText(), kDefaultRatioText);
    EXPECT_TRUE(std::filesystem::is_directory(ini.Path()));
    EXPECT_EQ(ini.Entries(), 1u);
    Action("closesetting")->trigger();
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action("setting")->isEnabled());
}

TEST_F(SettingsPanelTest, EnterAndEscWhileShownAreOkAndCancelWhereverTheFocusIs) {
    Open();
    Edit("0.5");
    TypeInto("lowedit", "3");
    QTest::keyClick(Field("lowedit"), Qt::Key_Return);
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.5\n") << "Enter in a price field runs OK";
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Field("lowedit")) << "and moves no focus";

    Open();
    Editor()->setFocus();
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_TRUE(Action("setting")->isEnabled());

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
    EXPECT_EQ(ini.Read(), "[molv]\nnum=0.618\n");
}

TEST_F(SettingsPanelTest, EnterOnAFocusedButtonPressesThatButton) {
    TypeInto("lowedit", "10");
    Find("clearbtn")->setFocus(Qt::TabFocusReason);
    Open();
    Edit("0.5");
    QTest::keyClick(Find("clearbtn"), Qt::Key_Return);
    EXPECT_EQ(Field("lowedit")->text(), "0.00");
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_FALSE(ini.Exists());

    Panel()->CancelButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Panel()->CancelButton(), Qt::Key_Return);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(ini.Exists());
}

TEST_F(SettingsPanelTest, EnterAndEscDoNothingForTheHiddenPanel) {
    TypeInto("lowedit", "1");
    QTest::keyClick(Field("lowedit"), Qt::Key_Escape);
    QTest::keyClick(Field("lowedit"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Field("highedit"));
    EXPECT_FALSE(ini.Exists());
    EXPECT_TRUE(Action("setting")->isEnabled());
}

TEST_F(SettingsPanelTest, TheEditorLetsOnlyTheListedCharactersThrough) {
    Open();
    Editor()->setFocus();
    Edit("");
    QTest::keyClicks(Editor(), "0.5,1/3%&'( -+aZ)");
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("黄"));
    QApplication::sendEvent(Editor(), &chinese);
    EXPECT_EQ(Editor()->text(), "0.5,1/3%&'(");
    QTest::keyClick(Editor(), Qt::Key_A, Qt::ControlModifier);  // select-all is dropped
    EXPECT_FALSE(Editor()->hasSelectedText());
    QTest::keyClick(Editor(), Qt::Key_Backspace);
    EXPECT_EQ(Editor()->text(), "0.5,1/3%&'");

    QApplication::clipboard()->setText("a b");
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Editor()->text(), "0.5,1/3%&'a b") << "pasting is not filtered";
}

TEST_F(SettingsPanelTest, DraggingTheTitleMovesThePanelUntilItIsOpenedAgain) {
    Open();
    const QPoint start = Panel()->pos();
    QWidget* pane = Find("RzStatusPane1");
    QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(50, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 30), pane->mapToGlobal(QPointF(80, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pane, &move);
    QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(80, 30));
    EXPECT_EQ(Panel()->pos(), start + QPoint(30, 20));

    Action("closesetting")->trigger();
    Open();
    EXPECT_EQ(Panel()->pos(), start);
}

}  // namespace
}  // namespace kestova
