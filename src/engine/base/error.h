// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The errors of the program: one base for every thrown error, each with a kind and the facts
// of the case, so that each front end says it in its own words (the command line in English with
// its options, the window in Chinese). The message is the engine's plain English, naming no
// option of any front end.
namespace kestova {

enum class ErrorKind {
    Other,             // the message says it all
    Usage,             // a command line the program does not take
    CannotRead,        // file, detail: the system's reason
    NotText,           // file, detail: what the file is instead (a gzip archive, a picture...)
    Encoding,          // file, line, detail: the encoding the text is not in; names: those that
                       // read the file's start right, where they were tried
    NoHeader,          // file, line, detail: the separator's name, names: the fields found,
                       // found: the fields no column is known by
    UnknownColumns,    // file, line, names: the header's names it did not understand that
                       // look like prices
    HalfRange,         // file, found: "high" or "low", the one the header names without the other
    SwappedColumns,    // file, names: the columns that look swapped, found: the share of rows
    BadRow,            // a BadRow: file, line, column, found
    NoBars,            // file
    DayOrderUnknown,   // file, found: the first date that reads either way
    LogNeedsPrices,    // log levels of a low or a high at or below 0
    Cancelled,         // the reading was stopped before its end
    SymbolInTwoFiles,  // file: a market's file holding a symbol an earlier file holds; found: it
    SeveralSeries,     // file, line, names: the series' names (some may be empty), found: their
                       // count, roles: the first series' columns where they read it right
};

// What is wrong with a row, where a front end has more to say about it than the message.
enum class RowProblem {
    Other,
    TooManyFields,  // more non-empty fields than the header names
    TooFewFields,
    RepeatedDate,   // found: the date
    NotADate,       // found: the date as written; detail: a date format that reads it and the
                    // rows read ahead, where one does
    NotANumber,     // column, found
    Missing,        // column: a price the row leaves out
    NotInEncoding,  // detail: the encoding; another encoding may read it
    Overlong,       // longer than kMaxLineLength
    HighBelowLow,
    CloseOutsideRange,  // found: the close
    OutOfOrder,         // found: the date
    NotTogether,        // found: the symbol whose rows come apart
    NotAbove0,          // column, found
};

// What an error is about, as far as it is known.
struct ErrorFacts {
    std::string file = {};                // how the input is called: a file's name
    long line = 0;                        // 0: no line
    std::string column = {};              // a column's name as the file writes it
    std::string found = {};               // what was found there
    std::string detail = {};              // the kind's own: the system's reason, an encoding
    std::vector<std::string> names = {};  // the kind's own list: fields of a line, columns
    // The columns of a row as the engine would take them, by position ("date", "close", "-"
    // for one to pass over): what the user may name instead.
    std::vector<std::string> roles = {};
    RowProblem problem = RowProblem::Other;  // a bad row's
};

// The one base of every error the program throws. Its message is the exact text the command
// line shows (the error box adds the final "." where the rule asks for one).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
    Error(ErrorKind kind, const std::string& message, ErrorFacts facts = {})
        : std::runtime_error(message), message_(message), kind_(kind), facts_(std::move(facts)) {}
    // The whole message: what() ends at a NUL byte the message may hold.
    const std::string& Message() const { return message_; }
    ErrorKind Kind() const { return kind_; }
    const ErrorFacts& Facts() const { return facts_; }

private:
    std::string message_;
    ErrorKind kind_ = ErrorKind::Other;
    ErrorFacts facts_;
};

// A row of a batch or a price history that cannot be used: its line and why. The reading goes
// on after it where the user asks to pass such rows over. A copy as Error keeps it all: its
// problem is among its facts.
class BadRow : public Error {
public:
    BadRow(long line, RowProblem problem, const std::string& message, ErrorFacts facts = {})
        : Error(ErrorKind::BadRow, message, Completed(std::move(facts), line, problem)) {}
    BadRow(long line, const std::string& message) : BadRow(line, RowProblem::Other, message) {}
    long Line() const { return Facts().line; }
    RowProblem Problem() const { return Facts().problem; }
    // The same row at `line` of `file` (kept where empty): a row read apart from its place.
    BadRow At(long line, const std::string& file = {}) const {
        ErrorFacts facts = Facts();
        if (!file.empty()) {
            facts.file = file;
        }
        return BadRow(line, facts.problem, Message(), std::move(facts));
    }

private:
    static ErrorFacts Completed(ErrorFacts facts, long line, RowProblem problem) {
        facts.line = line;
        facts.problem = problem;
        return facts;
    }
};

// A date the reader's own formats do not read, where one format reads it and every row read
// ahead: those rows' dates may have been read wrong by the reader's formats (24/02/01 as the
// first of February, where the file means the second of January). Never passed over.
inline bool ReadsDatesOtherwise(const Error& bad) {
    return bad.Kind() == ErrorKind::BadRow && bad.Facts().problem == RowProblem::NotADate &&
           !bad.Facts().detail.empty();
}

// "Cannot read <file>: <reason>": a file that could not be opened or read.
inline Error CannotRead(const std::string& file, const std::string& reason) {
    return Error(ErrorKind::CannotRead, "Cannot read " + file + ": " + reason,
                 {.file = file, .detail = reason});
}

inline constexpr const char* kOverflowMessage = "Floating point overflow";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";

// A message as the error box shows it: one "." is appended when its last character sorts
// after "." (a letter, a digit, any non-ASCII character), none after ".", ")" or a blank.
inline std::string WithFinalPeriod(std::string_view message) {
    std::string shown(message);
    size_t last = shown.size();
    while (last > 0 && (static_cast<unsigned char>(shown[last - 1]) & 0xC0) == 0x80) {
        --last;  // back to the first byte of a UTF-8 sequence
    }
    if (last > 0 && static_cast<unsigned char>(shown[last - 1]) > '.') {
        shown += '.';
    }
    return shown;
}

}  // namespace kestova
