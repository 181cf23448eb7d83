// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/keyed_hash.h"
#include "history/history_layout.h"
#include "history/price_bar.h"
#include "history/text_evidence.h"
#include "reading/date_reading.h"
#include "reading/delimited_text.h"
#include "reading/line_reader.h"

// Price histories as traders export them: bars read from delimited text, streamed. The reader
// understands a file from what is in it (its header's names in many languages, its number
// and date styles, its encoding) and checks its reading against the prices themselves; where
// it is not sure, it refuses with the reason rather than read wrong.
namespace kestova {

struct HistoryOptions {
    // Any name iconv knows; without it the file's own evidence decides: UTF-8 (or UTF-16 with
    // its byte-order mark), or GB18030 where the text is not UTF-8, as Chinese trading
    // software writes it.
    std::optional<std::string> encoding;
    std::optional<std::string> dateFormat;  // strptime-style; the known formats without it
    bool readOpen = false;                  // read the open too (a missing one is NaN)
    // The columns by position (--columns date,time,open,high,low,close,volume; "-" passes one
    // over): names for the first columns, the rest ignored.
    std::optional<std::vector<std::string>> columns = {};
    // Which of 03/04/2024 is the month, where the user said so.
    DayOrder dayOrder = DayOrder::Unknown;
    // The layouts the files of one market share, found once for all of them; none: each file's
    // own is found.
    LayoutMemo* layouts = nullptr;
    // A reading the window may stop (another file dropped, the window closed): the reader
    // throws Error (ErrorKind::Cancelled) within a block of being asked.
    std::stop_token stop = {};
    bool readVolume = false;  // read the bars' volume too, where the header names it (else NaN)
};

// The encodings, of those exports are written in, in which the lines of a file's start (its bytes
// as read) all convert and read as a price file: the --encoding a refusal may offer. At most two:
// where two read it, the file does not say which it is in.
std::vector<std::string> EncodingsThatRead(const std::vector<std::string>& head,
                                           const std::string& name, long firstLine,
                                           const HistoryOptions& options);

// Reads bars from delimited text as exports write it (see FindHistoryLayout for the header):
// a date (and perhaps a separate time), the close, the high and the low together or neither
// (a close-only file: each bar's low and high are its close), the symbol where the file holds
// many. Other columns are ignored. Separated by tabs, semicolons, commas, bars or runs of
// blanks, found from the file; a line wrapped whole in quotes reads as its content; a line
// without a separator among the rows (a closing "source" line) is passed over and said.
//
// A symbol's rows come together, oldest first or newest first (told by its first two dates)
// and stay in that order. A row that breaks these rules, has a price that is not a number, a
// high below its low, or more non-empty fields than the header, is bad. A row with a price
// missing (empty, ".", "-", "NaN"...) or zeros where the day did not trade is a day without
// trading: passed over and counted; so is a row of prices at or below 0 (the early years of a
// history adjusted backwards).
class HistoryReader {
public:
    // Rows that wait for the file to show whether 03/04/2024 is March or April: past so many,
    // the file is taken never to show it.
    static constexpr size_t kMostWaitingRows = 100000;
    // The lines read ahead to understand the file: notes before the header, the header, and
    // the rows its styles and the fit of its prices are judged on.
    static constexpr size_t kHeadLines = 600;
    static constexpr size_t kHeadBytes = 1 << 20;
    // The rows read ahead a date format offered for a bad date must read too.
    static constexpr size_t kDatesTried = 64;
    // The lines read ahead of a market's file whose layout another file of the market showed:
    // its notes, its header and rows enough to see that they read so. A title, a header and a
    // score of rows first (most exports); as many notes as an export writes if those do not
    // show the header.
    static constexpr size_t kMemoFirstLines = 24;
    static constexpr size_t kMemoHeadLines = 128;

    // Reads the file's start and finds its layout. Throws Error when the input has no header
    // it understands, is not text, or its prices do not fit together as named.
    HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options = {});
    // Reads a part of a file whose layout another reader found, in the encoding `encoding`
    // that reader knew. Its lines are numbered from the part's first: FileLine gives their
    // numbers in the file.
    HistoryReader(FileRange range, std::string name, const HistoryOptions& options,
                  const HistoryLayout& layout, TextEncoding encoding,
                  const std::string& encodingName = {});

