// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/batch_input.h"

#include "error.h"
#include "numbers/number_reading.h"
#include "text/text_check.h"

namespace kestova {

bool IsBatchHeader(const std::vector<std::string_view>& fields) {
    return (fields.size() == 3 || fields.size() == 4) && ColumnNamed(fields[0]) == Column::Symbol &&
           ColumnNamed(fields[1]) == Column::Low && ColumnNamed(fields[2]) == Column::High &&
           (fields.size() == 3 || ColumnNamed(fields[3]) == Column::Offset);
}

BatchRow ParseBatchFields(const std::vector<std::string_view>& fields) {
    if (fields.size() < 3 || fields.size() > 4) {
        throw Error("expected symbol,low,high[,offset] but found " + std::to_string(fields.size()) +
                    " field" + (fields.size() == 1 ? "" : "s"));
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!IsUtf8(fields[i])) {
            throw Error("field " + std::to_string(i + 1) +
                        " is not UTF-8 text; give the file's encoding with --encoding, "
                        "GB18030 for example");
        }
    }
    BatchRow row;
    row.symbol = fields[0];
    row.low = ReadNumber(fields[1]);
    row.high = ReadNumber(fields[2]);
    if (fields.size() == 4 && !fields[3].empty()) {
        row.offset = ReadNumber(fields[3]);
    }
    return row;
}

BatchInput::BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding)
    : lines_(in, std::move(name), std::move(encoding)) {}

BatchInput::BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding,
                       uintmax_t length, long firstLine)
    : lines_(in, std::move(name), std::move(encoding), length, firstLine), seenLine_(true) {}

bool BatchInput::Next(BatchRow& row) {
    for (;;) {
        if (!lines_.Next()) {
            return false;
        }
        if (lines_.Overlong()) {
            throw BadRow{lines_.Number(), "the line is longer than 1 MiB"};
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
        } catch (const Error& e) {
            throw BadRow{lines_.Number(), e.Message()};
        }
        return true;
    }
}

}  // namespace kestova
