// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/ratio_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/error.h"
#include "case_tables.h"
#include "error_of.h"
#include "test_support.h"

namespace kestova {
namespace {

using Items = std::vector<std::string>;

TEST(SplitRatioText, FollowsTheDelimitedTextRules) {
    // Blanks around a comma belong to that one separator, but a comma at the very end still leaves
    // an empty item: "0.5,0.618," gives three items, while the same text with a blank after it
    // gives two. The NUL case passes its length, 6, because a string built from the bare literal
    // would already stop at the NUL and leave nothing to test.
    struct Case {
        const char* name;
        std::string text;
        Items items;
    } const cases[] = {
        {"empty", "", {}},
        {"blanks only", " \t\r\n ", {}},
        {"one item", "0.5", {"0.5"}},
        {"commas", "0.5,0.618", {"0.5", "0.618"}},
        {"blank separates", "0.5 0.618", {"0.5", "0.618"}},
        {"blanks around commas", " 0.5 ,  0.618 ", {"0.5", "0.618"}},
        {"empty middle item", "0.5,,0.618", {"0.5", "", "0.618"}},
        {"blank between commas", "0.5, ,0.618", {"0.5", "", "0.618"}},
        {"leading comma", ",0.5", {"", "0.5"}},
        {"trailing comma", "0.5,0.618,", {"0.5", "0.618", ""}},
        {"comma then blank", "0.5,0.618, ", {"0.5", "0.618"}},
        {"two commas", ",,", {"", "", ""}},
        {"quoted with comma and blank", "\"1, 2\",3", {"1, 2", "3"}},
        {"doubled quote", "\"a\"\"b\"", {"a\"b"}},
        {"quote then text", "\"a\"b", {"a", "b"}},
        {"unclosed quote takes the rest", "1,\"2, 3", {"1", "2, 3"}},
        {"control characters separate", "1\t2\n3", {"1", "2", "3"}},
        {"high bytes are ordinary", "\xB0\xEB,1", {"\xB0\xEB", "1"}},
        {"NUL ends the text", std::string("1,2\0,3", 6), {"1", "2"}},
        {"default list",
         std::string(kDefaultRatioText),
         {"0.191", "0.236", "1/3", "0.382", "0.5", "0.618", "2/3", "0.809", "1", "1.191", "1.236",
          "1.382", "1.5", "1.618", "1.809", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitRatioText(c.text), c.items);
    }
}

// Runs the parser for its error alone and drops the list, so a case needs to state only the
// message.
std::optional<std::string> ParseError(std::string_view text) {
    return testing_support::ErrorOf([&] { ParseRatioList(text); });
}

TEST(ParseRatio, ConvertsDecimalsAndFractions) {
    EXPECT_DOUBLE_EQ(ParseRatio("0.618"), 0.618);
    EXPECT_DOUBLE_EQ(ParseRatio("1/3"), 1.0 / 3);
    EXPECT_DOUBLE_EQ(ParseRatio("2/3"), 2.0 / 3);
    EXPECT_DOUBLE_EQ(ParseRatio("-1/4"), -0.25);
    // The parts of a fraction are integers, and a dollar sign marks one as hexadecimal: $10 is 16,
    // and 16/4 is 4.
    EXPECT_DOUBLE_EQ(ParseRatio("$10/4"), 4);
    EXPECT_DOUBLE_EQ(ParseRatio(".5"), 0.5);
    EXPECT_DOUBLE_EQ(ParseRatio("5."), 5);
    // A point without digits converts to 0 instead of being an error.
    EXPECT_DOUBLE_EQ(ParseRatio("."), 0);
    EXPECT_DOUBLE_EQ(ParseRatio("1e-1"), 0.1);
}

TEST(ParseRatioList, ReportsTheFirstItemThatDoesNotConvert) {
    for (const auto& c : cases::kFailingRatioLists) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseError(c.text), c.message);
    }
    // Lists that also hold characters the settings panel refuses.
    const cases::FailingList typedElsewhere[] = {
        {"1e400", "Floating point overflow"},
        {"0.5,abc,1/0", "'abc' is not a valid floating point value"},
        {"1/ 2", "'' is not a valid integer value"},  // the blank splits "1/" from "2"
    };
    // The first failing item from the left decides the message: in "0.5,abc,1/0" it is abc, not
    // the zero divisor after it. 1e400 is well formed but too large for a double.
    for (const auto& c : typedElsewhere) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseError(c.text), c.message);
    }
}

TEST(ParseRatioList, ParsesWholeLists) {
    const RatioList def = ParseRatioList(kDefaultRatioText);
    // Labels keep the text of each item and values its number, paired by index. A wrong size must
    // stop the test before the indexes 2 and 15 are used.
    ASSERT_EQ(def.labels.size(), 16u);
    ASSERT_EQ(def.values.size(), 16u);
    EXPECT_EQ(def.labels[2], "1/3");
    EXPECT_DOUBLE_EQ(def.values[2], 1.0 / 3);
    EXPECT_DOUBLE_EQ(def.values[15], 2);

    const RatioList blanks = ParseRatioList("0.5 0.618, \"0.809\"");
    // The parentheses keep the preprocessor from taking the commas inside the braces as separators
    // of macro arguments.
    EXPECT_EQ(blanks.labels, (Items{"0.5", "0.618", "0.809"}));
    EXPECT_TRUE(ParseRatioList("  ").labels.empty());
    // Equal ratios are kept, each with its own entry.
    EXPECT_EQ(ParseRatioList("0.5,0.5").labels.size(), 2u);
}

TEST(HasRefusedRatioCharacters, AdmitsOnlyDigitsPointCommaAndSlash) {
    EXPECT_FALSE(HasRefusedRatioCharacters(""));
    EXPECT_FALSE(HasRefusedRatioCharacters(kDefaultRatioText));
    // Only the characters are judged, not whether the list converts, so empty items and a lone
    // slash pass here.
    EXPECT_FALSE(HasRefusedRatioCharacters("0.5,,/,1.5/2"));
    for (const char* text : cases::kRefusedRatioTexts) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(HasRefusedRatioCharacters(text));
    }
}

}  // namespace
}  // namespace kestova
