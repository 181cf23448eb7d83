// SPDX-License-Identifier: GPL-3.0-or-later
#include "price_history.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "batch_input.h"
#include "error.h"
#include "number_reading.h"
#include "text_check.h"

namespace kestova {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Only A to Z are lowered, byte by byte; the bytes of a Chinese name pass through unchanged. "
// Date " becomes "date".
std::string Normalized(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) {
        field.remove_prefix(1);
    }
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) {
        field.remove_suffix(1);
    }
    std::string name(field);
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// Gives the leftmost header field that matches one of the wanted names. The order of `wanted`
// gives no priority, so a header "time,date" yields column 0.
std::optional<size_t> Column(const std::vector<std::string>& names,
                             std::initializer_list<std::string_view> wanted) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::find(wanted.begin(), wanted.end(), names[i]) != wanted.end()) {
            return i;
        }
    }
    return std::nullopt;
}

// The digits of a date (and time), in order: "2024-01-02" and "2024/01/02" give "20240102".
void DateKey(std::string_view date, std::string& key) {
    // Keys are compared as text, so within a symbol the dates need one zero-padded form, year
    // first. The string is reused from row to row.
    key.clear();
    for (const char c : date) {
        if (c >= '0' && c <= '9') {
            key += c;
        }
    }
}

// Splits `line` at `separator` into views of it, or, when a field is quoted, into `owned`
// strings and views of those. Returns whether the line is all ASCII.
bool SplitFields(std::string_view line, char separator, std::vector<std::string>& owned,
                 std::vector<std::string_view>& fields) {
    // The views point into `line`, or into `owned` once a quote is met, so both must stay
    // unchanged while `fields` is in use.
    fields.clear();
    // One pass: fields are short, and a search call per field costs more than the field.
    unsigned char bytes = 0;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Gathers the bits of every byte: the top bit ends up set when at least one byte is not
        // ASCII, which the last line tests.
        bytes |= static_cast<unsigned char>(c);
        if (c == separator) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        } else if (c == '"') {
            // A quote anywhere drops the fields found so far and splits the whole line again,
            // since a separator inside quotes does not end a field.
            SplitCsvLine(line, owned, separator);
            fields.assign(owned.begin(), owned.end());
            return false;  // not looked at whole: checked as UTF-8
        }
    }
    // The last field has no separator after it. A line "a," therefore gives two fields, the second
    // one empty.
    fields.push_back(line.substr(start));
    return bytes < 0x80;
}

}  // namespace

