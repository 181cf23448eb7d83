// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCursor>
#include <QImage>
#include <QScreen>

#include "menu_button.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// Tests the Calculate button, which draws a caption and an arrow and opens the menu of modes.
// SetUp finds the button in a shown main window and TearDown closes the menu before the fixture
// goes. The drawing is checked on grabbed pictures, with the mouse moved away first so that no
// highlight is in them. The guard against reopening is checked with a clock that the test moves by
// hand.
class CalculateButton : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
        button = Find<MenuButton>(names::kCalculateButton);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // button unchecked.
        ASSERT_NE(button, nullptr);
    }
    void TearDown() override {
        // An ASSERT that fails leaves its test at once, perhaps with the menu open, so it is
        // closed here as well.
        window->ModeMenu()->hide();
        WindowTest::TearDown();
    }
    MenuButton* button = nullptr;
};

// The columns of an image that hold a dark pixel, in runs: [first, last] of each.
std::vector<std::pair<int, int>> DarkColumnRuns(const QImage& image) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool dark = false;
        for (int y = 0; y < image.height() && !dark; ++y) {
            dark = qGray(image.pixel(x, y)) < 110;
        }
        // Joins across at most two light columns, such as the gaps between strokes: after a run
        // ending at 10, a dark column 13 extends it and 14 starts a new one.
        if (dark && !runs.empty() && runs.back().second >= x - 3) {
            runs.back().second = x;
        } else if (dark) {
            runs.emplace_back(x, x);
        }
    }
    return runs;
}

TEST_F(CalculateButton, CentresItsCaptionLeftOfTheArrowAndTheArrowInItsStrip) {
    QCursor::setPos(window->mapToGlobal(QPoint(300, 300)));
    const QImage image = button->grab().toImage();
    const auto runs = DarkColumnRuns(image);
    ASSERT_EQ(runs.size(), 2u) << "a caption and an arrow";
    const double captionCentre = (runs[0].first + runs[0].second) / 2.0;
    const double arrowCentre = (runs[1].first + runs[1].second) / 2.0;
    // The first column of the arrow's strip, and so the number of columns left for the caption.
    // Its centre is (strip - 1) / 2: 29.5 for columns 0 to 59.
    const int strip = button->width() - MenuButton::kArrowWidth;
    EXPECT_NEAR(captionCentre, (strip - 1) / 2.0, 1.5);
    EXPECT_GE(runs[1].first, strip);
    EXPECT_NEAR(arrowCentre, strip + (MenuButton::kArrowWidth - 1) / 2.0, 1.5);
    EXPECT_LT(runs[1].second, button->width() - 1) << "the arrow touches the frame";
}

TEST_F(CalculateButton, TheMenuOpensBelowAndMovesLeftOnlyWhereItWouldNotFit) {
    const QSize menu(120, 90);
    const QPoint bottomLeft = button->mapToGlobal(QPoint(0, button->height()));
    const QPoint bottomRight = button->mapToGlobal(QPoint(button->width() - 1, button->height()));
    // A menu 120 wide at x covers x to x + 119, so a work area ending at x + 119 still holds it.
    // One column less and the menu's right edge goes to the button's last column instead.
    struct Case {
        const char* name;
        int workAreaRight;
        int x;
    } const cases[] = {
        {"room to spare", bottomLeft.x() + 500, bottomLeft.x()},
        {"exactly fits", bottomLeft.x() + menu.width() - 1, bottomLeft.x()},
        {"one pixel short", bottomLeft.x() + menu.width() - 2, bottomRight.x() - menu.width() + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made from two corners, which a QRect both includes, so workAreaRight is the last usable
        // column.
        const QRect workArea(QPoint(0, 0), QPoint(c.workAreaRight, 2000));
        EXPECT_EQ(button->MenuPosition(menu, workArea), QPoint(c.x, bottomLeft.y()));
    }
}

TEST_F(CalculateButton, OpensTheMenuWhereThePositionRuleSays) {
    button->OpenMenu();
    QMenu* menu = window->ModeMenu();
    // The menu's size and place are final once it is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect workArea = button->screen()->availableGeometry();
    EXPECT_EQ(menu->pos(), button->MenuPosition(menu->size(), workArea));
    menu->hide();
}

TEST_F(CalculateButton, LooksFlatAgainAfterAPickOnceTheMouseHasGone) {
    QCursor::setPos(window->mapToGlobal(QPoint(300, 300)));
    // The picture to get back to, taken with the mouse off the button and before any press.
    const QImage flat = button->grab().toImage();
    const QPoint over = button->mapToGlobal(button->rect().center());
    QCursor::setPos(over);
    QTest::mouseMove(button, button->rect().center());
    QTest::mousePress(button, Qt::LeftButton);
    QMenu* menu = window->ModeMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The mouse leaves the button for the picked item, as a user's would, so nothing should keep
    // the highlight.
    QCursor::setPos(menu->mapToGlobal(menu->actionGeometry(menu->actions().at(2)).center()));
    menu->actions().at(2)->trigger();
    // Triggering an action from code does not close its menu, as a click would.
    menu->hide();
    // The button learns that the mouse has gone through the event loop, so it gets up to a second
    // to repaint.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->grab().toImage() == flat; }, 1000))
        << "the button still looks highlighted";
    EXPECT_FALSE(LevelValues().empty());
}

TEST_F(CalculateButton, APressRightAfterTheMenuClosedDoesNotOpenItAgain) {
    // The clock reads this variable by reference: time stands still until the test adds to it.
    qint64 now = 1000;
    button->SetClock([&] { return now; });
    button->OpenMenu();
    QMenu* menu = window->ModeMenu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->hide();
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
    QTest::mouseRelease(button, Qt::LeftButton);
    // One millisecond short of the guard, counted from the closing at 1000.
    now += MenuButton::kReopenGuardMs - 1;
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible()) << "still within the guard";
    QTest::mouseRelease(button, Qt::LeftButton);
    // The guard has now run out exactly, and the press must open the menu. The refused press a
    // millisecond ago must not have started the guard again.
    now += 1;
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    menu->hide();
}

}  // namespace
}  // namespace kestova
