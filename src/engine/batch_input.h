// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"

// The rows of a batch: CSV lines symbol,low,high[,offset] from a file or a pipe, streamed.
namespace kestova {

struct BatchRow {
    std::string symbol;
    double low = 0;
    double high = 0;
    std::optional<double> offset;  // empty: the default offset
};

// A row that cannot be used: its line number and why.
struct BadBatchRow {
    long line = 0;
    std::string message;
};

// Splits one CSV line into `fields` at each `separator`; a field may be double-quoted, ""
// standing for one quote.
void SplitCsvLine(std::string_view line, std::vector<std::string>& fields, char separator = ',');

// True when the fields name the batch columns: symbol (or code, 代码), low, high and an
// optional offset, in any case, blanks around them ignored.
bool IsBatchHeader(const std::vector<std::string>& fields);

// The row the fields of one line give; throws Error with the reason when they give none.
BatchRow ParseBatchFields(const std::vector<std::string>& fields);

// Reads the rows of `in`, which the caller keeps open. A UTF-8 byte-order mark is skipped; a
// first line that names the columns is skipped; blank lines are skipped. With `encoding`
// (any name iconv knows), each line is converted to UTF-8 first; without it, a field that is
// not UTF-8 makes its row bad.
class BatchInput {
public:
    // `name` is how messages call the input. Throws Error for an encoding iconv does not know.
    BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding = {});
    ~BatchInput();
    BatchInput(const BatchInput&) = delete;
    BatchInput& operator=(const BatchInput&) = delete;

    // The next row: true with `row` filled, false at the end of the input. A bad row throws
    // BadBatchRow (the next call goes on after it). A failed read throws
    // Error("Cannot read <name>: <reason>").
    bool Next(BatchRow& row);
    // The number of the line last read.
    long Line() const { return lines_.Number(); }

private:
    void ConvertLine();

    LineReader lines_;
    void* converter_ = nullptr;  // iconv_t
    std::string encoding_;
    std::string converted_;
    std::vector<std::string> fields_;
    bool seenLine_ = false;  // a first non-blank line has been read
};

}  // namespace kestova
