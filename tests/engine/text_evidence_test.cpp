// SPDX-License-Identifier: GPL-3.0-or-later
// What a file's start says of it: no text at all, or text in which encoding.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include <string>
#include <vector>

#include "history/text_evidence.h"

namespace kestova {
namespace {

// UTF-8 text in `encoding`, for the tests' lines.
std::optional<std::string> ToUtf8Inverse(const std::string& utf8, const char* encoding) {
    const iconv_t cd = ::iconv_open(encoding, "UTF-8");
    std::string input = utf8;
    std::string out(input.size() * 2 + 8, '\0');
    char* from = input.data();
    size_t fromLeft = input.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const bool ok = ::iconv(cd, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(out.size() - toLeft);
    return out;
}

TEST(TextEvidence, TheLinesOfAFileStartChooseItsEncoding) {
    const std::string utf8 = "日期,收盘";                        // 日期,收盘 in UTF-8
    const std::string gb = "\xC8\xD5\xC6\xDA,\xCA\xD5\xC5\xCC";  // the same in GB18030
    struct Case {
        const char* name;
        std::vector<NumberedLine> lines;
        TextEncoding encoding;
        long decidedAt;
    };
    const Case cases[] = {
        {"ASCII says nothing",
         {{"date,close", 1}, {"2024-01-02,10", 2}},
         TextEncoding::Undecided,
         0},
        {"a UTF-8 line", {{"date,close", 1}, {utf8, 2}}, TextEncoding::Utf8, 2},
        {"a GB18030 line", {{"# export", 1}, {gb, 2}}, TextEncoding::Gb18030, 2},
        {"more GB18030 lines than UTF-8 ones",
         {{utf8, 1}, {gb, 2}, {gb, 3}},
         TextEncoding::Gb18030,
         1},
        {"as many: UTF-8", {{gb, 4}, {utf8, 5}}, TextEncoding::Utf8, 4},
        {"a line in neither does not count", {{"\xFF\xFE\xFF", 1}}, TextEncoding::Undecided, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodingChoice choice = ChooseEncoding(c.lines);
        EXPECT_EQ(choice.encoding, c.encoding);
        EXPECT_EQ(choice.decidedAt, c.decidedAt);
    }
    EXPECT_EQ(FromGb18030(gb), utf8);
    EXPECT_EQ(FromGb18030("\x81"), std::nullopt);  // a lead byte without its trail
}

// Lines in the code page of a spreadsheet saved in another country: the code page the detector
// sees; Chinese stays GB18030 however few its characters, unless its names are column names only
// in another East Asian set whose bytes look alike (Big5, EUC-KR).
TEST(TextEvidence, ACodePageIsTakenFromTheDetectorOrTheHeadersNames) {
    const auto in = [](const char* encoding, const std::string& utf8) {
        return *ToUtf8Inverse(utf8, encoding);
    };
    struct Case {
        const char* name;
        std::string line;
        TextEncoding encoding;
        const char* named;
    };
    const Case cases[] = {
        {"Spanish, saved by Excel",
         in("WINDOWS-1252", "Fecha,Último,Apertura,Máximo,Mínimo,Vol.,% var."),
         TextEncoding::Detected, "WINDOWS-1252"},
        {"German", in("WINDOWS-1252", "Datum;Eröffnung;Hoch;Tief;Schluss;Stücke;Veränderung"),
         TextEncoding::Detected, "WINDOWS-1252"},
        {"Turkish", in("WINDOWS-1254", "Tarih,Şimdi,Açılış,Yüksek,Düşük,Hac.,Fark %"),
         TextEncoding::Detected, "WINDOWS-1254"},
        {"Russian", in("WINDOWS-1251", "Дата,Откр,Макс,Мин,Закр,Объем"), TextEncoding::Detected,
         "WINDOWS-1251"},
        {"Russian in KOI8-R", in("KOI8-R", "Дата,Откр,Макс,Мин,Закр,Объем"), TextEncoding::Detected,
         "KOI8-R"},
        {"Japanese", in("SHIFT_JIS", "日付,始値,高値,安値,終値,出来高"), TextEncoding::Detected,
         "SHIFT_JIS"},
        {"a Chinese header", in("GB18030", "日期,开盘,最高,最低,收盘,成交量"),
         TextEncoding::Gb18030, "GB18030"},
        {"a Traditional Chinese header in Big5", in("BIG5", "日期,開盤價,最高價,最低價,收盤價"),
         TextEncoding::Detected, "BIG5"},
        {"a Korean header, its bytes all in GB2312's rows", in("CP949", "일자,시가,고가,저가,종가"),
         TextEncoding::Detected, "CP949"},
        {"a Chinese name the detector takes for Greek", in("GB18030", "600519 贵州茅台"),
         TextEncoding::Gb18030, "GB18030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodingChoice choice = ChooseEncoding({{"date,close", 1}, {c.line, 2}});
        EXPECT_EQ(choice.encoding, c.encoding);
        EXPECT_EQ(choice.name, c.named);
        EXPECT_EQ(choice.decidedAt, 2);
    }
    // A file of UTF-8 lines with a bad one is UTF-8: no code page reads the others right.
    const EncodingChoice mixed =
        ChooseEncoding({{"日期,收盘", 1}, {in("WINDOWS-1252", "Máximo"), 2}});
    EXPECT_EQ(mixed.encoding, TextEncoding::Utf8);
}

TEST(TextEvidence, WhatIsNoTextSaysWhatItIs) {
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;
        const char* key;  // nullptr: text
    };
    const Case cases[] = {
        {"a gzip file", {"\x1F\x8B\x08"}, "gzip"},
        {"a spreadsheet", {"PK\x03\x04rest"}, "zip"},
        {"an old spreadsheet", {"\xD0\xCF\x11\xE0"}, "xls"},
        {"a NUL byte", {"date,close", std::string_view("2024\0,1", 7)}, "binary"},
        {"an escape", {"date,close\x1B[2J"}, "binary"},
        {"tabs, form feeds and carriage returns are text", {"date\tclose\r", "\f"}, nullptr},
        {"no lines", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NotText> kind = NotTextOf(c.lines);
        if (c.key) {
            ASSERT_TRUE(kind);
            EXPECT_STREQ(kind->key, c.key);
        } else {
            EXPECT_FALSE(kind);
        }
    }
}

}  // namespace
}  // namespace kestova
