// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "about_window.h"
#include "captioned_box.h"
#include "contact.h"
#include "golden_layout.h"
#include "help_window.h"
#include "swings/swing.h"
#include "version.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// Drives the about and help windows through the real main window and checks what a user would
// meet: their place, texts, links, focus and closing. SetUp starts the main window and makes it
// active before each test, since the windows are reached through it and opened by its actions.
// What the windows ask of the desktop or tell the user is read back from the fixture's shell and
// prompter, in the order it happened. A window that closes is hidden, not rebuilt, and several
// tests rely on reusing it.
class InfoWindows : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    AboutWindow* About() const { return window->About(); }
    HelpWindow* Help() const { return window->Help(); }
    // Looks through the about window's whole tree by object name. T may stay QWidget where a
    // geometry or a click target is enough; findChild gives null unless both the name and the type
    // match.
    template <typename T = QWidget>
    T* InAbout(const char* name) const {
        return About()->findChild<T*>(QLatin1String(name));
    }
};

TEST_F(InfoWindows, AreCreatedHiddenAndBelongToTheApplication) {
    EXPECT_FALSE(About()->isVisible());
    EXPECT_FALSE(Help()->isVisible());
    EXPECT_EQ(About()->parentWidget(), nullptr);
    EXPECT_EQ(Help()->parentWidget(), nullptr);
    // A window without a parent counts towards the open windows that keep a Qt program running.
    // With this attribute off, an about window left open does not hold up the end of the program.
    EXPECT_FALSE(About()->testAttribute(Qt::WA_QuitOnClose))
        << "closing the main window ends the program";
    EXPECT_FALSE(Help()->testAttribute(Qt::WA_QuitOnClose));
    // The hint is the minimize and maximize bits together, so this fails if either button is
    // there.
    EXPECT_FALSE(About()->windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(InfoWindows, TheAboutWindowShowsItsControlsWhereTheLayoutPutsThem) {
    Action(names::kAboutAction)->trigger();
    EXPECT_EQ(About()->windowTitle(), "关于");
    // The size without the frame; the centring test builds on the same 408 x 374.
    EXPECT_EQ(About()->size(), QSize(408, 374));
    testing_support::ExpectGoldenLayout(About(), "about_window");
    for (const char* name : {names::kAboutUpdateLink, names::kAboutMessagingLink,
                             names::kAboutMailLink, names::kAboutBlogLink}) {
        SCOPED_TRACE(name);
        auto* label = InAbout<QLabel>(name);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(InAbout<QLabel>(names::kAboutProduct)->text(), "Kestova");
    EXPECT_TRUE(InAbout<QLabel>(names::kAboutProduct)->font().bold());
    // The golden file holds a placeholder in place of the version, so the real text is checked
    // here.
    EXPECT_EQ(InAbout<QLabel>(names::kAboutVersion)->text(),
              QStringLiteral("版本") + QString::fromLatin1(kVersion));
    EXPECT_EQ(InAbout<QLabel>(names::kAboutMessagingLink)->text(), contact::kMessagingNumber);
    EXPECT_EQ(InAbout<QLabel>(names::kAboutMailLink)->text(), contact::kEmail);
    EXPECT_EQ(InAbout<QLabel>(names::kAboutBlogLink)->text(), contact::kBlog);
    // The golden layout leaves out a label's size, so the icon's is checked here: a 64 x 64
    // picture in a label one pixel larger each way.
    EXPECT_EQ(InAbout<QLabel>(names::kAboutIcon)->geometry(), QRect(16, 16, 65, 65));
    EXPECT_EQ(InAbout<QLabel>(names::kAboutIcon)->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(InAbout(names::kAboutNoteBox)->geometry(), QRect(40, 168, 329, 161));
    // In the box's own coordinates: 2 + 325 leaves 2 of the 329 columns on the right and 15 + 144
    // leaves 2 of the 161 rows at the bottom, for the frame. The 15 rows on top are the caption's.
    EXPECT_EQ(InAbout(names::kAboutNote)->geometry(), QRect(2, 15, 325, 144));
    EXPECT_EQ(InAbout<QTextEdit>(names::kAboutNote)->toPlainText().split('\n').size(), 9);
    EXPECT_FALSE(InAbout<QTextEdit>(names::kAboutNote)->isReadOnly());
    EXPECT_EQ(InAbout(names::kAboutOk)->geometry(), QRect(136, 336, 89, 33));
    // Focus is settled once the window is active; asking sooner could name a widget of the main
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(About()));
    EXPECT_EQ(QApplication::focusWidget(), InAbout(names::kAboutOk));
}

TEST_F(InfoWindows, TheLinksHandTheirAddressesToTheDesktop) {
    Action(names::kAboutAction)->trigger();
    // The order of the clicks gives the indexes of the requests below: 0 icon, 1 blog, 2 mail, 3
    // messaging, 4 update.
    for (const char* name : {names::kAboutIcon, names::kAboutBlogLink, names::kAboutMailLink,
                             names::kAboutMessagingLink, names::kAboutUpdateLink}) {
        QTest::mouseClick(InAbout(name), Qt::LeftButton);
    }
    ASSERT_EQ(shell.requests.size(), 5u);
    // The addresses are spelled out instead of built from the contact constants, so a changed
    // constant shows up here. The icon and the blog link share one address.
    const QString blog = "https://kestova.example.org/blog";
    EXPECT_EQ(shell.requests[0].target, blog);
    EXPECT_EQ(shell.requests[1].target, blog);
    EXPECT_EQ(shell.requests[2].target, "mailto:kestova@example.org");
    EXPECT_EQ(shell.requests[3].target,
              "tencent://message/?Menu=yes&uin=80012345&Site=kestova.example.org/blog");
    EXPECT_EQ(shell.requests[4].target, "https://kestova.example.org/update");
    // Request 2, the mail link, is left out because it carries no parent.
    for (const size_t i : {0u, 1u, 3u, 4u}) {
        EXPECT_EQ(shell.requests[i].parent, About()) << i;
    }
    EXPECT_EQ(shell.requests[2].parent, nullptr) << "the mail link is handed the application";
    EXPECT_TRUE(About()->isVisible());
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_TRUE(prompter.messages.empty());

    // A desktop without a browser or a mail program: the user is told, not left waiting.
    shell.desktopAnswers = false;
    QTest::mouseClick(InAbout(names::kAboutMailLink), Qt::LeftButton);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0], "没有可以打开“mailto:kestova@example.org”的程序。");
}

TEST_F(InfoWindows, ShowingTwiceGivesOneWindowCentredOnlyTheFirstTime) {
    // Away from the screen's corner, so that a window centred on the main one cannot be mistaken
    // for one left at the origin.
    window->move(100, 80);
    Action(names::kAboutAction)->trigger();
    // Centred by outer sizes: both windows have the same frame.
    const QRect main = window->frameGeometry();
    // The frame's extra width and height are taken from the main window and added to the about
    // window's inner size. With no frame and a main window of 714 x 500 at (100, 80), the expected
    // place is 100 + (714 - 408) / 2 = 253 and 80 + (500 - 374) / 2 = 143.
    const QSize outer = QSize(408, 374) + (main.size() - window->size());
    EXPECT_EQ(About()->pos(), QPoint(main.left() + (main.width() - outer.width()) / 2,
                                     main.top() + (main.height() - outer.height()) / 2));
    Action(names::kAboutAction)->trigger();
    int abouts = 0;
    // Top-level widgets include hidden ones, so a second about window would be counted even if it
    // did not show.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        abouts += w->objectName() == names::kAboutWindow;
    }
    EXPECT_EQ(abouts, 1);

    // Any place off the centre will do: if showing centred the window again, it would not come
    // back to (10, 20).
    About()->move(10, 20);
    QTest::mouseClick(InAbout(names::kAboutOk), Qt::LeftButton);
    EXPECT_FALSE(About()->isVisible());
    Action(names::kAboutAction)->trigger();
    EXPECT_TRUE(About()->isVisible());
    EXPECT_EQ(About()->pos(), QPoint(10, 20));
    About()->close();
}

