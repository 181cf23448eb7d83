// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/short_text.h"
#include "history/kept_bars.h"
#include "history/price_bar.h"
#include "ratios/levels.h"
#include "reading/date_reading.h"
#include "swings/retracements.h"

// The latest swing of a symbol's bars: the low and the high of the move the levels are
// computed from.
namespace kestova {

// One end of a move: a price, its bar's date and the bar's number (from 0, per symbol, in
// time order).
struct SwingPoint {
    double price = 0;
    std::string date;  // as the file wrote it
    long bar = 0;
    int64_t moment = 0;  // the date read (a Moment)
};

enum class Direction { Up, Down };

// A move from one extreme to the other: up when the low came first.
struct Swing {
    SwingPoint low;
    SwingPoint high;
    Direction direction = Direction::Up;
    // The zigzag rule: the bar on which each end became known, the first that turned back by
    // the rule's percentage from it; nothing for an end not yet confirmed (the leg in
    // progress) and for the lookback rule.
    std::optional<SwingPoint> lowConfirmed = {};
    std::optional<SwingPoint> highConfirmed = {};
    // The bars from its first extreme to its last, both counted.
    long Length() const {
        return (low.bar > high.bar ? low.bar - high.bar : high.bar - low.bar) + 1;
    }
};

// The mode whose levels fit a move: the pullback of a rise, the rebound of a fall.
inline Mode FittingMode(Direction direction) {
    return direction == Direction::Up ? Mode::Pullback : Mode::Rebound;
}

// The latest swing of a symbol's bars, as found by one rule.
struct SwingResult {
    Swing move;                           // the move the levels are computed from
    std::optional<Swing> inProgress;      // with the zigzag rule: the leg since the move ended
    double lastClose = 0;                 // the close of the latest bar
    long bars = 0;                        // how many bars were read
    std::string symbol;                   // FirstSymbolSwing: the symbol read, if the file has one
    std::vector<PriceBarShown> lastBars;  // FirstSymbolSwing: up to kWindowBars, oldest first
    // With the zigzag rule, where asked: the last completed legs, oldest first (the move the
    // last of them), and how price met each ratio in the retracements of all of them.
    std::vector<Swing> legs = {};
    std::optional<RetracementTally> stats = {};
};

// The prices that would change a move, for a trader to watch: a close beyond `breaksAt` breaks
// it (below the low of a rise, above the high of a fall); by the zigzag rule, a price at or
// beyond `confirmsAt` confirms the leg in progress, which then becomes the move; by the
// lookback rule, a price beyond `extendsAt` makes a new extreme of the window.
struct MoveTriggers {
    double breaksAt = 0;
    std::optional<double> confirmsAt;
    std::optional<double> extendsAt;
};
struct SwingRule;
MoveTriggers TriggersOf(const SwingResult& found, const SwingRule& rule);

// The bars the lookback rule looks at when no number is given: about three months of daily
// bars, the swing a trader reads off a chart.
inline constexpr long kDefaultLookback = 60;

// The move of the last `count` bars: from the lowest low to the highest high, whichever came
// first to the other; of equal extremes the later counts. A bar holding both extremes makes
// an up move. Where the move's first end falls on the window's first bar, the window has cut
// the move short: that end is followed back to where the move began, the highest high (or
// lowest low) since the prices last stood beyond the move's other end. Keeps the last `count`
// bars in a ring that grows only as far as bars are read, never with `count` itself, and the
// bars before it only as far as they can still be where a move began; looks for the extremes
// once, when the result is asked for. With `count` 0, the whole history in constant memory.
// Bars come oldest first.
class LookbackSwing {
public:
    explicit LookbackSwing(long count) : count_(count) {}
    void Add(const PriceBar& bar);
    // Nothing before the first bar.
    std::optional<SwingResult> Result() const;

private:
    struct Kept {
        double low;
        double high;
        ShortText date;
        int64_t moment;
    };
    // A bar before the window that may still be where a move began: its price and its date,
    // kept once in beforeDates_ for both stacks.
    struct Before {
        double price;
        long bar;
        size_t date;
        int64_t moment;
    };
    // A bar that has left the window goes on the two stacks below; its date is taken.
    void Leave(long bar, Kept& kept);
    // Drops the dates no bar on the stacks holds any more.
    void CompactDates();
    SwingPoint PointOf(const Before& before) const {
        return {before.price, std::string(beforeDates_[before.date].View()), before.bar,
                before.moment};
    }

