// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "picture/price_picture.h"
#include "ratios/levels.h"
#include "ratios/ratio_list.h"
#include "swings/swing.h"

// One move and its levels, as the window shows them in the level chart, the price view and
// their copies: the ratio list, the inputs of the last calculation, the levels, and the move
// of a price history that was read. The command line draws its pictures from the same pieces.
namespace kestova {

// A price history read for a move: the file's name, its first symbol's swing and last bars.
struct LoadedHistory {
    std::string file;
    SwingResult swing;  // its symbol and lastBars filled
};

// Where the low and the high are a history's move: its file, symbol and the ends' dates.
struct MoveSource {
    std::string file;
    std::string symbol;  // empty in a file of one instrument
    std::string lowDate;
    std::string highDate;
};

// What levels were computed from.
struct MoveFacts {
    Mode mode = Mode::Rise;
    double low = 0;
    double high = 0;
    double offset = 0;
    std::optional<MoveSource> source;
    Scale scale = Scale::Linear;
    std::optional<double> from = {};  // the levels are the move projected from this price
    // The decimals of the history's prices, which its low, high and start are written with
    // (0: in their shortest exact form).
    int decimals = 0;
};

// The words a line of facts is written in; the window passes its own.
struct FactsWords {
    std::array<std::string, 4> modes = {"rise", "fall", "rebound", "pullback"};
    std::string low = "low";
    std::string high = "high";
    std::string offset = "offset";
    std::string file = "file";
    std::string symbol = "symbol";
    std::string lowDate = "low date";
    std::string highDate = "high date";
    std::string log = "log";                // after the mode, for levels spaced by ratio of price
    std::string projection = "projection";  // in place of the mode, with the third price
    std::string from = "from";
};

// The facts in one line: the mode, then each fact as "word value", two blanks apart; numbers
// in their shortest exact form, a history's prices with its decimals.
std::string FactsText(const MoveFacts& facts, const FactsWords& words);

// One end of a move picked by hand: a bar among the history's last bars, at its low or high.
struct PickedEnd {
    size_t bar = 0;
    bool high = false;
    // Its price on its bar.
    double PriceOn(const PriceBarShown& on) const { return high ? on.high : on.low; }
};

class Session {
public:
    // The built-in list, nothing computed.
    Session();

    // Makes `list` the list in effect; every level goes back to 0.
    void SetRatios(std::string text, RatioList list);
    const std::string& RatioText() const { return ratioText_; }
    const RatioList& Ratios() const { return ratios_; }

    // Computes the levels of `mode` from these inputs, offset included. The inputs are taken
    // first; a level beyond the double range throws before any level changes.
    void Calculate(Mode mode, double low, double high, double offset);
    // Every level back to 0; the inputs stay.
    void ClearLevels();
    // How rebound and pullback levels are spaced; levels already computed follow. Throws
    // Error for log levels of a low or a high at or below 0, and then changes nothing.
    void SetScale(Scale scale);
    Scale LevelScale() const { return scale_; }

    // A history's move becomes the low and the high, its levels computed in ModeForMove().
    void SetHistory(LoadedHistory history, double offset);
    // The move between two ends picked on the history's last bars, the lower price its low,
    // its levels computed in ModeForMove(). Throws Error for ends outside the bars.
    void PickMove(PickedEnd first, PickedEnd second, double offset);

    // Back from a move picked by hand to the one read from the history.
    void UseReadMove(double offset);

    // The moves in effect one after another, since the history was set: a pick, a drag or a
    // return to the move read can be undone and redone. `continues` makes a pick part of the
    // change before it (a drag's later steps): undone with it at once.
    void PickMove(PickedEnd first, PickedEnd second, double offset, bool continues);
    bool CanUndoMove() const { return !undo_.empty(); }
    bool CanRedoMove() const { return !redo_.empty(); }
    // The move before the last change (or after the last undone), its levels computed; false
    // where there is none.
    bool UndoMove(double offset);
    bool RedoMove(double offset);
    // The move now in effect becomes where undoing stops (a move remembered for the file).
    void ForgetMoveChanges();

