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

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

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

void SplitCsvLine(std::string_view line, std::vector<std::string>& fields) {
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
            const size_t comma = line.find(',', p);
            p = comma == std::string_view::npos ? line.size() : comma;
        } else {
            const size_t comma = line.find(',', p);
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
    if (fields.size() == 4 && !fields[3].empty()) {
        row.offset = StrToFloat(fields[3]);
    }
    return row;
}

BatchInput::BatchInput(std::FILE* in, std::string name, std::optional<std::string> encoding)
    : in_(in), name_(std::move(name)), block_(1 << 16) {
    if (encoding) {
        const iconv_t cd = ::iconv_open("UTF-8", encoding->c_str());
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

bool BatchInput::ReadLine() {
    line_.clear();
    overlong_ = false;
    bool any = false;
    for (;;) {
        if (pos_ == end_) {
            end_ = std::fread(block_.data(), 1, block_.size(), in_);
            pos_ = 0;
            if (end_ == 0) {
                if (std::ferror(in_)) {
                    throw Error("Cannot read " + name_ + ": " + std::strerror(errno));
                }
                break;
            }
        }
        any = true;
        const char* start = block_.data() + pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        const size_t length = newline ? static_cast<size_t>(newline - start) : end_ - pos_;
        // Only up to the cap is kept, so a line of any length costs no more memory than that.
        const size_t room = kMaxBatchLine - std::min(kMaxBatchLine, line_.size());
        line_.append(start, std::min(length, room));
        overlong_ = overlong_ || length > room;
        pos_ += length;
        if (newline) {
            ++pos_;
            break;
        }
    }
    if (!any) {
        return false;
    }
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    }
    return true;
}

void BatchInput::ConvertLine() {
    const auto cd = static_cast<iconv_t>(converter_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    converted_.resize(line_.size() * 4 + 16);
    char* inBuf = line_.data();
    size_t inLeft = line_.size();
    char* outBuf = converted_.data();
    size_t outLeft = converted_.size();
    if (::iconv(cd, &inBuf, &inLeft, &outBuf, &outLeft) == static_cast<size_t>(-1)) {
        throw BadBatchRow{lineNumber_, "the line is not valid " + encoding_ + " text"};
    }
    converted_.resize(converted_.size() - outLeft);
    line_.swap(converted_);
}

bool BatchInput::Next(BatchRow& row) {
    for (;;) {
        if (!ReadLine()) {
            return false;
        }
        ++lineNumber_;
        if (overlong_) {
            throw BadBatchRow{lineNumber_, "the line is longer than 1 MiB"};
        }
        if (converter_) {
            ConvertLine();
        }
        std::string_view text = line_;
        if (lineNumber_ == 1 && text.substr(0, kBom.size()) == kBom) {
            text.remove_prefix(kBom.size());
        }
        if (text.empty()) {
            continue;
        }
        SplitCsvLine(text, fields_);
        const bool first = !seenLine_;
        seenLine_ = true;
        if (first && IsBatchHeader(fields_)) {
            continue;
        }
        try {
            row = ParseBatchFields(fields_);
        } catch (const Error& e) {
            throw BadBatchRow{lineNumber_, e.Message()};
        }
        return true;
    }
}

}  // namespace kestova