    long count_;
    long bars_ = 0;
    double lastClose_ = 0;
    std::vector<Kept> ring_;  // the last count_ bars; bar b at b % count_
    SwingPoint low_;          // with the whole history: the extremes so far
    SwingPoint high_;
    // The bars before the window whose low is below every later one's (lows rising towards
    // the top), and those whose high is above every later one's (highs falling towards it).
    std::vector<Before> lowsBefore_;
    std::vector<Before> highsBefore_;
    std::vector<ShortText> beforeDates_;
};

// The lookback rule over bars that come newest first: only the first `count` bars count (all
// when 0), and the rows after them while they follow a cut move back; in constant memory.
class NewestFirstLookbackSwing {
public:
    explicit NewestFirstLookbackSwing(long count) : count_(count) {}
    void Add(const PriceBar& bar);
    std::optional<SwingResult> Result() const;

private:
    void FollowBack(const PriceBar& bar, long row);

    long count_;
    long bars_ = 0;
    double lastClose_ = 0;
    SwingPoint low_;  // bar: the row's number in the file's order
    SwingPoint high_;
    // Past the window: the end being followed back, until a row stands beyond the other end.
    enum class Follow { Unknown, High, Low, Done } follow_ = Follow::Unknown;
};

// The zigzag rule: a leg ends at its extreme once the price has turned back from it by at
// least `percent` percent. The move is the last completed leg; the leg after it, still in
// progress, is reported too. Bars come oldest first.
class ZigzagSwing {
public:
    // `legs`: how many of the last completed legs the result keeps; `stats`: the retracements
    // of every two successive legs are tallied by that rule.
    explicit ZigzagSwing(double percent, long legs = 0,
                         const std::optional<RetracementRule>& stats = std::nullopt)
        : fraction_(percent / 100), legsKept_(legs) {
        if (stats) {
            tally_.emplace(*stats);
        }
    }
    void Add(const PriceBar& bar);
    // Nothing while no leg has completed.
    std::optional<SwingResult> Result() const;

private:
    double fraction_;
    long bars_ = 0;
    double lastClose_ = 0;
    enum class Trend { Unknown, Rising, Falling } trend_ = Trend::Unknown;
    SwingPoint pivot_;           // where the current leg started
    SwingPoint pivotConfirmed_;  // the bar that confirmed it
    SwingPoint extreme_;         // the current leg's extreme so far
    SwingPoint firstLow_;        // before the first leg: the extremes so far
    SwingPoint firstHigh_;
    std::optional<Swing> completed_;
    long legsKept_ = 0;
    std::deque<Swing> legs_;
    std::optional<RetracementTally> tally_;
};

// Which rule finds the move.
struct SwingRule {
    long lookback = 0;                    // bars; 0 for the whole history
    std::optional<double> zigzagPercent;  // the zigzag rule instead, with this turn
    long legs = 0;                        // the zigzag rule: the last legs the result keeps
    std::optional<RetracementRule> stats = std::nullopt;  // and its retracements tallied
};

// One symbol's swing by a rule, from its bars in the file's order, oldest or newest first.
// Newest first, the lookback rule keeps constant memory; the zigzag rule keeps the symbol's
// bars until the end and reads them backwards.
class SymbolSwing {
public:
    explicit SymbolSwing(const SwingRule& rule);
    // `order` is the reader's order after this bar: Unknown for a symbol's first bar.
    void Add(const PriceBar& bar, TimeOrder order);
    // Nothing when the rule found no move.
    std::optional<SwingResult> Result();

private:
    void Start(TimeOrder order);

    SwingRule rule_;
    std::optional<PriceBar> first_;  // until the order is known
    TimeOrder order_ = TimeOrder::Unknown;
    std::optional<LookbackSwing> lookback_;
    std::optional<NewestFirstLookbackSwing> newestFirst_;
    std::optional<ZigzagSwing> zigzag_;
    std::vector<PriceBar> newestFirstBars_;  // the zigzag rule's bars, newest first
};

}  // namespace kestova
