// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/history_reader.h"
#include "picture/price_picture.h"
#include "ratios/levels.h"

// The latest swing of a symbol's bars: the low and the high of the move the levels are
// computed from.
namespace kestova {

// One end of a move: a price, its bar's date and the bar's number (from 0, per symbol, in
// time order).
struct SwingPoint {
    double price = 0;
    std::string date;
    long bar = 0;
};

enum class Direction { Up, Down };

// A move from one extreme to the other: up when the low came first.
struct Swing {
    SwingPoint low;
    SwingPoint high;
    Direction direction = Direction::Up;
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
    std::vector<PriceBarShown> lastBars;  // FirstSymbolSwing: the last 250 bars, oldest first
};

// The move of the last `count` bars: from the lowest low to the highest high, whichever came
// first to the other; of equal extremes the later counts. A bar holding both extremes makes
// an up move. Keeps the last `count` bars in a ring that grows only as far as bars are read,
// never with `count` itself, and looks for the extremes once, when the result is asked for;
// with `count` 0, the whole history in constant memory. Bars come oldest first.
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
        std::string date;
    };
    long count_;
    long bars_ = 0;
    double lastClose_ = 0;
    std::vector<Kept> ring_;  // the last count_ bars; bar b at b % count_
    SwingPoint low_;          // with the whole history: the extremes so far
    SwingPoint high_;
};

// The lookback rule over bars that come newest first: only the first `count` bars count (all
// when 0), in constant memory.
class NewestFirstLookbackSwing {
public:
    explicit NewestFirstLookbackSwing(long count) : count_(count) {}
    void Add(const PriceBar& bar);
    std::optional<SwingResult> Result() const;

private:
    long count_;
    long bars_ = 0;
    double lastClose_ = 0;
    SwingPoint low_;  // bar: the row's number in the file's order
    SwingPoint high_;
};

// The zigzag rule: a leg ends at its extreme once the price has turned back from it by at
// least `percent` percent. The move is the last completed leg; the leg after it, still in
// progress, is reported too. Bars come oldest first.
class ZigzagSwing {
public:
    explicit ZigzagSwing(double percent) : fraction_(percent / 100) {}
    void Add(const PriceBar& bar);
    // Nothing while no leg has completed.
    std::optional<SwingResult> Result() const;

private:
    double fraction_;
    long bars_ = 0;
    double lastClose_ = 0;
    enum class Trend { Unknown, Rising, Falling } trend_ = Trend::Unknown;
    SwingPoint pivot_;     // where the current leg started
    SwingPoint extreme_;   // the current leg's extreme so far
    SwingPoint firstLow_;  // before the first leg: the extremes so far
    SwingPoint firstHigh_;
    std::optional<Swing> completed_;
};

// Which rule finds the move.
struct SwingRule {
    long lookback = 0;                    // bars; 0 for the whole history
    std::optional<double> zigzagPercent;  // the zigzag rule instead, with this turn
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

// The lookback swing of the first symbol of the price history in `path` (the whole file for a
// file of one instrument). Only a regular file is read. A file that is not UTF-8 but reads as
// GB18030 is read as GB18030. Throws Error with the reason when the file cannot be read, lacks
// the columns, holds a bad row ("line N: ...") or no bar.
SwingResult FirstSymbolSwing(const std::string& path, long lookback);

}  // namespace kestova
