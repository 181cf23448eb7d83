// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/delimited_text.h"

#include <algorithm>

namespace kestova {
namespace {

// The ratio list's blanks: the space and every control character but NUL.
bool IsListBlank(char c) {
    // Bytes from 0x80 up become 128 to 255 here, so no byte of a multi-byte UTF-8 character passes
    // for a blank.
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

}  // namespace

std::string_view WithoutBom(std::string_view text) {
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.remove_prefix(kUtf8Bom.size());
    }
    return text;
}

const std::vector<std::string_view>& FieldSplitter::Split(std::string_view line) {
    fields_.clear();
    unquoted_.clear();
    // Unquoting never lengthens a field: with this room the views into it never move.
    unquoted_.reserve(line.size());
    const bool list = blanks_ == Blanks::Separate;
    auto separates = [&](char c) { return c == separator_ || (list && IsListBlank(c)); };
    unsigned char bytes = 0;
    quoted_ = false;
    size_t p = 0;
    const size_t n = line.size();
    if (list) {
        while (p < n && IsListBlank(line[p])) {
            ++p;
        }
        if (p == n) {
            nonAscii_ = false;
            return fields_;
        }
    } else if (blanks_ == Blanks::Runs) {
        while (p < n && line[p] == separator_) {
            ++p;  // padding before the first field
        }
    }
    for (;;) {
        if (p < n && line[p] == '"') {
            quoted_ = true;
            const size_t start = unquoted_.size();
            ++p;
            while (p < n) {
                if (line[p] == '"') {
                    if (p + 1 < n && line[p + 1] == '"') {
                        unquoted_ += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                bytes |= static_cast<unsigned char>(line[p]);
                unquoted_ += line[p++];
            }
            if (!list) {
                for (; p < n && line[p] != separator_; ++p) {
                    bytes |= static_cast<unsigned char>(line[p]);
                    unquoted_ += line[p];
                }
            }
            fields_.emplace_back(unquoted_.data() + start, unquoted_.size() - start);
        } else {
            // One pass over the bytes: fields are short, and a search call per field costs
            // more than the field.
            const size_t start = p;
            while (p < n && !separates(line[p])) {
                bytes |= static_cast<unsigned char>(line[p]);
                ++p;
            }
            fields_.push_back(line.substr(start, p - start));
        }
        if (list) {
            while (p < n && IsListBlank(line[p])) {
                ++p;
            }
            if (p < n && line[p] == separator_) {
                if (p + 1 == n) {
                    fields_.emplace_back();
                }
                ++p;
                while (p < n && IsListBlank(line[p])) {
                    ++p;
                }
            }
            if (p >= n) {
                break;
            }
        } else {
            if (p >= n) {
                break;
            }
            ++p;  // the separator
            if (blanks_ == Blanks::Runs) {
                while (p < n && line[p] == separator_) {
                    ++p;  // the rest of a run of separators
                }
                if (p == n) {
                    break;  // padding after the last field
                }
            }
        }
    }
    nonAscii_ = bytes >= 0x80;
    return fields_;
}

// A field without special characters comes back as it is; otherwise it is wrapped in quotes and
// each inner quote doubled, so a"b becomes "a""b".
std::string CsvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace kestova