HistoryReader::HistoryReader(std::FILE* in, std::string name) : lines_(in, name) {
    // Blank lines before the header are skipped; the first line with text is taken as the header.
    for (;;) {
        if (!lines_.Next()) {
            throw Error(name + " has no header line (date, high, low, close)");
        }
        std::string_view text = lines_.Text();
        // Left in place, the mark would stick to the first column's name, and that name would
        // match nothing.
        if (lines_.Number() == 1 && text.substr(0, kBom.size()) == kBom) {
            text.remove_prefix(kBom.size());
        }
        if (text.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        // A single tab in the header is enough to choose tabs, and Next splits the rows by the
        // same choice.
        separator_ = text.find('\t') != std::string_view::npos ? '\t' : ',';
        SplitCsvLine(text, fields_, separator_);
        break;
    }
    std::vector<std::string> names;
    for (const std::string& field : fields_) {
        names.push_back(Normalized(field));
    }
    const auto date = Column(names, {"date", "datetime", "time", "trade_date", "日期", "时间"});
    const auto high = Column(names, {"high", "最高", "最高价"});
    const auto low = Column(names, {"low", "最低", "最低价"});
    const auto close = Column(names, {"close", "收盘", "收盘价"});
    if (!date || !high || !low || !close) {
        throw Error(name + ": the header line must name the columns date, high, low and close");
    }
    dateColumn_ = *date;
    highColumn_ = *high;
    lowColumn_ = *low;
    closeColumn_ = *close;
    symbolColumn_ = Column(names, {"symbol", "code", "ts_code", "代码", "股票代码"});
    // The fewest fields a row may have: one more than the rightmost column in use. With date 0,
    // high 2, low 3, close 4 and no symbol column it is 5; the 0 standing in for the missing
    // symbol cannot raise the maximum.
    columns_ = 1 + std::max({dateColumn_, highColumn_, lowColumn_, closeColumn_,
                             symbolColumn_.value_or(0)});
}

// What is remembered between rows (lastSymbol_, lastDate_, finishedSymbols_) changes only after
// every check has passed. A refused row leaves it alone, and the row after it is compared with the
// last good one. `bar` itself may be partly filled when a row is refused.
bool HistoryReader::Next(PriceBar& bar) {
    for (;;) {
        if (!lines_.Next()) {
            return false;
        }
        const long line = lines_.Number();
        if (lines_.Overlong()) {
            throw BadHistoryRow{line, "the line is longer than 1 MiB"};
        }
        const std::string_view text = lines_.Text();
        if (text.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        const bool ascii = SplitFields(text, separator_, fields_, views_);
        try {
            // Must come before the views are indexed: a short row has no view at the rightmost
            // column.
            if (views_.size() < columns_) {
                throw Error("expected at least " + std::to_string(columns_) + " fields but found " +
                            std::to_string(views_.size()));
            }
            // The separators and quotes are ASCII: the line is UTF-8 when every field is.
            if (!ascii && !IsUtf8(text)) {
                throw Error("a field is not UTF-8 text");
            }
            if (symbolColumn_) {
                bar.symbol.assign(views_[*symbolColumn_]);
            } else {
                bar.symbol.clear();
            }
            bar.date.assign(views_[dateColumn_]);
            bar.high = StrToFloat(views_[highColumn_]);
            bar.low = StrToFloat(views_[lowColumn_]);
            bar.close = StrToFloat(views_[closeColumn_]);
            bar.line = line;
            if (bar.high < bar.low) {
                throw Error("the high is below the low");
            }
            // lastSymbol_ starts empty, which is also the symbol in a file of one instrument;
            // anyBar_ keeps the first bar from being taken for a continuation.
            const bool sameSymbol = anyBar_ && bar.symbol == lastSymbol_;
            if (!sameSymbol && finishedSymbols_.count(bar.symbol)) {
                throw Error("the rows of " + bar.symbol +
                            " must come together; sort the file by symbol and date");
            }
            DateKey(bar.date, dateKey_);
            // An equal key is refused as well, so a date cannot repeat within a symbol. The first
            // bar of a new symbol is not compared with the previous symbol's date.
            if (sameSymbol && dateKey_ <= lastDate_) {
                throw Error(bar.date +
                            " does not come after the date before it; the rows must "
                            "be in time order");
            }
            // Must run before lastSymbol_ is overwritten, as it records the symbol that has just
            // ended.
            if (anyBar_ && !sameSymbol) {
                finishedSymbols_.insert(lastSymbol_);
            }
            anyBar_ = true;
            if (!sameSymbol) {
                lastSymbol_ = bar.symbol;
            }
            // Swapping instead of copying keeps both buffers in use; DateKey clears the old text
            // at the next row.
            lastDate_.swap(dateKey_);
        } catch (const Error& e) {
            throw BadHistoryRow{line, e.Message()};
        }
        return true;
    }
}

// Each queue holds only bars that can still become the extreme, with the current one in front.
// With a count of 3, lows 5, 3, 4 leave 3, 4: the 5 can never be lowest again. Lows 6 and 7 then
// follow, the 3 leaves the window and the 4 moves to the front.
void LookbackSwing::Add(const PriceBar& bar) {
    const long index = bars_++;
    lastClose_ = bar.close;
    // Of equal extremes the later counts: an equal candidate gives way to the new one.
    lows_.PopBackWhile([&](const Candidate& c) { return c.price >= bar.low; });
    highs_.PopBackWhile([&](const Candidate& c) { return c.price <= bar.high; });
    if (count_ == 0) {
        // The whole history: only the extremes so far, with their dates.
        if (lows_.Empty()) {
            // The queue is empty here only for the first bar or when the new low has just removed
            // the old one. One slot is thus enough, which is what a count of 0 allots.
            lows_.PushBack({bar.low, index});
            lowDate_ = bar.date;
        }
        if (highs_.Empty()) {
            highs_.PushBack({bar.high, index});
            highDate_ = bar.date;
        }
        return;
    }
    // The date of bar n lands in slot n % count_, where Result looks for it. With a count of 0
    // there are no slots, hence the return above.
    dates_[nextDate_] = bar.date;
    nextDate_ = nextDate_ + 1 == dates_.size() ? 0 : nextDate_ + 1;
    // The new bar goes in before expired ones leave, so a queue can briefly hold count_ + 1
    // candidates; the constructor allots that many.
    lows_.PushBack({bar.low, index});
    highs_.PushBack({bar.high, index});
    // With a count of 3 and index 5, bars up to 2 are dropped and 3 to 5 remain. The new bar
    // always survives, so neither queue ends up empty.
    lows_.PopFrontWhile([&](const Candidate& c) { return c.bar <= index - count_; });
    highs_.PopFrontWhile([&](const Candidate& c) { return c.bar <= index - count_; });
}

std::optional<SwingResult> LookbackSwing::Result() const {
    if (bars_ == 0) {
        return std::nullopt;
    }
    auto date = [&](long bar, const std::string& whole) {
        // A candidate in a queue is still inside the window, so its date has not been overwritten.
        // Testing count_ first also avoids a remainder by zero.
        return count_ == 0 ? whole : dates_[static_cast<size_t>(bar % count_)];
    };
    SwingResult result;
    const Candidate& low = lows_.Front();
    const Candidate& high = highs_.Front();
    result.move.low = {low.price, date(low.bar, lowDate_), low.bar};
    result.move.high = {high.price, date(high.bar, highDate_), high.bar};
    result.move.direction = low.bar <= high.bar ? Direction::Up : Direction::Down;
    result.lastClose = lastClose_;
    result.bars = bars_;
    return result;
}

// Before the first leg it tracks the extremes from the start; afterwards each bar either extends
// the current leg, turns it, or changes nothing but the last close and the bar count.
void ZigzagSwing::Add(const PriceBar& bar) {
    const long index = bars_++;
    lastClose_ = bar.close;
    const SwingPoint low{bar.low, bar.date, index};
    const SwingPoint high{bar.high, bar.date, index};
    switch (trend_) {
        case Trend::Unknown:
            // The first bar is taken regardless, as the stored prices start at 0 and mean nothing
            // yet. Of equal extremes the later is kept.
            if (index == 0 || low.price <= firstLow_.price) {
                firstLow_ = low;
            }
            if (index == 0 || high.price >= firstHigh_.price) {
                firstHigh_ = high;
            }
            // The strict comparison of bar numbers means that a single bar holding both extremes
            // starts no leg, as it does not tell which came first. At 10 percent, a low of 100
            // followed by a high of 112 starts a rising leg.
            if (firstLow_.bar < firstHigh_.bar &&
                firstHigh_.price >= firstLow_.price * (1 + fraction_)) {
                trend_ = Trend::Rising;
                pivot_ = firstLow_;
                extreme_ = firstHigh_;
            } else if (firstHigh_.bar < firstLow_.bar &&
                       firstLow_.price <= firstHigh_.price * (1 - fraction_)) {
                trend_ = Trend::Falling;
                pivot_ = firstHigh_;
                extreme_ = firstLow_;
            }
            break;
        case Trend::Rising:
            // Extending comes before turning: a bar that makes a new high and also falls far
            // enough only moves the extreme.
            if (high.price >= extreme_.price) {
                extreme_ = high;
            } else if (low.price <= extreme_.price * (1 - fraction_)) {
                // At 10 percent, a top of 120 is confirmed by a low of 108 or less. The completed
                // leg must be stored before pivot_ and extreme_ are replaced, and pivot_ must take
                // the top before extreme_ moves to the new low.
                completed_ = Swing{pivot_, extreme_, Direction::Up};
                pivot_ = extreme_;
                extreme_ = low;
                trend_ = Trend::Falling;
            }
            break;
        case Trend::Falling:
            if (low.price <= extreme_.price) {
                extreme_ = low;
            } else if (high.price >= extreme_.price * (1 + fraction_)) {
                // Swing takes its low first, and in a falling leg that is extreme_, so the two
                // stand the other way round than in a rising one.
                completed_ = Swing{extreme_, pivot_, Direction::Down};
                pivot_ = extreme_;
                extreme_ = high;
                trend_ = Trend::Rising;
            }
            break;
    }
}

std::optional<SwingResult> ZigzagSwing::Result() const {
    if (!completed_) {
        return std::nullopt;
    }
    SwingResult result;
    result.move = *completed_;
    // A completed leg implies that the trend is known, so anything but Rising is Falling here.
    result.inProgress = trend_ == Trend::Rising ? Swing{pivot_, extreme_, Direction::Up}
                                                : Swing{extreme_, pivot_, Direction::Down};
    result.lastClose = lastClose_;
    result.bars = bars_;
    return result;
}

// Stops at the first row of a second symbol. That row has been read and checked, so a fault in it
// is still reported; rows beyond it are not looked at.
SwingResult FirstSymbolSwing(const std::string& path, long lookback) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        throw Error("Cannot read " + path + ": " + std::strerror(errno));
    }
    // Closes the file on every way out, including a throw from the reader's constructor. Declared
    // before the reader, it is destroyed after it.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } const closer{in};
    HistoryReader reader(in, path);
    LookbackSwing swing(lookback);
    PriceBar bar;
    std::optional<std::string> symbol;
    try {
        while (reader.Next(bar)) {
            if (symbol && bar.symbol != *symbol) {
                break;
            }
            symbol = bar.symbol;
            swing.Add(bar);
        }
    } catch (const BadHistoryRow& bad) {
        // Only row errors need the path and line added; a header error is an Error already
        // carrying the path, and passes through.
        throw Error(path + ", line " + std::to_string(bad.line) + ": " + bad.message);
    }
    const std::optional<SwingResult> result = swing.Result();
    if (!result) {
        throw Error(path + " holds no bar");
    }
    return *result;
}

}  // namespace kestova
