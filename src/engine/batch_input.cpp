// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch_input.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error.h"
#include "number_reading.h"
#include "text_check.h"

namespace kestova {
namespace {

// Turns the lines of a batch into rows of a symbol, two prices and an optional offset. Next drives
// the work: it takes a line from lines_, converts it in place when an encoding was given, splits
// it into fields_ and parses those. A line that cannot be used is thrown as BadBatchRow with its
// number, and a later call carries on with the line after it. The line buffer, converted_ and
// fields_ are reused from line to line.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// The names must be given in lower case, since only the field is folded. Folding touches ASCII
// letters alone, so the bytes of the Chinese names are compared as they are.
bool NameIs(std::string_view field, std::initializer_list<std::string_view> names) {
    const std::string_view f = Trimmed(field);
    for (const std::string_view name : names) {
        if (f.size() == name.size() &&
            std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
            })) {
            return true;
        }
    }
    return false;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

}  // namespace

// Gives at least one field, even for an empty line, and a separator at the end adds an empty last
// one: "a," gives "a" and "". A quote is special only as a field's first character; an unclosed
// one takes the rest of the line, separators included.
void SplitCsvLine(std::string_view line, std::vector<std::string>& fields, char separator) {
    fields.clear();
    size_t p = 0;
    for (;;) {
        std::string& field = fields.emplace_back();
        if (p < line.size() && line[p] == '"') {
            ++p;
            while (p < line.size()) {
                if (line[p] == '"') {
                    if (p + 1 < line.size() && line[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += line[p++];
            }
            // Anything between the closing quote and the next separator is dropped: "a"x,2 gives a
            // and 2.
            const size_t comma = line.find(separator, p);
            p = comma == std::string_view::npos ? line.size() : comma;
        } else {
            const size_t comma = line.find(separator, p);
            const size_t end = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(p, end - p));
            p = end;
        }
        if (p >= line.size()) {
            return;
        }
        ++p;  // the comma
    }
}

bool IsBatchHeader(const std::vector<std::string>& fields) {
    return (fields.size() == 3 || fields.size() == 4) &&
           NameIs(fields[0], {"symbol", "code", "代码"}) && NameIs(fields[1], {"low", "最低"}) &&
           NameIs(fields[2], {"high", "最高"}) &&
           (fields.size() == 3 || NameIs(fields[3], {"offset"}));
}

BatchRow ParseBatchFields(const std::vector<std::string>& fields) {
    if (fields.size() < 3 || fields.size() > 4) {
        throw Error("expected symbol,low,high[,offset] but found " + std::to_string(fields.size()) +
                    " field" + (fields.size() == 1 ? "" : "s"));
    }
    // Checked before the numbers are read, so that a wrong encoding is reported as such and not as
    // a bad number.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!IsUtf8(fields[i])) {
            throw Error("field " + std::to_string(i + 1) +
                        " is not UTF-8 text; give the file's encoding with --encoding, "
                        "GB18030 for example");
        }
    }
    BatchRow row;
    row.symbol = fields[0];
    row.low = StrToFloat(fields[1]);
    row.high = StrToFloat(fields[2]);
    // An empty fourth field counts as no offset, so "A,1,2," and "A,1,2" give the same row.
    if (fields.size() == 4 && !fields[3].empty()) {
        row.offset = StrToFloat(fields[3]);
    }
    return row;
}

BatchInput::BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding)
    : lines_(in, std::move(name)) {
    if (encoding) {
        const iconv_t cd = ::iconv_open("UTF-8", encoding->c_str());
        // iconv_open reports failure as -1 rather than null. converter_ is set only after this
        // check, so null there means that no conversion is wanted.
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            throw Error("unknown encoding '" + *encoding + "'");
        }
        converter_ = cd;
        encoding_ = *encoding;
    }
}

BatchInput::~BatchInput() {
    if (converter_) {
        ::iconv_close(static_cast<iconv_t>(converter_));
    }
}

void BatchInput::ConvertLine() {
    // Puts the converter back in its initial state, so that a line that failed halfway cannot
    // affect this one.
    const auto cd = static_cast<iconv_t>(converter_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string& line = lines_.Buffer();
    // Room for four output bytes per input byte and a little over: a line of 10 bytes gets 56. The
    // unused tail is cut off after the conversion.
    converted_.resize(line.size() * 4 + 16);
    char* inBuf = line.data();
    size_t inLeft = line.size();
    char* outBuf = converted_.data();
    size_t outLeft = converted_.size();
    if (::iconv(cd, &inBuf, &inLeft, &outBuf, &outLeft) == static_cast<size_t>(-1)) {
        throw BadBatchRow{lines_.Number(), "the line is not valid " + encoding_ + " text"};
    }
    converted_.resize(converted_.size() - outLeft);
    // The reader's buffer now holds the UTF-8 text, so Text() must be called after this; the old
    // buffer is kept for the next line.
    line.swap(converted_);
}

bool BatchInput::Next(BatchRow& row) {
    for (;;) {
        if (!lines_.Next()) {
            return false;
        }
        if (lines_.Overlong()) {
            throw BadBatchRow{lines_.Number(), "the line is longer than 1 MiB"};
        }
        if (converter_) {
            ConvertLine();
        }
        std::string_view text = lines_.Text();
        // Comes after the conversion, so the mark is looked for in UTF-8 whatever the encoding
        // was. A first line holding nothing but the mark then counts as blank.
        if (lines_.Number() == 1 && text.substr(0, kBom.size()) == kBom) {
            text.remove_prefix(kBom.size());
        }
        if (text.empty()) {
            continue;
        }
        SplitCsvLine(text, fields_);
        // Blank lines do not use up the chance of a header, but a first line of data does: column
        // names further down are parsed as a row.
        const bool first = !seenLine_;
        seenLine_ = true;
        if (first && IsBatchHeader(fields_)) {
            continue;
        }
        try {
            // Parsing throws before the assignment, so a bad line leaves the caller's row as it
            // was.
            row = ParseBatchFields(fields_);
        } catch (const Error& e) {
            throw BadBatchRow{lines_.Number(), e.Message()};
        }
        return true;
    }
}

}  // namespace kestova
