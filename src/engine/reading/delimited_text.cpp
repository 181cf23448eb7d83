// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/delimited_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestova {
namespace {

// The ratio list's blanks: the space and every control character but NUL.
bool IsListBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

// The separators, quotes and bytes outside ASCII of 16 bytes, as bit masks (bit k for byte k).
struct ByteMasks {
    unsigned separators;
    unsigned quotes;
    unsigned high;
};

#if defined(__SSE2__)
ByteMasks MasksOf(const char* bytes, char separator) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator)))),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')))),
            static_cast<unsigned>(_mm_movemask_epi8(v))};
}
#else
ByteMasks MasksOf(const char* bytes, char separator) {
    ByteMasks masks{0, 0, 0};
    for (unsigned k = 0; k < 16; ++k) {
        masks.separators |= static_cast<unsigned>(bytes[k] == separator) << k;
        masks.quotes |= static_cast<unsigned>(bytes[k] == '"') << k;
        masks.high |= static_cast<unsigned>(static_cast<unsigned char>(bytes[k]) >> 7) << k;
    }
    return masks;
}
#endif

}  // namespace

bool FieldSplitter::SplitUnquoted(std::string_view line) {
    // Sixteen bytes at a time: the separators' places come out of one comparison, and a line
    // with a quote goes the long way.
    fields_.clear();
    const char* bytes = line.data();
    const size_t n = line.size();
    size_t start = 0;
    unsigned high = 0;
    auto take = [&](size_t at, unsigned separators) {
        while (separators != 0) {
            const size_t end = at + static_cast<size_t>(std::countr_zero(separators));
            fields_.emplace_back(bytes + start, end - start);
            start = end + 1;
            separators &= separators - 1;
        }
    };
    size_t at = 0;
    for (; at + 16 <= n; at += 16) {
        const ByteMasks masks = MasksOf(bytes + at, separator_);
        if (masks.quotes != 0) {
            return false;
        }
        high |= masks.high;
        take(at, masks.separators);
    }
    if (at < n) {
        char tail[16] = {};
        std::memcpy(tail, bytes + at, n - at);
        const unsigned inLine = (1u << (n - at)) - 1;
        const ByteMasks masks = MasksOf(tail, separator_);
        if ((masks.quotes & inLine) != 0) {
            return false;
        }
        high |= masks.high;
        take(at, masks.separators & inLine);
    }
    fields_.emplace_back(bytes + start, n - start);
    nonAscii_ = high != 0;
    quoted_ = false;
    return true;
}

std::string_view WithoutBom(std::string_view text) {
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.remove_prefix(kUtf8Bom.size());
    }
    return text;
}

const std::vector<std::string_view>& FieldSplitter::Split(std::string_view line) {
    if (blanks_ == Blanks::AreText && separator_ != '\0' && SplitUnquoted(line)) {
        return fields_;
    }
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
