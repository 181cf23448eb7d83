// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/session.h"
#include "session/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "base/error.h"
#include "picture/move_chart.h"
#include "ratios/ratio_list.h"

namespace kestova {
namespace {

// A history of six bars: a rise from 10 (bar 1) to 20 (bar 4), read from "f.csv".
LoadedHistory History() {
    LoadedHistory history;
    history.file = "f.csv";
    history.swing.symbol = "600519";
    history.swing.bars = 6;
    history.swing.lastClose = 18;
    const double lows[] = {12, 10, 13, 15, 17, 16};
    const double highs[] = {14, 12, 15, 18, 20, 19};
    for (int i = 0; i < 6; ++i) {
        history.swing.lastBars.push_back(
            {std::string("d").append(std::to_string(i)), lows[i], highs[i], lows[i], highs[i] - 1});
    }
    history.swing.move = {{10, "d1", 1}, {20, "d4", 4}, Direction::Up};
    return history;
}

class SessionTest : public testing::Test {
protected:
    SessionTest() { session.SetRatios("0.5,1", ParseRatioList("0.5,1")); }
    Session session;
};

TEST_F(SessionTest, AHistoryIsComputedInTheModeThatFitsItUntilTheUserPicksOne) {
    EXPECT_EQ(session.Levels(), (std::vector<double>{0, 0}));
    EXPECT_FALSE(session.Facts().has_value()) << "nothing computed yet";
    session.SetHistory(History(), 0.5);
    EXPECT_EQ(session.Computed(), Mode::Pullback) << "the pullback of a rise";
    EXPECT_EQ(session.Levels(), (std::vector<double>{15.5, 10.5}));
    const PriceChart chart = session.PriceChartOf("caption", {});
    EXPECT_EQ(chart.levels, session.Levels()) << "the price view shows the chart's levels";
    EXPECT_EQ(chart.lowBar, 1);
    EXPECT_EQ(chart.highBar, 4);

    session.Calculate(Mode::Rebound, 10, 20, 0);
    session.SetHistory(History(), 0);
    EXPECT_EQ(session.Computed(), Mode::Rebound) << "the mode picked last";
    session.Calculate(Mode::Rise, 10, 20, 0);
    EXPECT_EQ(session.PriceChartOf("", {}).drawn, (std::vector<bool>{true, false}))
        << "a rise by the ratio 1 has no price to draw";
}

TEST_F(SessionTest, TheFactsNameTheFileWhileTheLowAndTheHighAreItsMove) {
    session.SetHistory(History(), 0);
    FactsWords words;
    EXPECT_EQ(
        FactsText(*session.Facts(), words),
        "pullback  low 10.00  high 20.00  offset 0  file f.csv  symbol 600519  low date d1  high "
        "date d4");
    session.Calculate(Mode::Rise, 10, 20, 0.25);
    EXPECT_EQ(
        FactsText(*session.Facts(), words),
        "rise  low 10.00  high 20.00  offset 0.25  file f.csv  symbol 600519  low date d1  high "
        "date d4");
    session.Calculate(Mode::Rise, 10.5, 20, 0);
    EXPECT_EQ(FactsText(*session.Facts(), words), "rise  low 10.5  high 20  offset 0")
        << "typed prices are no longer the file's move";
}

TEST_F(SessionTest, APickedMoveRunsBetweenItsBarsWithTheirDates) {
    session.SetHistory(History(), 0);
    // The high of bar 3 first, then the low of bar 5: a fall.
    session.PickMove({3, true}, {5, false}, 0);
    ASSERT_TRUE(session.Move().has_value());
    EXPECT_EQ(session.Move()->direction, Direction::Down);
    EXPECT_EQ(session.Low(), 16);
    EXPECT_EQ(session.High(), 18);
    EXPECT_EQ(session.Computed(), Mode::Rebound) << "the rebound of a fall";
    EXPECT_EQ(session.Facts()->source->lowDate, "d5");
    EXPECT_EQ(session.Facts()->source->highDate, "d3");
    const PriceChart chart = session.PriceChartOf("", {});
    EXPECT_EQ(chart.lowBar, 5) << "the marks move to the picked bars";
    EXPECT_EQ(chart.highBar, 3);
    EXPECT_THROW(session.PickMove({6, true}, {0, false}, 0), Error);
}

// Two highs picked: the move's low is the lower high, and the picture draws its mark, label
// and line there, not at that bar's low.
TEST_F(SessionTest, AMoveFromOneHighToAnotherIsDrawnAtTheHighs) {
    session.SetHistory(History(), 0);
    session.PickMove({2, true}, {4, true}, 0);  // 15, then 20
    EXPECT_EQ(session.Low(), 15);
    const PriceChart chart = session.PriceChartOf("", {});
    EXPECT_EQ(chart.lowBar, 2);
    EXPECT_EQ(LowPriceOf(chart), 15) << "the bar's high, which the move uses";
    ASSERT_TRUE(session.EndsOnBars().has_value());
    EXPECT_TRUE(session.EndsOnBars()->low.high);
    const Picture picture = LayoutPriceChart(chart, 600, 400, &EstimatedTextWidth);
    const auto label =
        std::find_if(picture.texts.begin(), picture.texts.end(),
                     [](const PictureText& t) { return t.text.rfind("low ", 0) == 0; });
    ASSERT_NE(label, picture.texts.end());
    EXPECT_EQ(label->text, "low 15.00 d2");
    const auto dashed =
        std::find_if(picture.lines.begin(), picture.lines.end(),
                     [](const PictureLine& l) { return l.dashed && l.color.r == 90; });
    ASSERT_NE(dashed, picture.lines.end());
    EXPECT_DOUBLE_EQ(dashed->y1, picture.scale.Y(15));
    EXPECT_DOUBLE_EQ(dashed->y2, picture.scale.Y(20));
}

// The close is the history's last, whatever stretch of its bars is shown.
TEST_F(SessionTest, TheCloseStaysTheLastWhateverStretchIsShown) {
    session.SetHistory(History(), 0);
    const PriceChart whole = session.PriceChartOf("", {});
    const PriceChart older = StretchOf(whole, 0, 3);
    EXPECT_EQ(LastCloseOf(older), 18);
    const Picture picture = LayoutPriceChart(older, 600, 400, &EstimatedTextWidth);
    EXPECT_TRUE(std::any_of(picture.texts.begin(), picture.texts.end(), [](const PictureText& t) {
        return t.text.rfind("close 18.00", 0) == 0;
    }));
}

// Prices are written with the decimals of the stretch the move and the close stand in: old
// prices adjusted for splits, written with six decimals, leave a recent move at two.
TEST_F(SessionTest, TheDecimalsAreThoseOfTheMovesStretch) {
    LoadedHistory history = History();
    history.swing.lastBars[0].low = 11.523817;  // before the move
    session.SetHistory(history, 0);
    EXPECT_EQ(session.PriceDecimals(), 2);
    EXPECT_EQ(session.PriceChartOf("", {}).decimals, 2);
    EXPECT_EQ(session.Facts()->decimals, 2);

    history.swing.lastBars[2].high = 15.125;  // within it
    session.SetHistory(history, 0);
    EXPECT_EQ(session.PriceDecimals(), 3);
    EXPECT_EQ(session.PriceChartOf("", {}).decimals, 3);

    session.PickMove({0, false}, {4, true}, 0);  // a move from the old bar on
    EXPECT_EQ(session.PriceDecimals(), 6);
}

// Picks, drags and the return to the move read are undone and redone in turn; a drag's steps
// are one change; a new history starts afresh.
TEST_F(SessionTest, MoveChangesAreUndoneAndRedoneInTurn) {
    session.SetHistory(History(), 0);
    const auto ends = [&] {
        const Session::MoveEnds e = *session.EndsOnBars();
        return std::pair{e.low.bar, e.high.bar};
    };
    EXPECT_FALSE(session.CanUndoMove());
    EXPECT_FALSE(session.UndoMove(0));
    session.PickMove({0, false}, {3, true}, 0, false);  // a pick
    session.PickMove({0, false}, {4, true}, 0, false);  // a drag of its high: two steps
    session.PickMove({0, false}, {5, true}, 0, true);
    session.UseReadMove(0);
    EXPECT_EQ(ends(), std::pair(size_t{1}, size_t{4})) << "the move read";
    ASSERT_TRUE(session.UndoMove(0));
    EXPECT_EQ(ends(), std::pair(size_t{0}, size_t{5}));
    EXPECT_TRUE(session.MovePickedByHand());
    ASSERT_TRUE(session.UndoMove(0));
    EXPECT_EQ(ends(), std::pair(size_t{0}, size_t{3})) << "the drag undone at once";
    EXPECT_EQ(session.Levels(), (std::vector<double>{15, 12})) << "its levels: 12 to 18";
    ASSERT_TRUE(session.UndoMove(0));
    EXPECT_FALSE(session.MovePickedByHand());
    EXPECT_FALSE(session.CanUndoMove());
    ASSERT_TRUE(session.RedoMove(0));
    ASSERT_TRUE(session.RedoMove(0));
    EXPECT_EQ(ends(), std::pair(size_t{0}, size_t{5}));
    session.PickMove({2, false}, {4, true}, 0, false);
    EXPECT_FALSE(session.CanRedoMove()) << "a new change ends what could be redone";
    session.SetHistory(History(), 0);
    EXPECT_FALSE(session.CanUndoMove());
}

// A projection's start is marked on its bar, with the legs from the move to it.
TEST_F(SessionTest, AProjectionsStartIsMarkedOnItsBar) {
    session.SetHistory(History(), 0);
    session.Project({5, false}, 0);
    const PriceChart chart = session.PriceChartOf("", {});
    EXPECT_EQ(chart.fromBar, 5);
    EXPECT_EQ(chart.fromPrice, 16);
    const Picture picture = LayoutPriceChart(chart, 600, 400, &EstimatedTextWidth);
    EXPECT_TRUE(std::any_of(picture.texts.begin(), picture.texts.end(),
                            [](const PictureText& t) { return t.text == "from 16.00 d5"; }));
    // The second leg: from the move's later end (the high of bar 4) to C.
    EXPECT_TRUE(std::any_of(picture.lines.begin(), picture.lines.end(), [&](const PictureLine& l) {
        return l.dashed && l.x1 == picture.scale.X(4) && l.x2 == picture.scale.X(5) &&
               l.y2 == picture.scale.Y(16);
    }));
}

TEST_F(SessionTest, ClearingOrANewListLeavesNoLevelsToDraw) {
    session.SetHistory(History(), 0);
    session.ClearLevels();
    EXPECT_EQ(session.Levels(), (std::vector<double>{0, 0}));
    EXPECT_TRUE(session.PriceChartOf("", {}).levels.empty());
    EXPECT_FALSE(session.Facts().has_value());
    session.Calculate(Mode::Rebound, 10, 20, 0);
    session.SetRatios("0.382", ParseRatioList("0.382"));
    EXPECT_EQ(session.Levels(), (std::vector<double>{0}));
    EXPECT_FALSE(session.Computed().has_value());
}

TEST_F(SessionTest, AnOverflowChangesNoLevel) {
    session.Calculate(Mode::Rebound, 10, 20, 0);
    EXPECT_THROW(session.Calculate(Mode::Rise, 1.7e308, 1.7e308, 0), Error);
    EXPECT_EQ(session.Levels(), (std::vector<double>{15, 20}));
}

// The log scale recomputes what is shown, names itself in the facts and draws its axis by
// ratio; one it cannot compute leaves everything as it was.
TEST_F(SessionTest, TheLogScaleFollowsTheLevelsShownAndSaysSo) {
    session.SetHistory(History(), 0);  // a rise from 10 to 20: the pullback
    session.SetScale(Scale::Log);
    EXPECT_NEAR(session.Levels()[0], 20 * std::sqrt(0.5), 1e-12);
    EXPECT_EQ(FactsText(*session.Facts(), FactsWords{}).rfind("pullback log  low 10", 0), 0u);
    EXPECT_TRUE(session.PriceChartOf("", {}).logScale);
    session.SetScale(Scale::Linear);
    EXPECT_EQ(session.Levels()[0], 15);

    session.Calculate(Mode::Rebound, -1, 20, 0);
    EXPECT_THROW(session.SetScale(Scale::Log), Error);
    EXPECT_EQ(session.LevelScale(), Scale::Linear);
    EXPECT_EQ(session.Levels()[0], 9.5);
}

// A third price projects the move: the levels, the facts and the chart follow, until a mode
// is picked again.
TEST_F(SessionTest, AProjectionFromAThirdPriceLastsUntilAModeIsPicked) {
    session.SetHistory(History(), 1);         // a rise from 10 to 20
    session.Project(PickedEnd{5, false}, 1);  // from the last bar's low, 16
    EXPECT_EQ(session.Levels(), (std::vector<double>{16 + 5 + 1, 16 + 10 + 1}));
    EXPECT_EQ(FactsText(*session.Facts(), FactsWords{}),
              "projection  low 10.00  high 20.00  offset 1  from 16.00  file f.csv  symbol 600519  "
              "low date "
              "d1  high date d4");
    EXPECT_EQ(session.PriceChartOf("", {}).drawn, (std::vector<bool>{true, true}));
    session.Calculate(Mode::Rebound, 10, 20, 0);
    EXPECT_FALSE(session.ProjectedFrom().has_value());
    EXPECT_EQ(session.Levels()[0], 15);
    EXPECT_THROW(session.Project(PickedEnd{99, false}, 0), Error);
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

using Kind = MovePicker::Outcome::Kind;

// A move picked by hand: the first end waits for the second, on another bar; then the price the
// move is projected from, not before the move's later end; Esc passes either by.
TEST(MovePicker, TakesTheEndsThenTheProjectionsStart) {
    MovePicker picker;
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::FirstEnd);
    EXPECT_EQ(picker.Pick({5, false}).kind, Kind::FirstTaken);
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::SecondEnd);
    EXPECT_EQ(picker.Pick({5, true}).kind, Kind::SameBar);
    ASSERT_TRUE(picker.FirstEnd()) << "the first end stays after a refusal";
    const MovePicker::Outcome move = picker.Pick({9, true});
    ASSERT_EQ(move.kind, Kind::Move);
    EXPECT_EQ(move.first.bar, 5u);
    EXPECT_FALSE(move.first.high);
    EXPECT_EQ(move.second.bar, 9u);
    EXPECT_TRUE(move.second.high);
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::ProjectionStart);
    EXPECT_EQ(picker.Pick({8, false}).kind, Kind::BeforeMoveEnd) << "before the later end";
    const MovePicker::Outcome from = picker.Pick({9, false});
    EXPECT_EQ(from.kind, Kind::Projection);
    EXPECT_EQ(from.first.bar, 9u);
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::FirstEnd);

    EXPECT_FALSE(picker.Cancel()) << "nothing half made";
    picker.Pick({2, true});
    EXPECT_TRUE(picker.Cancel());
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::FirstEnd);
    picker.MoveMade(12);  // a move dragged elsewhere
    EXPECT_EQ(picker.Pick({11, true}).kind, Kind::BeforeMoveEnd);
    EXPECT_TRUE(picker.Cancel());
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::FirstEnd);
}

