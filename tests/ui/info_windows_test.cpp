#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>

#include "about_window.h"
#include "contact.h"
#include "help_window.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

class InfoWindows : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
    TForm5* About() const { return window->AboutWindow(); }
    TForm7* Help() const { return window->HelpWindow(); }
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
    EXPECT_FALSE(About()->testAttribute(Qt::WA_QuitOnClose))
        << "closing the main window ends the program";
    EXPECT_FALSE(Help()->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(About()->windowFlags() & Qt::WindowMinMaxButtonsHint);
}

TEST_F(InfoWindows, TheAboutWindowShowsItsControlsWhereTheLayoutPutsThem) {
    Action("about")->trigger();
    EXPECT_EQ(About()->windowTitle(), "关于");
    EXPECT_EQ(About()->size(), QSize(408, 374));
    struct Case {
        const char* name;
        QPoint position;
        int pixels;
        bool link;
    } const cases[] = {
        {"Label1", {104, 16}, 32, false},   {"Label2", {112, 56}, 16, false},
        {"Label4", {120, 80}, 16, false},   {"Label12", {184, 80}, 16, false},
        {"Label11", {200, 80}, 16, true},   {"Label13", {264, 80}, 16, false},
        {"Label3", {88, 104}, 15, false},   {"Label7", {136, 104}, 15, true},
        {"Label10", {216, 104}, 15, false}, {"Label5", {90, 128}, 15, false},
        {"Label8", {136, 128}, 15, true},   {"Label6", {90, 152}, 15, false},
        {"Label9", {136, 152}, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* label = InAbout<QLabel>(c.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), c.position);
        EXPECT_EQ(label->font().pixelSize(), c.pixels);
        EXPECT_EQ(label->font().underline(), c.link);
        EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor(Qt::blue), c.link);
        EXPECT_EQ(label->cursor().shape() == Qt::PointingHandCursor, c.link);
    }
    EXPECT_EQ(InAbout<QLabel>("Label1")->text(), "Kestova");
    EXPECT_TRUE(InAbout<QLabel>("Label1")->font().bold());
    EXPECT_EQ(InAbout<QLabel>("Label4")->text(), "版本1.5");
    EXPECT_EQ(InAbout<QLabel>("Label7")->text(), contact::kMessagingNumber);
    EXPECT_EQ(InAbout<QLabel>("Label8")->text(), contact::kEmail);
    EXPECT_EQ(InAbout<QLabel>("Label9")->text(), contact::kBlog);
    EXPECT_EQ(InAbout<QLabel>("Image1")->geometry(), QRect(16, 16, 65, 65));
    EXPECT_EQ(InAbout<QLabel>("Image1")->pixmap().size(), QSize(64, 64));
    EXPECT_EQ(InAbout("GroupBox1")->geometry(), QRect(40, 168, 329, 161));
    EXPECT_EQ(InAbout("Memo1")->geometry(), QRect(2, 15, 325, 144));
    EXPECT_EQ(InAbout<QTextEdit>("Memo1")->toPlainText().split('\n').size(), 9);
    EXPECT_FALSE(InAbout<QTextEdit>("Memo1")->isReadOnly());
    EXPECT_EQ(InAbout("Button1")->geometry(), QRect(136, 336, 89, 33));
    ASSERT_TRUE(QTest::qWaitForWindowActive(About()));
    EXPECT_EQ(QApplication::focusWidget(), InAbout("Button1"));
}

TEST_F(InfoWindows, TheLinksHandTheirAddressesToTheDesktop) {
    Action("about")->trigger();
    for (const char* name : {"Image1", "Label9", "Label8", "Label7", "Label11"}) {
        QTest::mouseClick(InAbout(name), Qt::LeftButton);
    }
    ASSERT_EQ(shell.requests.size(), 5u);
    const QString blog = "https://kestova.example.org/blog";
    EXPECT_EQ(shell.requests[0].target, blog);
    EXPECT_EQ(shell.requests[1].target, blog);
    EXPECT_EQ(shell.requests[2].target, "mailto:kestova@example.org");
    EXPECT_EQ(shell.requests[3].target,
              "tencent://message/?Menu=yes&uin=80012345&Site=kestova.example.org/blog");
    EXPECT_EQ(shell.requests[4].target, "https://kestova.example.org/update");
    for (const size_t i : {0u, 1u, 3u, 4u}) {
        EXPECT_EQ(shell.requests[i].parent, About()) << i;
    }
    EXPECT_EQ(shell.requests[2].parent, nullptr) << "the mail link is handed the application";
    EXPECT_TRUE(About()->isVisible());
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(InfoWindows, ShowingTwiceGivesOneWindowCentredOnlyTheFirstTime) {
    window->move(100, 80);
    Action("about")->trigger();
    // Centred by outer sizes: both windows have the same frame.
    const QRect main = window->frameGeometry();
    const QSize outer = QSize(408, 374) + (main.size() - window->size());
    EXPECT_EQ(About()->pos(), QPoint(main.left() + (main.width() - outer.width()) / 2,
                                     main.top() + (main.height() - outer.height()) / 2));
    Action("about")->trigger();
    int abouts = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        abouts += w->objectName() == "Form5";
    }
    EXPECT_EQ(abouts, 1);

    About()->move(10, 20);
    QTest::mouseClick(InAbout("Button1"), Qt::LeftButton);
    EXPECT_FALSE(About()->isVisible());
    Action("about")->trigger();
    EXPECT_TRUE(About()->isVisible());
    EXPECT_EQ(About()->pos(), QPoint(10, 20));
    About()->close();
}

TEST_F(InfoWindows, EnterOnTheOkButtonClosesAndEscDoesNothing) {
    Action("about")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowActive(About()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(About()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(About()->isVisible());
}

TEST_F(InfoWindows, TheHelpWindowHoldsTheHelpTextAndKeepsWhatWasTyped) {
    Action("help")->trigger();
    EXPECT_EQ(Help()->windowTitle(), "帮助");
    EXPECT_EQ(Help()->size(), QSize(436, 367));
    auto* memo = Help()->findChild<QPlainTextEdit*>("Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->geometry(), QRect(0, 0, 436, 367));
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    const QStringList lines = HelpTextLines();
    ASSERT_EQ(lines.size(), 112);
    EXPECT_EQ(memo->toPlainText(), lines.join('\n'));
    EXPECT_EQ(lines[8], "一．软件由来：");
    EXPECT_EQ(lines[11], "二．使用说明：");
    EXPECT_TRUE(lines[14].isEmpty());
    EXPECT_EQ(lines[15], "附录：网上找的股票黄金分割法的文章");
    EXPECT_EQ(lines.count(QString(103, '-')), 1);
    const qsizetype rule = lines.indexOf(QString(103, '-'));
    EXPECT_TRUE(lines[rule - 1].isEmpty());
    EXPECT_TRUE(lines[rule + 1].isEmpty());

    memo->appendPlainText("我的笔记");
    Help()->close();
    EXPECT_FALSE(Help()->isVisible());
    Action("help")->trigger();
    EXPECT_TRUE(memo->toPlainText().endsWith("我的笔记"));
    Help()->close();
}

}  // namespace
}  // namespace kestova
