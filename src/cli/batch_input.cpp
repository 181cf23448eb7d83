// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch_input.h"

#include "base/error.h"
#include "base/text_check.h"
#include "numbers/number_reading.h"

namespace kestova {

bool IsBatchHeader(const std::vector<std::string_view>& fields) {
    return (fields.size() == 3 || fields.size() == 4) && ColumnNamed(fields[0]) == Column::Symbol &&
           ColumnNamed(fields[1]) == Column::Low && ColumnNamed(fields[2]) == Column::High &&
           (fields.size() == 3 || ColumnNamed(fields[3]) == Column::Offset);
}

BatchRow ParseBatchFields(const std::vector<std::string_view>& fields) {
    if (fields.size() < 3 || fields.size() > 4) {
        throw BadRow(0, fields.size() < 3 ? RowProblem::TooFewFields : RowProblem::TooManyFields,
                     "expected symbol,low,high[,offset] but found " +
                         std::to_string(fields.size()) + " field" +
                         (fields.size() == 1 ? "" : "s"));
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!IsUtf8(fields[i])) {
            throw BadRow(0, RowProblem::NotInEncoding,
                         "field " + std::to_string(i + 1) + " is not UTF-8 text",
                         {.detail = "UTF-8"});
        }
    }
    BatchRow row;
    row.symbol = fields[0];
    const char* const names[] = {"symbol", "low", "high", "offset"};
    auto number = [&](size_t i) {
        try {
            return ReadNumber(fields[i]);
        } catch (const Error& e) {
            // The message quotes the field: a long one only by its start.
            std::string message = e.Message();
            if (const size_t at = message.find(fields[i]);
                fields[i].size() > kQuotedTextBytes && at != std::string::npos) {
                message.replace(at, fields[i].size(), Excerpt(fields[i]));
            }
            throw BadRow(0, RowProblem::NotANumber, message,
                         {.column = names[i], .found = Excerpt(fields[i])});
        }
    };
    row.low = number(1);
    row.high = number(2);
    if (fields.size() == 4 && !fields[3].empty()) {
        row.offset = number(3);
    }
    return row;
}

BatchInput::BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding)
    : lines_(in, std::move(name), std::move(encoding)) {}

BatchInput::BatchInput(FileRange range, std::string name, std::optional<std::string> encoding)
    : lines_(std::move(range), std::move(name), std::move(encoding)), seenLine_(true) {}

bool BatchInput::Next(BatchRow& row) {
    for (;;) {
        if (!lines_.Next()) {
            return false;
        }
        if (lines_.Overlong()) {
            throw BadRow(lines_.Number(), RowProblem::Overlong, "the line is longer than 1 MiB");
        }
        const std::string_view text = lines_.Text();
        if (text.empty()) {
            continue;
        }
        const auto& fields = splitter_.Split(text);
        const bool first = !seenLine_;
        seenLine_ = true;
        if (first && IsBatchHeader(fields)) {
            continue;
        }
        try {
            row = ParseBatchFields(fields);
        } catch (const BadRow& bad) {
            throw bad.At(lines_.Number(), lines_.Name());
        }
        return true;
    }
}

}  // namespace kestova