// The keyboard's cursor lands on the last bar first, stays within the bars shown, and Enter
// takes its end, the next end the other kind.
TEST(MovePicker, TheCursorLandsOnTheLastBarAndAlternatesTheEnds) {
    MovePicker picker;
    EXPECT_FALSE(picker.PickAtCursor());
    picker.MoveCursor(-1, 10, 19);
    EXPECT_EQ(picker.Cursor(), 19u);
    picker.MoveCursor(-1, 10, 19);
    EXPECT_EQ(picker.Cursor(), 18u);
    picker.MoveCursor(5, 10, 19);
    EXPECT_EQ(picker.Cursor(), 19u);
    picker.MoveCursor(-30, 10, 19);
    EXPECT_EQ(picker.Cursor(), 10u);
    picker.MoveCursor(9, 10, 19);
    EXPECT_EQ(picker.PickAtCursor()->kind, Kind::FirstTaken);
    EXPECT_TRUE(picker.CursorHigh()) << "after a low, a high";
    picker.MoveCursor(-3, 10, 19);
    const std::optional<MovePicker::Outcome> move = picker.PickAtCursor();
    ASSERT_EQ(move->kind, Kind::Move);
    EXPECT_EQ(move->first.bar, 19u);
    EXPECT_FALSE(move->first.high);
    EXPECT_EQ(move->second.bar, 16u);
    EXPECT_TRUE(move->second.high);
    picker.KeepCursorWithin(0, 9);  // the stretch shown moved away from it
    EXPECT_FALSE(picker.Cursor());
    picker.Reset();
    EXPECT_EQ(picker.NextStep(), MovePicker::Next::FirstEnd);
}

}  // namespace
}  // namespace kestova
