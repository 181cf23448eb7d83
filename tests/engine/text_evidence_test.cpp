// SPDX-License-Identifier: GPL-3.0-or-later
// What a file's start says of it: no text at all, or text in which encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/text_evidence.h"

namespace kestova {
namespace {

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
