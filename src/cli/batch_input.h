// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/column_names.h"
#include "reading/delimited_text.h"
#include "reading/line_reader.h"

// The rows of a batch: CSV lines symbol,low,high[,offset] from a file or a pipe, streamed.
namespace kestova {

struct BatchRow {
    std::string symbol;
    double low = 0;
    double high = 0;
    std::optional<double> offset;  // empty: the default offset
};

// True when the fields name the batch columns in their order: the symbol, the low, the high
// and an optional offset, by the names every input knows (see ColumnNamed).
bool IsBatchHeader(const std::vector<std::string_view>& fields);

// The row the fields of one line give; throws BadRow (of line 0) when they give none.
BatchRow ParseBatchFields(const std::vector<std::string_view>& fields);

// Reads the rows of `in`, which the caller keeps open. A first line that names the columns is
// skipped; blank lines are skipped. Without an encoding, a field that is not UTF-8 makes its
// row bad.
class BatchInput {
public:
    // `name` is how messages call the input. Throws Error for an encoding iconv does not know.
    BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding = {});
    // A part of a file past its first line. No header is looked for. Its lines are numbered
    // from the part's first: FileLine gives their numbers in the file.
    BatchInput(FileRange range, std::string name, std::optional<std::string> encoding);

    // The next row: true with `row` filled, false at the end of the input. A bad row throws
    // BadRow (the next call goes on after it). A failed read throws
    // Error("Cannot read <name>: <reason>").
    bool Next(BatchRow& row);
    // The number of the line last read.
    long Line() const { return lines_.Number(); }
    // The number in the file of a line this reader numbered.
    long FileLine(long line) const { return lines_.FileLine(line); }
    const std::string& Name() const { return lines_.Name(); }

private:
    LineReader lines_;
    FieldSplitter splitter_;
    bool seenLine_ = false;  // a first non-blank line has been read
};

}  // namespace kestova
