// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/delimited_text.h"
#include "history/column_names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/text_check.h"

namespace kestova {
namespace {

using Fields = std::vector<std::string>;

// A line has one field more than it has separators outside quotes, so an empty line is one empty
// field. Within quotes a doubled quote stands for one, text after the closing quote joins the
// field ("a"b gives ab), and a quote never closed takes in the rest of the line.
TEST(FieldSplitter, SplitsCsvLinesWithQuotes) {
    struct Case {
        const char* line;
        char separator;
        Fields fields;
    } const cases[] = {
        {"a,b,c", ',', {"a", "b", "c"}},
        {"", ',', {""}},
        {"a,", ',', {"a", ""}},
        {",,", ',', {"", "", ""}},
        {" a , b ", ',', {" a ", " b "}},
        {"\"10,015.00\",x", ',', {"10,015.00", "x"}},
        {"\"say \"\"hi\"\"\",2", ',', {"say \"hi\"", "2"}},
        {"\"a\"b,c", ',', {"ab", "c"}},
        {"\"unclosed,c", ',', {"unclosed,c"}},
        {"a\tb,c\t", '\t', {"a", "b,c", ""}},
    };
    // One splitter serves all rows, so fields and the quote flag must start afresh with each
    // Split: the last row has no quotes and follows one that has.
    FieldSplitter splitter;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        splitter.SetSeparator(c.separator);
        const auto& fields = splitter.Split(c.line);
        // The fields are copied into strings before the next Split, as the result belongs to the
        // splitter and is replaced.
        EXPECT_EQ(Fields(fields.begin(), fields.end()), c.fields);
        EXPECT_EQ(splitter.SawQuotes(), std::string_view(c.line).find('"') != std::string::npos);
    }
    // The separator set by the last row, a tab, is still in force, so "a,b" is a single field
    // here.
    EXPECT_FALSE(splitter.Split("a,b").empty());
    EXPECT_FALSE(splitter.SawNonAscii());
    splitter.Split("代码,x");
    EXPECT_TRUE(splitter.SawNonAscii());
}

// Lines of any length, the separators on every side of the splitter's 16-byte steps: an
// unquoted line splits at each separator, and a quote anywhere sends it the quoted way.
TEST(FieldSplitter, SplitsLinesOfAnyLengthAtEverySeparator) {
    // The fixed seed gives the same lines on each run, and the standard lays down the numbers
    // mt19937 yields, so a failure can be repeated elsewhere.
    std::mt19937 random(5);
    // The last three bytes form one character in UTF-8 but are drawn singly, so lines also hold
    // broken sequences. There is no quote in the set and no '|', so with that separator a line
    // must stay whole.
    const std::string alphabet = "0123456789.-, ;\tab\xE4\xBB\xA3";
    for (const char separator : {',', ';', '\t', '|'}) {
        FieldSplitter splitter(separator);
        for (int i = 0; i < 20'000; ++i) {
            // Lengths run from 0 to 69: the empty line, lines shorter than one 16-byte step, and
            // up to four full steps with five bytes left over.
            std::string line(random() % 70, ' ');
            for (char& c : line) {
                c = alphabet[random() % alphabet.size()];
            }
            // The expected fields come from a plain walk over the bytes: it begins with one empty
            // field, and each separator opens another.
            Fields expected{""};
            for (const char c : line) {
                if (c == separator) {
                    expected.emplace_back();
                } else {
                    expected.back() += c;
                }
            }
            const auto& fields = splitter.Split(line);
            ASSERT_EQ(Fields(fields.begin(), fields.end()), expected) << line;
            ASSERT_EQ(splitter.SawNonAscii(), !IsAscii(line)) << line;
            ASSERT_FALSE(splitter.SawQuotes());
        }
    }
    FieldSplitter splitter;
    // With 31 letters the separator is the last byte of the second 16-byte step and the quote the
    // first byte of the third, so the quote turns up after a separator has already been passed.
    const std::string start(31, 'x');
    const std::string quoted = start + ",\"1,5\",z";
    const auto& fields = splitter.Split(quoted);
    EXPECT_EQ(Fields(fields.begin(), fields.end()), (Fields{start, "1,5", "z"}));
    EXPECT_TRUE(splitter.SawQuotes());
}

TEST(FieldSplitter, QuotedFieldsStayValidAcrossTheLine) {
    // Views into the unquoted copies must not move as more quoted fields are added.
    std::string line;
    Fields expected;
    for (int i = 0; i < 200; ++i) {
        const std::string number = std::to_string(i);
        line.append("\"f").append(number).append("\"\"x\",");
        expected.push_back(std::string("f").append(number).append("\"x"));
    }
    // The line ends with a separator, so one empty field follows the 200 quoted ones.
    expected.emplace_back();
    FieldSplitter splitter;
    const auto& fields = splitter.Split(line);
    EXPECT_EQ(Fields(fields.begin(), fields.end()), expected);
}

// Case, blanks around the name, angle brackets and a unit in parentheses do not count. An adjusted
// close is Ignored so that it cannot pass for the close, "Price" and "Último" are LastPrice
// instead of Close, and a column with an empty name is taken for row numbers.
TEST(ColumnNamed, KnowsTheNamesOfCommonExports) {
    struct Case {
        const char* name;
        Column column;
    } const cases[] = {
        {"Date", Column::Date},
        {"trade_date", Column::Date},
        {"日期", Column::Date},
        {"Time", Column::Time},
        {"时间", Column::Time},
        {"Open", Column::Open},
        {"开盘", Column::Open},
        {"HIGH", Column::High},
        {"最高价", Column::High},
        {" low ", Column::Low},
        {"最低", Column::Low},
        {"Close", Column::Close},
        {"Price", Column::LastPrice},
        {"收盘", Column::Close},
        {"ts_code", Column::Symbol},
        {"代码", Column::Symbol},
        {"股票代码", Column::Symbol},
        {"offset", Column::Offset},
        {"Adj Close", Column::Ignored},
        {"Adj. Close*", Column::Ignored},
        {"成交量", Column::Ignored},
        {"成交额", Column::Ignored},
        {"名称", Column::Name},
        {"turnover", Column::Ignored},
        {"<CLOSE>", Column::Close},
        {"收盘价(元)", Column::Close},
        {"Máx.", Column::High},
        {"Último", Column::LastPrice},
        {"Откр.", Column::Open},
        {"高値", Column::High},
        {"종가", Column::Close},
        {"Plus Bas", Column::Low},
        {"Kapanış", Column::Close},
        {"Close/Last", Column::Close},
        {"Unnamed: 0", Column::RowNumber},
        {"", Column::RowNumber},
        {"Schlusskurs", Column::Close},
        {"Hoch", Column::High},
        {"NAME", Column::Name},
        {"证券名称", Column::Name},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColumnNamed(c.name), c.column);
    }
}

