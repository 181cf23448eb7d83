#include <QToolButton>

#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

// The worked example: default list, low 10, high 15, to four decimals, one column per mode.
const double kExample[16][4] = {
    {11.91, 12.135, 10.955, 14.045},
    {12.36, 11.46, 11.18, 13.82},
    {13.3333, 10, 11.6667, 13.3333},
    {13.82, 9.27, 11.91, 13.09},
    {15, 7.5, 12.5, 12.5},
    {16.18, 5.73, 13.09, 11.91},
    {16.6667, 5, 13.3333, 11.6667},
    {18.09, 2.865, 14.045, 10.955},
    {0, 0, 15, 10},
    {0, 0, 15.955, 9.045},
    {0, 0, 16.18, 8.82},
    {0, 0, 16.91, 8.09},
    {0, 0, 17.5, 7.5},
    {0, 0, 18.09, 6.91},
    {0, 0, 19.045, 5.955},
    {0, 0, 20, 5},
};

class Computation : public WindowTest {
protected:
    void SetUp() override {
        Start();
        ShowActive();
    }
};

TEST_F(Computation, EveryModeGivesTheWorkedExampleThroughTheWindow) {
    for (const char* offset : {"", "0.5"}) {
        TypeInto("lowedit", "10");
        TypeInto("highedit", "15");
        TypeInto("addedit", offset);
        const double add = *offset ? 0.5 : 0;
        for (int mode = 0; mode < 4; ++mode) {
            PickMode(mode);
            const std::vector<double> values = BarValues();
            ASSERT_EQ(values.size(), 16u);
            for (size_t i = 0; i < 16; ++i) {
                SCOPED_TRACE(testing::Message()
                             << "offset " << add << " mode " << mode << " bar " << i);
                EXPECT_NEAR(values[i], kExample[i][mode] + add, 0.00005);
            }
        }
        EXPECT_EQ(window->LowValue(), 10);
        EXPECT_EQ(window->HighValue(), 15);
        EXPECT_EQ(window->AddValue(), add);
    }
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(Computation, TheFieldIsReformattedBeforeTheCommandRuns) {
    TypeInto("lowedit", "10.555");
    TypeInto("highedit", "15");
    QTest::mouseClick(Find("RzButton1"), Qt::LeftButton);  // any command button takes the focus
    EXPECT_EQ(Field("highedit")->text(), "15.00");
    window->CalculationMenu()->actions().at(0)->trigger();
    EXPECT_DOUBLE_EQ(window->LowValue(), 10.56);
}

TEST_F(Computation, ClearZeroesLowHighAndBarsButKeepsTheOffset) {
    TypeInto("lowedit", "10");
    TypeInto("highedit", "15");
    TypeInto("addedit", "0.5");
    PickMode(2);
    QTest::mouseClick(Find("clearbtn"), Qt::LeftButton);
    EXPECT_EQ(Field("lowedit")->text(), "0.00");
    EXPECT_EQ(Field("highedit")->text(), "0.00");
    EXPECT_EQ(Field("addedit")->text(), "0.50");
    EXPECT_EQ(BarValues(), std::vector<double>(16, 0.0));
    EXPECT_EQ(window->LowValue(), 10) << "Clear leaves the last inputs";

    for (int mode = 0; mode < 4; ++mode) {
        PickMode(mode);
        EXPECT_EQ(BarValues(), std::vector<double>(16, 0.5)) << "mode " << mode;
    }
}

TEST_F(Computation, BlankFieldsComputeAsZero) {
    PickMode(3);
    EXPECT_EQ(BarValues(), std::vector<double>(16, 0.0));
    EXPECT_TRUE(prompter.errors.empty());
}

TEST_F(Computation, AnOverflowIsReportedAndLeavesEveryBarAsItWas) {
    TypeInto("lowedit", "10");
    TypeInto("highedit", "15");
    PickMode(2);
    const std::vector<double> before = BarValues();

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
        Field("lowedit")->setText(c.low);
        Field("highedit")->setText(c.high);
        Field("addedit")->setText(c.offset);
        window->CalculationMenu()->actions().at(2)->trigger();
        ASSERT_EQ(prompter.errors.size(), 1u);
        EXPECT_EQ(prompter.errors[0], "Floating point overflow.");
        EXPECT_EQ(BarValues(), before);
    }

    // The failed handler left the window working: the next pick computes as usual.
    prompter.errors.clear();
    TypeInto("lowedit", "20");
    TypeInto("highedit", "40");
    TypeInto("addedit", "0");
    PickMode(2);
    EXPECT_TRUE(prompter.errors.empty());
    EXPECT_NEAR(BarValues()[3], 27.64, 1e-12);
}

TEST_F(Computation, WithoutRatiosAPickChangesNothingAndClearOnlyTheFields) {
    window.reset();
    ini.Write("[molv]\nnum=\" \"\n");
    Start();
    ShowActive();
    EXPECT_EQ(window->LastIndex(), -1);
    TypeInto("lowedit", "10");
    PickMode(0);
    Action("clear")->trigger();
    EXPECT_EQ(Field("lowedit")->text(), "0.00");
    EXPECT_TRUE(prompter.errors.empty());
}

}  // namespace
}  // namespace kestova
