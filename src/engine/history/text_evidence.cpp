// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/text_evidence.h"

#include <iconv.h>

#include <algorithm>

#include "base/text_check.h"

namespace kestova {
namespace {

// Bytes that say a file is no text at all, and what it is.
struct Magic {
    std::string_view bytes;
    NotText kind;
};
constexpr Magic kMagics[] = {
    {"\x1F\x8B", {"gzip", "a gzip archive"}},
    {"PK\x03\x04", {"zip", "a zip archive (a spreadsheet saved as .xlsx is one)"}},
    {"\xD0\xCF\x11\xE0", {"xls", "an Office document (an .xls spreadsheet)"}},
    {"%PDF", {"pdf", "a PDF document"}},
    {"\x89PNG", {"png", "a PNG picture"}},
    {"\xFF\xD8\xFF", {"jpeg", "a JPEG picture"}},
    {"7z\xBC\xAF", {"7z", "a 7-Zip archive"}},
    {"Rar!", {"rar", "a RAR archive"}},
    {"BZh", {"bzip2", "a bzip2 archive"}},
    {"\xFD\x37zXZ", {"xz", "an xz archive"}},
    {"SQLite format 3", {"sqlite", "an SQLite database"}},
    {"PAR1", {"parquet", "a Parquet file"}},
};

bool HoldsControlBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        // A line break stands only inside a row's field quoted across lines.
        return u < 0x20 && u != '\t' && u != '\f' && u != '\v' && u != '\r' && u != '\n';
    });
}

}  // namespace

std::optional<NotText> NotTextOf(const std::vector<std::string_view>& firstLines) {
    if (firstLines.empty()) {
        return std::nullopt;
    }
    for (const Magic& magic : kMagics) {
        if (firstLines.front().starts_with(magic.bytes)) {
            return magic.kind;
        }
    }
    if (std::any_of(firstLines.begin(), firstLines.end(), HoldsControlBytes)) {
        return NotText{"binary", "binary data"};
    }
    return std::nullopt;
}

EncodingChoice ChooseEncoding(const std::vector<NumberedLine>& lines) {
    size_t utf8 = 0;
    size_t gb = 0;
    long first = 0;
    for (const NumberedLine& line : lines) {
        if (IsAscii(line.text)) {
            continue;
        }
        if (IsUtf8(line.text)) {
            ++utf8;
        } else if (IsGb18030(line.text)) {
            ++gb;
        } else {
            continue;
        }
        first = first == 0 ? line.number : first;
    }
    if (gb > utf8) {
        return {TextEncoding::Gb18030, first};
    }
    if (utf8 > 0) {
        return {TextEncoding::Utf8, first};
    }
    return {};
}

std::optional<std::string> FromGb18030(std::string_view text) {
    const iconv_t cd = ::iconv_open("UTF-8", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    std::string input(text);
    std::string out(input.size() * 2 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const bool ok = ::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace kestova