// The adjusted twins of the prices, and names that only look like one.
TEST(AdjustedPriceNamed, KnowsTheMarksOfAdjustedAndFixedPrices) {
    const struct {
        const char* name;
        Column column;
    } cases[] = {
        {"Adj Close", Column::Close},      {"Adj. Close*", Column::Close},
        {"adjusted_close", Column::Close}, {"close_adj", Column::Close},
        {"<CloseFixed>", Column::Close},   {"<OpenFixed>", Column::Open},
        {"Adj High", Column::High},        {"low-adj", Column::Low},
        {"adj factor", Column::Unknown},   {"Adjusted", Column::Unknown},
        {"Adj Volume", Column::Unknown},   {"Close", Column::Unknown},
        {"prev close", Column::Unknown},   {"adj date", Column::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AdjustedPriceNamed(c.name), c.column);
    }
}

TEST(EscapeControls, ShowsEveryControlCharacterAsAnEscape) {
    struct Case {
        // A string and not a pointer, because the first case holds a NUL in its middle: its length
        // of 3 is given explicitly, where a plain literal would end after the "a".
        std::string text;
        const char* shown;
    } const cases[] = {
        {std::string("a\0b", 3), "a\\0b"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {"tab\there", "tab\\x09here"},
        {"\x7F", "\\x7f"},
        {"C1 \xC2\x9B"
         "31m and \xC2\x85",
         "C1 \\u009b31m and \\u0085"},
        {"\xC2\xA0 and 低", "\xC2\xA0 and 低"},  // U+00A0 is no control
    };
    for (const auto& c : cases) {
        // The trace prints the escaped form, as the raw text would send its control characters to
        // the terminal.
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapeControls(c.text), c.shown);
    }
}

}  // namespace
}  // namespace kestova
