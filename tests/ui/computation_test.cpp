// SPDX-License-Identifier: GPL-3.0-or-later
#include <QToolButton>

#include "session/session.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// Drives the whole window as a user would: prices are typed into the fields, a mode is picked, and
// the levels are read back from the chart's bars. The fixture's window must be started and shown
// before anything is typed, which the set-up does for each test. Field texts, the window's stored
// state and the bars are checked separately, because a command may change one and leave another.
// Errors collect in the prompter until a test clears them, so a count covers everything since the
// last clearing.
class Computation : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
};

TEST_F(Computation, EveryModeGivesTheDefaultListsLevelsThroughTheWindow) {
    const auto& table = cases::kDefaultListLow10High15;
    // An offset left blank must count as 0, which is why the empty text is paired with an expected
    // addition of 0 below.
    for (const char* offset : {"", "0.5"}) {
        TypeInto(names::kLowField, "10");
        TypeInto(names::kHighField, "15");
        TypeInto(names::kOffsetField, offset);
        const double add = *offset ? 0.5 : 0;
        for (const Mode mode : kAllModes) {
            PickMode(mode);
            const std::vector<double> values = LevelValues();
            ASSERT_EQ(values.size(), std::size(table));
            for (size_t i = 0; i < values.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << "offset " << add << " mode " << ModeName(mode) << " bar " << i);
                // The mode's enum value picks the table column, so the order of Mode and of the
                // table's columns must agree. The offset is added after the level is computed: a
                // level of 12.5 becomes 13 with an offset of 0.5.
                EXPECT_NEAR(values[i], table[i].level[static_cast<size_t>(mode)] + add,
                            cases::kLevelTolerance);
            }
        }
        EXPECT_EQ(window->State().Low(), 10);
        EXPECT_EQ(window->State().High(), 15);
        EXPECT_EQ(window->State().Offset(), add);
    }
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(Computation, TheFieldIsReformattedBeforeTheCommandRuns) {
    TypeInto(names::kLowField, "10.555");
    TypeInto(names::kHighField, "15");
    QTest::mouseClick(Find(names::kCalculatorButton),
                      Qt::LeftButton);  // any command button takes the focus
    EXPECT_EQ(Field(names::kHighField)->text(), "15.00");
    // Triggering the action does not move the focus by itself, so the click before it is what
    // makes the field reformat.
    window->ModeMenu()->actions().at(0)->trigger();
    // The stored low is the rounded 10.56 and not the 10.555 typed: the command works from the
    // text the field shows.
    EXPECT_DOUBLE_EQ(window->State().Low(), 10.56);
}

TEST_F(Computation, ClearZeroesLowHighAndBarsButKeepsTheOffset) {
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    TypeInto(names::kOffsetField, "0.5");
    PickMode(Mode::Rebound);
    QTest::mouseClick(Find(names::kClearButton), Qt::LeftButton);
    EXPECT_EQ(Field(names::kLowField)->text(), "0.00");
    EXPECT_EQ(Field(names::kHighField)->text(), "0.00");
    EXPECT_EQ(Field(names::kOffsetField)->text(), "0.50");
    // The bars go to a plain 0, without the 0.5 still standing in the offset field.
    EXPECT_EQ(LevelValues(), std::vector<double>(16, 0.0));
    EXPECT_EQ(window->State().Low(), 10) << "Clear leaves the last inputs";

    for (const Mode mode : kAllModes) {
        PickMode(mode);
        // The next pick does add the kept offset: low and high are both 0, so each level is 0 +
        // 0.5 in every mode.
        EXPECT_EQ(LevelValues(), std::vector<double>(16, 0.5)) << ModeName(mode);
    }
}

