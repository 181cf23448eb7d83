// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/column_names.h"
#include "numbers/number_style.h"
#include "reading/date_reading.h"
#include "reading/delimited_text.h"

// How a price file is laid out, as its first lines show it: where its header is, which column
// holds what, how its rows are split and how its numbers are written. Found once, from the
// file's start, before any row is read.
namespace kestova {

struct HistoryLayout {
    char separator = ',';     // '\t', ';', ',', '|', or ' ' for runs of blanks
    bool runs = false;        // runs of the separator count as one: a padded export
    bool headerless = false;  // the first line is already a row: columns by position
    size_t columns = 0;       // the fields of a row
    size_t date = 0;          // the date, or the moment where no time column goes with it
    std::optional<size_t> time;
    size_t close = 0;
    std::optional<size_t> high;
    std::optional<size_t> low;
    std::optional<size_t> open;
    std::optional<size_t> symbol;
    std::optional<size_t> name;    // the security's name, where the file gives it
    std::optional<size_t> volume;  // the bars' volume, where the header names it
    NumberStyle numbers;
    std::vector<std::string> names;  // the header's names by column, as written (empty: none)
    // A file of one instrument whose title line names it ("600519 贵州茅台 日线 前复权", as
    // trading software writes it): its code and name; empty where none is found.
    std::string titleCode;
    std::string titleName;

    // The name of a column in messages: the header's, else its role ("close").
    std::string NameOf(size_t column, std::string_view role) const;
};

// What the reader passed over or decided, in plain English; a front end may add to it.
struct ReaderNote {
    enum class Kind {
        PassedOver,  // a title, preamble or closing line that is no row
        Positions,   // no header: the columns are taken by position
        Encoding,    // the file is read in an encoding it did not name
        // columns whose names look like prices the program does not know, passed over where
        // the header names every price the reading needs
        UnknownColumns,
        // the file is read in another encoding than GB18030 its text shows (a code page)
        CodePage,
        // cells right of the header's columns, passed over
        SideCells,
        // adjusted prices ("Adj Close") read where the file has no plain ones, or passed over
        AdjustedPrices,
    };
    static constexpr size_t kKinds = 7;
    Kind kind = Kind::PassedOver;
    std::string text;
};

// The splitter of a layout's rows.
FieldSplitter SplitterOf(char separator, bool runs);

// The layout of the lines `head` (the file's first lines, decoded, without line ends), the
// file called `file` in messages, and the line of `head`'s first element `firstLine`:
// - the header is the line before the rows that names the most known columns, after up to a
//   hundred lines of notes; lines that are neither header nor row are passed over and said;
// - without a header, the columns are taken by position: date[, time], open, high, low,
//   close, or date and close;
// - `columns` (the user's names by position: "-" or "skip" for a column to pass over) takes
//   the header's place.
// Throws Error when the file has no header it understands, names a price column it does not
// know, names a high without a low, or when its prices, read as the header says, do not fit
// together (columns that look swapped).
struct FoundLayout {
    HistoryLayout layout;
    size_t firstRow = 0;           // the first row's index in `head`
    std::optional<size_t> header;  // the header's index in `head`, where it has one
    std::vector<ReaderNote> notes;
    std::vector<size_t> passedOver;  // the indices in `head` of the lines that are no rows
};
FoundLayout FindHistoryLayout(const std::vector<std::string>& head, const std::string& file,
                              long firstLine,
                              const std::optional<std::vector<std::string>>& columns,
                              const std::optional<std::string>& dateFormat);

// The steps of FindHistoryLayout that decide from the rows alone, each with its own result.
using Fields = std::vector<std::string>;

// The head's first row (a line with a date among its first fields and a number after it), and
// the lines of notes before it (at most a hundred).
struct HeadRows {
    std::optional<size_t> firstRow;
    std::vector<size_t> before;
};
HeadRows FindRows(const std::vector<std::string>& head, const DateReader& dates);

// The roles of the columns of a file without a header: date[, time], open, high, low,
// close[, more passed over], or date[, time], close; and the same in words for the note.
struct PositionalRoles {
    std::vector<Column> columns;
    std::string described;
};
// `sample` holds at least one row of at least two fields.
PositionalRoles RolesByPosition(const std::vector<Fields>& sample);

// Whether a header's roles name what the reading needs, each once: the date (or a time of whole
// moments), the close, and the high and the low together or neither.
bool NamesWhatTheReadingNeeds(const std::vector<Column>& roles);

// The decimal mark of the rows' numbers: what the number cells (those that are no date, time,
// symbol or name by `roles`) say, else a comma in a file of semicolons and a point in the
// others.
char DecimalMarkOf(const std::vector<Fields>& sample, const std::vector<Column>& roles,
                   char separator);

// How the rows' prices fit together as the layout reads them (a close or an open outside
// low..high, a high below the low): `readWrong` where so many do not fit that the columns are
// read wrong, not the rows bad; `best` then holds the order of the same columns (high, low,
// close[, open]) that fits best, empty where none fits.
struct PriceColumnsFit {
    size_t rows = 0;
    size_t misfits = 0;
    bool readWrong = false;
    std::vector<size_t> asNamed;  // high, low, close[, open] as the layout names them
    std::vector<size_t> best;
};
// The layout names a high and a low.
PriceColumnsFit FitOfPriceColumns(const std::vector<Fields>& sample, const HistoryLayout& layout);

// The layouts of a market's files, found once for all the files whose header is written alike
// (a folder of one client's exports): a file whose header line is one of them, over rows that
// read as that layout's, takes its layout without the search; its title line still names it.
// Shared by the threads that read the files.
class LayoutMemo {
public:
    LayoutMemo();
    ~LayoutMemo();
    LayoutMemo(const LayoutMemo&) = delete;
    LayoutMemo& operator=(const LayoutMemo&) = delete;

    // The layout of the lines `head` (as FindHistoryLayout takes them) where a layout found
    // before fits them.
    std::optional<FoundLayout> Find(const std::vector<std::string>& head, const std::string& file,
                                    long firstLine) const;
    // Keeps a layout found by the search, where the file had a header.
    void Remember(const std::vector<std::string>& head, const FoundLayout& found);

private:
    struct Entry;
    struct State;
    std::unique_ptr<State> state_;
};

// Whether a line's fields make a row of prices: a date among its first fields, and a number
// after it.
bool LooksLikeRow(const std::vector<std::string_view>& fields, const DateReader& dates);

// The separator a line's fields are written with: a tab, a semicolon, a comma, a bar, or else
// runs of blanks (' ').
char SeparatorOf(std::string_view line);

}  // namespace kestova