    // The history's move projected from the price of `from` (a bar's low or high among the
    // last bars): the levels become C + (high - low) x r after a rise, C - ... after a fall.
    // A mode picked, a new move or a new list ends it. Throws Error without a history's move.
    void Project(PickedEnd from, double offset);
    const std::optional<double>& ProjectedFrom() const { return from_; }

    // The ends of the move in effect on the history's last bars, each at the end of its bar it
    // takes (a move picked from one high to another has its low at a bar's high); nothing
    // where an end lies before the bars kept.
    struct MoveEnds {
        PickedEnd low;
        PickedEnd high;
    };
    std::optional<MoveEnds> EndsOnBars() const;
    // Whether the move in effect was picked by hand (or dragged), not read.
    bool MovePickedByHand() const { return picked_.has_value(); }
    // The decimals the history's prices are written with where the move and the close stand
    // (DecimalsOfMove); 0 without one.
    int PriceDecimals() const;

    // The mode of the levels; nothing while they are 0.
    const std::optional<Mode>& Computed() const { return computed_; }
    // The mode a history's move is computed in: the one picked last, else the one that fits
    // the move (the pullback of a rise, the rebound of a fall).
    Mode ModeForMove() const;
    double Low() const { return low_; }
    double High() const { return high_; }
    double Offset() const { return offset_; }
    // One per ratio, offset included; all 0 until computed.
    const std::vector<double>& Levels() const { return levels_; }

    const std::optional<LoadedHistory>& History() const { return history_; }
    // The history's move in effect: the one read, or the one picked since.
    const std::optional<Swing>& Move() const { return move_; }

    // What the levels were computed from; nothing while they are 0. The history's file,
    // symbol and dates are named while the low and the high are its move.
    std::optional<MoveFacts> Facts() const;

    // The history's last bars with its move and the levels, captioned: what the price view
    // draws, with the prices that would change the move (`triggers` where given, else where
    // the move breaks). Without levels while they are 0; empty without a history.
    PriceChart PriceChartOf(std::string caption, PictureWords words,
                            const std::optional<MoveTriggers>& triggers = std::nullopt) const;
    // The same chart but its bars: for a view that holds the bars of this history already (a
    // long history's bars are copied once, not at every step of a drag).
    PriceChartMarks PriceMarksOf(std::string caption, PictureWords words,
                                 const std::optional<MoveTriggers>& triggers = std::nullopt) const;
    // Counts the histories set: a view given the bars of one may take later marks alone.
    unsigned long HistoryGeneration() const { return historyGeneration_; }

    // The history's bar number of the first of its bars kept (0 unless a history longer than
    // kWindowBars was cut): a move's bars are numbered in the history, a pick's among those kept.
    long FirstKeptBar() const;

private:
    void Compute(Mode mode, double low, double high, double offset);
    // The levels of the history's move in effect, in ModeForMove().
    void ComputeMove(double offset);

    std::string ratioText_;
    RatioList ratios_;
    double low_ = 0;
    double high_ = 0;
    double offset_ = 0;
    std::vector<double> levels_;
    std::optional<Mode> computed_;
    std::optional<Mode> lastPicked_;  // by the user, from the calculation menu
    Scale scale_ = Scale::Linear;
    std::optional<double> from_;        // the projection's start, while the levels are one
    std::optional<PickedEnd> fromEnd_;  // and where it stands on the last bars
    std::optional<MoveEnds> picked_;    // the ends of a move picked by hand
    // The moves before each change and after each undone one: ends picked, or nothing for the
    // move read.
    std::vector<std::optional<MoveEnds>> undo_;
    std::vector<std::optional<MoveEnds>> redo_;
    // Makes `ends` (nothing: the move read) the move in effect.
    void ApplyMove(const std::optional<MoveEnds>& ends, double offset);
    // The move last put on `from` made the one in effect, the one before kept on `to`.
    bool StepMove(std::vector<std::optional<MoveEnds>>& from,
                  std::vector<std::optional<MoveEnds>>& to, double offset);

    std::optional<LoadedHistory> history_;
    unsigned long historyGeneration_ = 0;
    std::optional<Swing> move_;
};

}  // namespace kestova