// Nothing is typed before the pick, so low, high and offset all count as 0 and no error may be
// raised.
TEST_F(Computation, BlankFieldsComputeAsZero) {
    PickMode(Mode::Pullback);
    EXPECT_EQ(LevelValues(), std::vector<double>(16, 0.0));
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(Computation, AnOverflowIsReportedAndLeavesEveryBarAsItWas) {
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "15");
    PickMode(Mode::Rebound);
    const std::vector<double> before = LevelValues();

    // Each case overflows at a different stage. In the second both prices fit a double, but their
    // difference, 3.4e308, does not; in the third it is adding 1.7e308 to a level already near the
    // limit.
    struct Case {
        const char* name;
        const char* low;
        const char* high;
        const char* offset;
    } const cases[] = {
        {"a field beyond the double range", "1e400", "15", "0"},
        {"a level beyond the double range", "-1.7e308", "1.7e308", "0"},
        {"a level plus the offset beyond the range", "10", "1.7e308", "1.7e308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.errors.clear();
        Field(names::kLowField)->setText(c.low);
        Field(names::kHighField)->setText(c.high);
        Field(names::kOffsetField)->setText(c.offset);
        window->ModeMenu()->actions().at(2)->trigger();
        ASSERT_EQ(prompter.errors.size(), 1u);
        EXPECT_EQ(prompter.errors[0], "Floating point overflow.");
        // The update is all or nothing: levels computed before the overflow must not reach the
        // chart.
        EXPECT_EQ(LevelValues(), before);
    }

    // The failed handler left the window working: the next pick computes as usual.
    prompter.errors.clear();
    TypeInto(names::kLowField, "20");
    TypeInto(names::kHighField, "40");
    TypeInto(names::kOffsetField, "0");
    PickMode(Mode::Rebound);
    EXPECT_TRUE(prompter.errors.empty());
    // Bar 3 is the 0.382 level: 20 + (40 - 20) x 0.382 = 27.64.
    EXPECT_NEAR(LevelValues()[3], 27.64, 1e-12);
}

TEST_F(Computation, WithoutRatiosAPickChangesNothingAndClearOnlyTheFields) {
    // The old window goes first and the settings are written before the new one starts, so that it
    // starts with a ratio list that holds only a blank.
    window.reset();
    ini.Write("[molv]\nnum=\" \"\n");
    Start();
    ShowActive();
    // An index of -1 means there is no bar at all, so the pick and the clearing below must cope
    // with an empty list.
    EXPECT_EQ(window->LastIndex(), -1);
    TypeInto(names::kLowField, "10");
    PickMode(Mode::Rise);
    Action(names::kClearAction)->trigger();
    EXPECT_EQ(Field(names::kLowField)->text(), "0.00");
    EXPECT_TRUE(prompter.errors.empty());
}

// 对数 in the chart's menu: rebound and pullback levels by ratio of price, said in the facts;
// refused with a Chinese message for a low of 0, the choice then left as it was.
TEST_F(Computation, TheLogChoiceSpacesLevelsByRatioOfPrice) {
    window->LoadRatios();
    TypeInto(names::kLowField, "10");
    TypeInto(names::kHighField, "1000");
    PickMode(Mode::Rebound);
    const double linear = LevelValues()[4];  // the 0.5 level
    // Linear spacing: 10 + (1000 - 10) x 0.5 = 505.
    EXPECT_DOUBLE_EQ(linear, 505);
    QAction* log = Action(names::kLogScaleAction);
    log->trigger();
    EXPECT_TRUE(log->isChecked());
    // By ratio the middle is 10 x (1000 / 10)^0.5 = 100. Switching the choice recomputes the bars
    // at once, without a new pick.
    EXPECT_NEAR(LevelValues()[4], 100, 1e-9);
    EXPECT_TRUE(window->LevelChartWidget()->Facts().startsWith("反弹阻力 对数  低点 10"))
        << window->LevelChartWidget()->Facts().toStdString();
    PickMode(Mode::Pullback);
    EXPECT_NEAR(LevelValues()[4], 100, 1e-9) << "the pullback's middle is the same";

    // With a low of 0 the ratio high / low does not exist, so the pick has to be refused.
    TypeInto(names::kLowField, "0");
    PickMode(Mode::Rebound);
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_EQ(prompter.errors[0], "对数价位要求低点和高点都大于0.");  // the error box's stop
    log->trigger();                                                   // back to linear: allowed
    EXPECT_FALSE(log->isChecked());
    PickMode(Mode::Rebound);
    // Linear again, a low of 0 is fine: 0 + 1000 x 0.5 = 500.
    EXPECT_DOUBLE_EQ(LevelValues()[4], 500);
    log->trigger();
    EXPECT_FALSE(log->isChecked()) << "refused: left as it was";
    // The errors were not cleared in between: one is from the refused pick, the other from the
    // refused switch back to the logarithmic choice.
    EXPECT_EQ(prompter.errors.size(), 2u);
    EXPECT_DOUBLE_EQ(LevelValues()[4], 500);
}

}  // namespace
}  // namespace kestova