    bool HasSymbols() const { return layout_.symbol.has_value() || !fileSymbol_.empty(); }
    // A file of one instrument read as one of a market's files: every bar is of `symbol`
    // (named `name`, where it has one). A file with a column of symbols keeps its own.
    void SetFileSymbol(std::string symbol, std::string name) {
        fileSymbol_ = std::move(symbol);
        fileName_ = std::move(name);
    }
    const HistoryLayout& Layout() const { return layout_; }
    // How many bytes lie before the next line not yet handed out, from where reading started.
    uintmax_t Offset() const { return head_.empty() ? lines_.Offset() : head_.front().offset; }
    // The number of the line handed out last.
    long Line() const { return head_.empty() ? lines_.Number() : head_.front().number - 1; }
    // The number in the file of a line this reader numbered (a bar's, a bad row's).
    long FileLine(long line) const { return lines_.FileLine(line); }

    // The next bar: false at the end. A bad row throws BadRow; the next call goes on after
    // it. Throws Error when the input ends with dates whose day order it never showed
    // (03/04/2024 and the like) and no date format settles it.
    bool Next(PriceBar& bar);

    // The order of the rows of the last bar's symbol; Unknown after its first bar.
    TimeOrder Order() const { return order_; }
    // Whether the last bar is its symbol's first: the first bar, or one whose symbol is not
    // the bar's before it.
    bool StartsSymbol() const { return order_ == TimeOrder::Unknown; }
    // The order in which dates such as 03/04/2024 are read: Unknown while the file has not
    // shown it (and nobody said it).
    DayOrder DayOrderOfDates() const { return dates_.Order(); }
    // True once a date was read whose reading depends on the day order (03/04/2024).
    bool SawDayOrderDates() const { return sawDayOrderDates_; }
    // Rows passed over as days without trading, and as prices at or below 0.
    long DaysWithoutTrading() const { return daysWithoutTrading_; }
    // Bars whose close or open lay outside their low and high: read with the range widened.
    long RowsWidened() const { return rowsWidened_; }
    long RowsAtOrBelowZero() const { return rowsAtOrBelowZero_; }
    // What the reader passed over or decided since it was last asked (title and closing lines,
    // a file without a header, its encoding), for the user to be told.
    std::vector<ReaderNote> TakeNotes() { return std::exchange(notes_, {}); }
    bool HasNotes() const { return !notes_.empty(); }
    const std::string& Name() const { return lines_.Name(); }
    // What the reader knows of the text's encoding, and where it decided it: the line of the
    // first text that is not ASCII (0 where the file's start or the user decided it).
    TextEncoding Encoding() const { return encoding_; }
    // iconv's name of the encoding the text is read in; empty for UTF-8.
    const std::string& EncodingName() const { return lines_.Encoding(); }
    long EncodingDecidedAt() const { return encodingDecidedAt_; }

private:
    // A line read ahead: its text (decoded), where it starts and its number.
    struct HeadLine {
        std::string text;
        uintmax_t offset = 0;
        long number = 0;
        bool notInEncoding = false;  // a line that does not convert from the file's encoding
    };
    // A row whose date waits for the file to show its day order.
    struct Waiting {
        PriceBar bar;
        std::string dateField;
        std::string timeField;
        bool dotted = false;
    };
    // NotPlain: a row the short way leaves to the long one.
    enum class RowKind { Bar, Waits, Skipped, NotPlain };