TEST_F(InfoWindows, EnterOnTheOkButtonAndEscCloseThem) {
    Action(names::kAboutAction)->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(About()));
    // The key goes to whatever has the focus, so this also depends on the OK button having it when
    // the window opens.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(About()->isVisible());
    // The casts give both pointers one type, which a braced list in a range-for needs.
    for (QWidget* info : {static_cast<QWidget*>(About()), static_cast<QWidget*>(Help())}) {
        SCOPED_TRACE(info->objectName().toStdString());
        info->show();
        info->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(info));
        // Sent to the focused child and not to the window, so a child that swallowed Esc would
        // fail the test.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(info->isVisible());
    }
}

TEST_F(InfoWindows, TheHelpWindowHoldsTheHelpTextAndKeepsWhatWasTyped) {
    Action(names::kHelpAction)->trigger();
    EXPECT_EQ(Help()->windowTitle(), "帮助");
    EXPECT_EQ(Help()->size(), QSize(436, 367));
    auto* memo = Help()->findChild<QPlainTextEdit*>(names::kHelpText);
    ASSERT_NE(memo, nullptr);
    // The memo fills the window's 436 x 367 completely, with no margin.
    EXPECT_EQ(memo->geometry(), QRect(0, 0, 436, 367));
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    const QStringList lines = HelpTextLines();
    // Stops the test on a wrong count, since the checks below index the lines from 0 by their
    // exact place.
    ASSERT_EQ(lines.size(), 116);
    EXPECT_EQ(memo->toPlainText(), lines.join('\n'));
    EXPECT_EQ(lines[8], "一．软件由来：");
    EXPECT_EQ(lines[11], "二．使用说明：");
    EXPECT_TRUE(lines[14].contains("kestova-levels --where")) << "where the list is kept";
    EXPECT_TRUE(lines[15].contains("CSV")) << "dropping a price history";
    EXPECT_TRUE(lines[15].contains(QStringLiteral("最近%1根K线").arg(kDefaultLookback)))
        << "the bars the move is found in, as the program counts them";
    EXPECT_FALSE(memo->toPlainText().contains(u'{')) << "every number filled in";
    EXPECT_TRUE(lines[16].contains("走势")) << "the price view, picking and widening";
    EXPECT_TRUE(lines[17].contains("复制")) << "the charts' menu";
    EXPECT_TRUE(lines[18].isEmpty());
    EXPECT_EQ(lines[19], "附录：网上找的股票黄金分割法的文章");
    // The rule of 103 dashes occurs once, so the indexOf below finds the line meant, with a blank
    // line on both sides of it.
    EXPECT_EQ(lines.count(QString(103, '-')), 1);
    const qsizetype rule = lines.indexOf(QString(103, '-'));
    EXPECT_TRUE(lines[rule - 1].isEmpty());
    EXPECT_TRUE(lines[rule + 1].isEmpty());

    // Stands for a user's typing. It must outlive a close and a second opening, so opening may not
    // fill the memo again.
    memo->appendPlainText("我的笔记");
    Help()->close();
    EXPECT_FALSE(Help()->isVisible());
    Action(names::kHelpAction)->trigger();
    EXPECT_TRUE(memo->toPlainText().endsWith("我的笔记"));
    Help()->close();
}

