// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "error.h"
#include "history/price_bar.h"
#include "text/date_reading.h"
#include "text/delimited_text.h"
#include "text/line_reader.h"

// Price histories as traders export them: bars read from delimited text, streamed.
namespace kestova {

// Where a file's columns are, as its header line says.
struct HistoryLayout {
    char separator = ',';       // ' ' for runs of blanks
    bool decimalComma = false;  // ';'-separated, as spreadsheets in many locales save: 1,0637
    bool headerless = false;    // the first line is already a row: columns by position
    size_t columns = 0;
    size_t date = 0;
    std::optional<size_t> time;
    size_t close = 0;
    std::optional<size_t> high;
    std::optional<size_t> low;
    std::optional<size_t> open;
    std::optional<size_t> symbol;
    std::optional<size_t> name;  // the security's name, where the file gives it
};

// What the reader passed over or decided, in plain English; a front end may add to it.
struct ReaderNote {
    enum class Kind {
        PassedOver,  // a title, preamble or closing line that is no row
        Positions,   // no header: the columns are taken by position
    };
    Kind kind = Kind::PassedOver;
    std::string text;
};

struct HistoryOptions {
    std::optional<std::string> encoding;    // any name iconv knows; UTF-8 without it
    std::optional<std::string> dateFormat;  // strptime-style; the known formats without it
    bool readOpen = false;                  // read the open too (a missing one is NaN)
    // The columns by position (--columns date,time,open,high,low,close,volume), for a file
    // whose header says nothing known or that has none.
    std::optional<std::vector<std::string>> columns = {};
    // Which of 03/04/2024 is the month, where the user said so.
    DayOrder dayOrder = DayOrder::Unknown;
};

// Reads bars from delimited text as exports write it: title lines before the header are
// passed over (and said), the header names its columns (see ColumnNamed) or, where the first
// line is already a row, the columns are taken by position: date[, time], open, high, low,
// close. A date (and perhaps a separate time), the close, the high and the low together or
// neither (a close-only file: each bar's low and high are its close), the symbol where the file
// holds many. Other columns are ignored. Separated by tabs, semicolons (with decimal commas),
// commas or runs of blanks, found from the file; CRLF or LF; a line wrapped whole in quotes
// reads as its content; a line without a separator among the rows (a closing "source" line)
// is passed over and said.
//
// A symbol's rows come together, oldest first or newest first (told by its first two dates)
// and stay in that order. A row that breaks these rules, has a price that is missing or not a
// number, a high below its low, or more non-empty fields than the header, is bad. A row whose
// price fields are all empty is a day without trading: passed over and counted.
class HistoryReader {
public:
    // Rows that wait for the file to show whether 03/04/2024 is March or April: past so many,
    // the file is taken never to show it.
    static constexpr size_t kMostWaitingRows = 100000;

    // Reads the header. Throws Error when the input has none or it lacks a needed column,
    // Error of the kind Encoding when the header is not UTF-8.
    HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options = {});
    // Reads a part of a file whose header another reader has read: `length` bytes from where
    // `in` stands, the start of line `firstLine`.
    HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options,
                  const HistoryLayout& layout, uintmax_t length, long firstLine);

    bool HasSymbols() const { return layout_.symbol.has_value(); }
    const HistoryLayout& Layout() const { return layout_; }
    // How many bytes lie before the next line, from where reading started (before a first
    // row read with the header, which is still to be handed out).
    uintmax_t Offset() const { return pendingRow_ ? pendingOffset_ : lines_.Offset(); }
    // The number of the line last read (before a first row still to be handed out).
    long Line() const { return lines_.Number() - (pendingRow_ ? 1 : 0); }

    // The next bar: false at the end. A bad row throws BadRow; the next call goes on after
    // it. Throws Error when the input ends with dates whose day order it never showed
    // (03/04/2024 and the like) and no --date-format settles it.
    bool Next(PriceBar& bar);

    // The order of the rows of the last bar's symbol; Unknown after its first bar.
    TimeOrder Order() const { return order_; }
    // True once a date was read whose reading depends on the day order (03/04/2024).
    bool SawDayOrderDates() const { return sawDayOrderDates_; }
    // Rows passed over as days without trading.
    long DaysWithoutTrading() const { return daysWithoutTrading_; }
    // What the reader passed over or decided since it was last asked (title and closing lines,
    // a file without a header), for the user to be told.
    std::vector<ReaderNote> TakeNotes() { return std::exchange(notes_, {}); }
    bool HasNotes() const { return !notes_.empty(); }
    const std::string& Name() const { return lines_.Name(); }

private:
    // A row whose date waits for the file to show its day order.
    struct Waiting {
        PriceBar bar;
        std::string dateField;
        std::string timeField;
    };
    enum class RowKind { Bar, Waits, Skipped };
    RowKind ReadRow(PriceBar& bar);
    void Place(PriceBar& bar);
    // A price field of the row being read; throws BadRow for one missing or not a number.
    double ReadPrice(std::string_view field, const char* what) const;
    double ReadPriceText(std::string_view text) const;
    // Finds the header, or the first row, after any title lines.
    void FindLayout(const HistoryOptions& options);
    // The fields of a line, a line wrapped whole in quotes split as its content.
    const std::vector<std::string_view>& Fields(std::string_view line);
    [[noreturn]] void ThrowDayOrderUnknown() const;

    LineReader lines_;
    FieldSplitter splitter_;
    DateReader dates_;
    bool readOpen_ = false;
    HistoryLayout layout_;
    std::deque<Waiting> waiting_;
    std::string lastSymbol_;
    Moment lastMoment_ = 0;
    TimeOrder order_ = TimeOrder::Unknown;
    bool anyBar_ = false;
    long daysWithoutTrading_ = 0;
    bool sawDayOrderDates_ = false;
    // The symbols whose rows have ended, by a hash of their names: a market of millions of
    // symbols, or of very long names, is not kept twice.
    std::unordered_set<size_t> finishedSymbols_;
    std::vector<ReaderNote> notes_;
    bool pendingRow_ = false;  // the header's search read the first row: it comes first
    uintmax_t pendingOffset_ = 0;
    bool rowSeparatorKnown_ = false;  // checked on the first row: a tab header over comma rows
    std::string unwrapped_;
};

}  // namespace kestova
