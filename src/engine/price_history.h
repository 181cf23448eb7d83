// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "line_reader.h"

// Price history: bars read from CSV, and the latest swing (the low and the high of the move)
// found in them. Everything streams: one symbol's bars are never all kept.
namespace kestova {

struct PriceBar {
    std::string symbol;  // empty in a file of one instrument
    std::string date;
    double high = 0;
    double low = 0;
    double close = 0;
    long line = 0;  // where the row stands in the file
};

// One end of a move: a price, its bar's date and the bar's number (from 0, per symbol).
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
};

// The latest swing of a symbol's bars, as found by one rule.
struct SwingResult {
    Swing move;                       // the move the levels are computed from
    std::optional<Swing> inProgress;  // with the zigzag rule: the leg since the move ended
    double lastClose = 0;
    long bars = 0;  // how many bars were read
};

// A row that cannot be used: its line number and why.
struct BadHistoryRow {
    long line = 0;
    std::string message;
};

// Reads bars from CSV with a header line naming its columns, in any case: date, open, high,
// low, close (日期, 开盘, 最高, 最低, 收盘 too), and optionally symbol (code, 代码); others are
// ignored. Comma or tab separated (as the header is), UTF-8 with or without a byte-order mark,
// CRLF or LF. Rows must come in time order within a symbol, and a symbol's rows together.
class HistoryReader {
public:
    // Reads the header. Throws Error when the input has none or it lacks a needed column.
    HistoryReader(std::FILE* in, std::string name);

    bool HasSymbols() const { return symbolColumn_.has_value(); }

    // The next bar: false at the end. A bad row (a field that is not a number, high below low,
    // a date not after the one before, a symbol that comes back) throws BadHistoryRow; the
    // next call goes on after it.
    bool Next(PriceBar& bar);

private:
    LineReader lines_;
    char separator_ = ',';
    size_t dateColumn_ = 0;
    size_t highColumn_ = 0;
    size_t lowColumn_ = 0;
    size_t closeColumn_ = 0;
    std::optional<size_t> symbolColumn_;
    size_t columns_ = 0;
    std::vector<std::string> fields_;  // quoted fields, unquoted
    std::vector<std::string_view> views_;
    std::string dateKey_;
    std::string lastSymbol_;
    std::string lastDate_;
    bool anyBar_ = false;
    std::unordered_set<std::string> finishedSymbols_;
};

// The move of the last `count` bars: from the lowest low to the highest high, whichever came
// first to the other; of equal extremes the later counts. A bar holding both extremes makes
// an up move. Keeps only the last `count` bars (all of them when `count` is 0, in constant
// memory).
class LookbackSwing {
public:
    explicit LookbackSwing(long count)
        : count_(count),
          lows_(static_cast<size_t>(count) + 1),
          highs_(static_cast<size_t>(count) + 1),
          dates_(static_cast<size_t>(count)) {}
    void Add(const PriceBar& bar);
    // Nothing before the first bar.
    std::optional<SwingResult> Result() const;

private:
    struct Candidate {
        double price;
        long bar;
    };
    // A queue of at most `capacity` candidates in one block: the window never holds more.
    class Candidates {
    public:
        explicit Candidates(size_t capacity) : slots_(capacity) {}
        bool Empty() const { return size_ == 0; }
        const Candidate& Front() const { return slots_[head_]; }
        void PushBack(const Candidate& c) {
            slots_[Wrap(head_ + size_)] = c;
            ++size_;
        }
        template <typename P>
        void PopBackWhile(P pred) {
            while (size_ > 0 && pred(slots_[Wrap(head_ + size_ - 1)])) {
                --size_;
            }
        }
        template <typename P>
        void PopFrontWhile(P pred) {
            while (size_ > 0 && pred(slots_[head_])) {
                head_ = Wrap(head_ + 1);
                --size_;
            }
        }

    private:
        // An index past the end goes round to the start (never more than one round past).
        size_t Wrap(size_t i) const { return i >= slots_.size() ? i - slots_.size() : i; }

        std::vector<Candidate> slots_;
        size_t head_ = 0;
        size_t size_ = 0;
    };
    long count_;
    long bars_ = 0;
    double lastClose_ = 0;
    Candidates lows_;                 // candidates for the lowest low, rising
    Candidates highs_;                // candidates for the highest high, falling
    std::vector<std::string> dates_;  // the last count_ bars' dates, by bar number
    size_t nextDate_ = 0;             // where the next bar's date goes in dates_
    std::string lowDate_;             // with the whole history: the extremes' dates
    std::string highDate_;
};

// The zigzag rule: a leg ends at its extreme once the price has turned back from it by at
// least `percent` percent. The move is the last completed leg; the leg after it, still in
// progress, is reported too.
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

// The lookback swing of the first symbol of the price history in `path` (the whole file for a
// file of one instrument). Throws Error with the reason when the file cannot be read, lacks
// the columns, holds a bad row ("line N: ...") or no bar.
SwingResult FirstSymbolSwing(const std::string& path, long lookback);

}  // namespace kestova