TEST_F(InfoWindows, TheNoteBoxShowsItsWholeCaptionAndItsFrame) {
    Action(names::kAboutAction)->trigger();
    auto* box = InAbout<CaptionedBox>(names::kAboutNoteBox);
    ASSERT_NE(box, nullptr);
    const QRect ink = box->CaptionInk();
    const QRect note = InAbout(names::kAboutNote)->geometry();
    EXPECT_GE(ink.top(), 0);
    // Both are in the box's coordinates and bottom() is the last row of the ink, so with the note
    // at row 15 the caption may reach row 14.
    EXPECT_LT(ink.bottom(), note.top()) << "the note covers the caption";
    EXPECT_GT(ink.width(), 20);

    // CaptionInk tells where the caption belongs; the picture tells whether it was drawn and
    // whether a child covers it.
    const QImage image = box->grab().toImage();
    const QColor frame = box->palette().color(QPalette::Mid);
    int captionPixels = 0;
    for (int y = 0; y < note.top(); ++y) {
        for (int x = ink.left(); x <= ink.right(); ++x) {
            captionPixels += qGray(image.pixel(x, y)) < 128;
        }
    }
    EXPECT_GT(captionPixels, 20) << "the caption is not drawn";
    // One point on the left, right and bottom edges: (0, 100), (327, 100) and (164, 159) in a 329
    // x 161 box. The note ends at column 326 and row 158, so one pixel more would hide the frame.
    for (const QPoint& p : {QPoint(0, 100), QPoint(box->width() - 2, 100),
                            QPoint(box->width() / 2, box->height() - 2)}) {
        EXPECT_EQ(image.pixelColor(p).rgb(), frame.rgb())
            << p.x() << "," << p.y() << ": the frame is hidden";
    }
}

TEST_F(InfoWindows, TabVisitsOkTheLinksAndTheNoteAndEnterOrSpaceOpensALink) {
    Action(names::kAboutAction)->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(About()));
    auto* note = InAbout<QTextEdit>(names::kAboutNote);
    const QString before = note->toPlainText();
    // Focus starts on OK, so the six Tabs go once round the window and end where they began.
    const char* const order[] = {names::kAboutUpdateLink, names::kAboutMessagingLink,
                                 names::kAboutMailLink,   names::kAboutBlogLink,
                                 names::kAboutNote,       names::kAboutOk};
    for (const char* name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), InAbout(name)) << name;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), note);
    EXPECT_EQ(note->toPlainText(), before) << "Tab in the note moves on, it types nothing";

    // From the note backwards, the order above in reverse: the blog link first, then the mail
    // link.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the blog link
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // the mail link
    ASSERT_EQ(shell.requests.size(), 2u);
    EXPECT_EQ(shell.requests[0].target, contact::kBlog);
    EXPECT_EQ(shell.requests[1].target, QStringLiteral("mailto:") + contact::kEmail);
    About()->close();
}

}  // namespace
}  // namespace kestova
