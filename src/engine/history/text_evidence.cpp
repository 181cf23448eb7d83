// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/text_evidence.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "base/text_check.h"
#include "history/column_names.h"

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

// What the detector sees of `text`: iconv's name of an encoding, upper case; empty where it
// sees nothing.
std::string DetectedEncoding(const std::string& text) {
    // One detector a thread, made once: a market asks it of thousands of files.
    thread_local const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)>
        detector(uchardet_new(), uchardet_delete);
    uchardet_reset(detector.get());
    if (uchardet_handle_data(detector.get(), text.data(), text.size()) != 0) {
        return {};
    }
    uchardet_data_end(detector.get());
    std::string name = uchardet_get_charset(detector.get());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// The code page to read a file in that the detector sees, where it is one of those exports are
// written in: the Windows code pages of spreadsheets for the ISO sets it may name (their
// printable characters agree), and the East Asian sets but Chinese, which stays GB18030.
std::optional<std::string> CodePageOf(const std::string& seen) {
    static constexpr std::pair<std::string_view, std::string_view> kCodePages[] = {
        {"ISO-8859-1", "WINDOWS-1252"},
        {"WINDOWS-1252", "WINDOWS-1252"},
        {"ISO-8859-15", "WINDOWS-1252"},
        {"ISO-8859-2", "WINDOWS-1250"},
        {"WINDOWS-1250", "WINDOWS-1250"},
        {"ISO-8859-5", "WINDOWS-1251"},
        {"WINDOWS-1251", "WINDOWS-1251"},
        {"IBM866", "WINDOWS-1251"},
        {"ISO-8859-9", "WINDOWS-1254"},
        {"WINDOWS-1254", "WINDOWS-1254"},
        {"KOI8-R", "KOI8-R"},
        {"SHIFT_JIS", "SHIFT_JIS"},
        {"BIG5", "BIG5"},
        {"EUC-KR", "CP949"},
        {"UHC", "CP949"},
    };
    for (const auto& [name, codePage] : kCodePages) {
        if (seen == name) {
            return std::string(codePage);
        }
    }
    return std::nullopt;
}

// Whether every byte outside ASCII stands in a pair of the Chinese characters' rows of GB2312
// (B0-F7, A1-FE), as the names of Chinese exports do. A detector reads a few such characters
// as anything (Greek, Latin): they stay Chinese. A code page's letters stand alone among ASCII.
bool LooksChinese(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            continue;
        }
        if (i + 1 == text.size()) {
            return false;
        }
        const auto trail = static_cast<unsigned char>(text[++i]);
        if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail == 0xFF) {
            return false;
        }
    }
    return true;
}

// How many fields of `text` read in `encoding` name a column the reader knows, up to `enough`:
// the evidence of a header's names. Nothing where the text is not in that encoding.
std::optional<size_t> KnownNamesIn(const std::string& text, const std::string& encoding,
                                   size_t enough = SIZE_MAX) {
    const std::optional<std::string> read = ToUtf8(text, encoding);
    if (!read) {
        return std::nullopt;
    }
    size_t known = 0;
    for (size_t at = 0; at <= read->size() && known < enough;) {
        const size_t end = std::min(read->find_first_of(",;\t|\n", at), read->size());
        const Column column = ColumnNamed(std::string_view(*read).substr(at, end - at));
        known += column != Column::Unknown && column != Column::RowNumber;
        at = end + 1;
    }
    return known;
}

// Double-byte text that names no column in the encoding its bytes suggest may name them in
// another of the East Asian sets, whose bytes overlap (Hangul in EUC-KR lies within GB2312's
// rows; Big5 within GBK's): the set in which the header's names are names, where one is.
std::optional<std::string> EncodingOfNames(const std::string& evidence, const std::string& chosen) {
    // Names stand between separators: a title ("600519 贵州茅台 日线") is no evidence.
    if (evidence.find_first_of(",;\t|") == std::string::npos ||
        KnownNamesIn(evidence, chosen, 1).value_or(0) > 0) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    size_t most = 0;
    for (const char* encoding : {"GB18030", "BIG5", "CP949", "SHIFT_JIS"}) {
        const size_t known = KnownNamesIn(evidence, encoding).value_or(0);
        if (known > most) {
            most = known;
            best = encoding;
        }
    }
    return best;
}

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
    long counted = 0;      // the first line valid in UTF-8 or GB18030
    long other = 0;        // the first line that is not UTF-8
    std::string evidence;  // the lines that are not UTF-8, for the detector
    for (const NumberedLine& line : lines) {
        if (IsAscii(line.text)) {
            continue;
        }
        if (IsUtf8(line.text)) {
            ++utf8;
        } else {
            other = other == 0 ? line.number : other;
            evidence.append(line.text).append("\n");
            if (!IsGb18030(line.text)) {
                continue;
            }
            ++gb;
        }
        counted = counted == 0 ? line.number : counted;
    }
    // Text of one code page has no line of UTF-8 beside its others: a file of both is UTF-8
    // with bad lines, or GB18030 where those are more, as before the detector.
    std::optional<std::string> codePage;
    if (other != 0 && utf8 == 0 && !LooksChinese(evidence)) {
        codePage = CodePageOf(DetectedEncoding(evidence));
    }
    if (other != 0 && utf8 == 0 && (codePage || gb > 0)) {
        if (const auto named = EncodingOfNames(evidence, codePage.value_or("GB18030"))) {
            codePage = named;
        }
    }
    if (codePage && *codePage == "GB18030") {
        return {TextEncoding::Gb18030, counted, "GB18030"};
    }
    if (codePage) {
        return {TextEncoding::Detected, other, *codePage};
    }
    if (gb > utf8) {
        return {TextEncoding::Gb18030, counted, "GB18030"};
    }
    if (utf8 > 0) {
        return {TextEncoding::Utf8, counted, {}};
    }
    return {};
}

namespace {

// The conversions to UTF-8 a thread has opened, kept open: opening one costs more than
// converting a header, and a market's files ask for the same few again and again.
class Converters {
public:
    ~Converters() {
        for (const auto& [name, cd] : open_) {
            ::iconv_close(cd);
        }
    }
    // The conversion from `encoding`, in its initial state; nothing where iconv has none.
    std::optional<iconv_t> From(const std::string& encoding) {
        for (const auto& [name, cd] : open_) {
            if (name == encoding) {
                ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
                return cd;
            }
        }
        const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return std::nullopt;
        }
        if (open_.size() == kKept) {
            ::iconv_close(open_.front().second);
            open_.erase(open_.begin());
        }
        open_.emplace_back(encoding, cd);
        return cd;
    }

private:
    static constexpr size_t kKept = 8;
    std::vector<std::pair<std::string, iconv_t>> open_;
};

}  // namespace

std::optional<std::string> ToUtf8(std::string_view text, const std::string& encoding) {
    thread_local Converters converters;
    const std::optional<iconv_t> opened = converters.From(encoding);
    if (!opened) {
        return std::nullopt;
    }
    const iconv_t cd = *opened;
    std::string input(text);
    std::string out(input.size() * 4 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const bool ok = ::iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) &&
                    ::iconv(cd, nullptr, nullptr, &to, &outLeft) != static_cast<size_t>(-1);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::string> FromGb18030(std::string_view text) {
    return ToUtf8(text, "GB18030");
}

}  // namespace kestova