    // The lines read ahead while the layout is found, and lent to its search.
    struct Head {
        std::vector<HeadLine> lines;
        size_t bytes = 0;
        bool ended = false;  // the file ended, or a line over the cap, within the head
        std::vector<std::string> texts;
    };
    // The file's start read, its encoding decided and its layout found, in these steps.
    void ReadHead(const HistoryOptions& options);
    // Reads lines into the head until it holds `most`.
    void ReadHeadLines(Head& head, size_t most);
    // The next line of the file's start; false at its end. A line that does not convert from
    // the encoding given throws Error.
    bool NextHeadLine();
    // Whether one of the first fields of `line` is a date: a row's start.
    bool StartsWithDate(std::string_view line) const;
    // The head's last line, which leaves a quoted field open, joined with the lines after it
    // up to the field's end.
    void JoinQuotedHeadLine(Head& head);
    void RefuseWhatIsNoText(const Head& head) const;
    void DecideHeadEncoding(Head& head);
    static void LendHead(Head& head);
    static void GiveHeadBack(Head& head);
    // Reads on up to `most` lines, where the file has more; false where it has none.
    bool ReadHeadOn(Head& head, size_t most);
    FoundLayout FindLayout(Head& head, const HistoryOptions& options);
    void CheckHeadEncoding(const Head& head, const FoundLayout& found,
                           const HistoryOptions& options) const;
    // Sets the day order the rows read ahead show, where they show one alone.
    void TakeDayOrderOfHead();
    // The next line to read as a row: from the head, then from the input. False at the end.
    bool NextLine();
    // Checks (and where undecided, decides) the encoding of the line just read, which holds a
    // byte outside ASCII. True where it converted the line.
    bool CheckEncoding();
    RowKind ReadRow(PriceBar& bar);
    // A bad date's row: the date not read, with a --date-format that reads it and the rows read
    // ahead, where one does.
    [[noreturn]] void ThrowNotADate(const PriceBar& bar, std::string_view dateField,
                                    std::string_view timeField) const;
    // A field quoted across lines (a note with a line break, as CSV allows): the row's lines
    // joined into one, up to the cap of a line.
    void JoinQuotedLines();
    // The steps of a row read the long way, after its fields are split: more fields than the
    // layout's (thrown, saying where a number with a thousands separator was split), the
    // prices (Skipped for a day without trading; BadRow for prices that do not fit), the
    // symbol.
    [[noreturn]] void ThrowTooManyFields(const std::vector<std::string_view>& fields,
                                         long line) const;
    // Cells right of the header's columns: passed over (and said once) where the row's own
    // columns read whole, else thrown as too many fields.
    void PassOverSideCells(const std::vector<std::string_view>& fields, long line);
    // Whether two fields look like one number with an unquoted thousands separator ("1", "500").
    static bool SplitThousands(const std::vector<std::string_view>& fields);
    RowKind ReadPrices(const std::vector<std::string_view>& fields, long line, PriceBar& bar);
    void TakeSymbolOfRow(const std::vector<std::string_view>& fields, PriceBar& bar) const;
    // The common row the short way; NotPlain where the row needs the long way.
    RowKind ReadPlainRow(PriceBar& bar);
    // The date and time fields of a row whose prices and symbol are read.
    RowKind ReadDate(PriceBar& bar, long line, std::string_view dateField,
                     std::string_view timeField);
    void Place(PriceBar& bar);
    // A price field of the row being read: false for a price that is missing. Throws BadRow
    // for one that is not a number.
    bool ReadPrice(std::string_view field, size_t column, const char* role, double& price) const;
    const std::vector<std::string_view>& Fields(std::string_view line);
    [[noreturn]] void ThrowDayOrderUnknown() const;
    // Hands out the waiting rows in the day order the file showed, or the one dotted dates
    // take where it showed none.
    bool SettleWaiting(bool atEnd);

    // A JSON history, read as the comma-separated text it converts to.
    std::string jsonText_;
    FileHandle jsonFile_;
    LineReader lines_;
    FieldSplitter splitter_;
    bool plainRows_ = false;  // the layout's rows may be read the short way
    DateReader dates_;
    bool readOpen_ = false;
    bool readVolume_ = false;
    HistoryLayout layout_;
    TextEncoding encoding_ = TextEncoding::Undecided;
    long encodingDecidedAt_ = 0;
    std::deque<HeadLine> head_;
    // The first rows read ahead, a line each, as written: the dates a date format offered for a
    // date the reader does not know must read.
    std::string headRows_;
    long lastHeadRow_ = 0;   // the number of the last of them
    std::string_view text_;  // the line being read
    long line_ = 0;          // its number
    bool overlong_ = false;
    std::string converted_;  // a line taken up in GB18030 after the file's ASCII start
    std::deque<Waiting> waiting_;
    bool waitingAllDotted_ = true;
    std::string lastSymbol_;
    Moment lastMoment_ = 0;
    TimeOrder order_ = TimeOrder::Unknown;
    bool anyBar_ = false;
    long daysWithoutTrading_ = 0;
    long rowsWidened_ = 0;
    long rowsWithSideCells_ = 0;
    long rowsAtOrBelowZero_ = 0;
    bool sawDayOrderDates_ = false;
    // The symbols whose rows have ended, by a keyed hash of their names: a market of millions
    // of symbols, or of very long names, is not kept twice.
    NameHashSet finishedSymbols_;
    // A bar of a file without a column of symbols: SetFileSymbol's symbol and name.
    void TakeFileSymbol(PriceBar& bar) const;
    std::string fileSymbol_;  // SetFileSymbol's
    std::string fileName_;
    std::vector<ReaderNote> notes_;
    std::string unwrapped_;
    std::string joined_;  // a row of several lines
};

}  // namespace kestova
