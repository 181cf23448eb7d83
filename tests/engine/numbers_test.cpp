// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_format.h"
#include "numbers/number_reading.h"
#include "numbers/number_style.h"

#include <gtest/gtest.h>

#include <span>

#include <algorithm>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>

#include "base/error.h"
#include "case_tables.h"
#include "error_of.h"
#include "test_support.h"

namespace kestova {
namespace {

using testing_support::ErrorOf;

// Pins how text becomes numbers and how numbers become text. The reading tests cover a loose
// grammar for ratio lists, a stricter one for data files, integers and price texts, and they hold
// the short paths for plain prices to the very bits of the extended-precision path. The writing
// tests cover prices with two decimals, grouped levels and the shortest text that reads back,
// which is compared with std::to_chars. Refusals are checked by their full message, which quotes
// the offending text as this helper builds it. Random inputs come from fixed seeds, so a failing
// run can be repeated.
std::string Quoted(const char* text, const char* what) {
    std::string message = "'";
    message += text;
    message += "' ";
    message += what;
    return message;
}

struct DecimalCase {
    const char* name;
    const char* text;
    double value;
};

// The grammar is lenient at the edges: a lone point is 0, and an exponent mark without digits is
// dropped, so "3e+" reads as 3. Results too small for a double become 0 without an error, while
// "4e-320" must survive as a subnormal.
TEST(StrToFloat, AcceptsTheDecimalForms) {
    const DecimalCase cases[] = {
        {"plain", "0.618", 0.618},
        {"integer", "2", 2},
        {"leading point", ".5", 0.5},
        {"trailing point", "5.", 5},
        {"point alone", ".", 0},
        {"plus sign", "+1.5", 1.5},
        {"minus sign", "-0.5", -0.5},
        {"blanks around", "  0.25  ", 0.25},
        {"exponent", "1e-1", 0.1},
        {"capital exponent", "1E2", 100},
        {"exponent without digits", "3e", 3},
        {"exponent sign without digits", "3e+", 3},
        {"exponent after point", "5.e1", 50},
        {"exponent read to 500", "0e0500", 0},
        {"too small is zero", "1e-499", 0},
        {"subnormal", "4e-320", 4e-320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
    }
}

// Malformed text and an absurd exponent share one message: "1e5000" is refused as text here,
// whereas "1e400" in the next test is a valid number that overflows. Blanks may surround a number,
// but a tab may not, and the last item is a full-width digit, not an ASCII one.
TEST(StrToFloat, RefusesEverythingElseWithTheItemInTheMessage) {
    const char* bad[] = {"",  " ",   "e5",     "1.2.3",   "1,5", "0x10", "- 1",   "1 2",
                         "+", "--1", "1e5000", "1e50001", "abc", "\t1",  "1e1.5", "１"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { StrToFloat(text); }),
                  Quoted(text, "is not a valid floating point value"));
    }
}

TEST(StrToFloat, OverflowsBeyondTheDoubleRange) {
    EXPECT_EQ(ErrorOf([] { StrToFloat("1e400"); }), "Floating point overflow");
    EXPECT_EQ(ErrorOf([] { StrToFloat("-1e309"); }), "Floating point overflow");
    // Extended precision holds it, so only the rounding to double fails.
    EXPECT_GT(StrToExtended("1e400"), 1e300L);
    EXPECT_DOUBLE_EQ(StrToFloat("1.7976931348623157e308"), DBL_MAX);
}

TEST(StrToExtended, GivesWhatStrtoldGivesForRandomDecimals) {
    std::mt19937_64 random(42);
    auto digits = [&](int count) {
        std::string d;
        for (int i = 0; i < count; ++i) {
            d += static_cast<char>('0' + random() % 10);
        }
        return d;
    };
    for (int i = 0; i < 100000; ++i) {
        std::string text = (random() % 4 == 0) ? "-" : "";
        // Up to 11 digits before the point and up to 23 after it, either side possibly empty, so
        // the cases run past the digits that extended precision can hold.
        text += digits(static_cast<int>(random() % 12));
        text += ".";
        text += digits(static_cast<int>(random() % 24));
        if (random() % 3 == 0) {
            text += "e";
            // The exponent runs from -40 to 39, which keeps the values well inside the double
            // range.
            text += std::to_string(static_cast<int>(random() % 80) - 40);
        }
        // Texts without a digit or an exponent are left out, since strtold finds no number in them
        // to compare with.
        if (text == "." || text == "-.") {
            continue;
        }
        const long double expected = std::strtold(text.c_str(), nullptr);
        // Equality is exact, with no tolerance, so the reader has to round as strtold does down to
        // the last bit.
        ASSERT_EQ(StrToExtended(text), expected) << text;
        if (std::isfinite(static_cast<double>(expected))) {
            ASSERT_EQ(StrToFloat(text), static_cast<double>(expected)) << text;
        }
    }
}

// Prices take a short path without extended precision; it must give the very double the
// extended path gives: exhaustively for short prices, at random for long ones.
TEST(StrToFloat, ThePlainPathGivesWhatTheExtendedPathGives) {
    auto same = [](const std::string& text) {
        const double fast = StrToFloat(text);
        const double extended = ToDouble(StrToExtended(text));
        // Comparing bytes also tells -0 from 0, which == would call equal; the "-0" in the list
        // below relies on it.
        return std::memcmp(&fast, &extended, sizeof fast) == 0;
    };
    // Covers 0.00 to 9999.99. The two decimals are written one by one to keep the leading zero:
    // 123405 becomes "1234.05", not "1234.5".
    for (int cents = 0; cents < 1'000'000; ++cents) {
        const std::string text = std::to_string(cents / 100) + "." +
                                 std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
        ASSERT_TRUE(same(text)) << text;
    }
    std::mt19937_64 random(7);
    for (int i = 0; i < 300'000; ++i) {
        const int decimals = static_cast<int>(random() % 5);
        // Whole digits and decimals add up to 15 at most: with 4 decimals there are 0 to 11 digits
        // before the point.
        const int whole = static_cast<int>(random() % (16 - decimals));
        std::string text = random() % 8 == 0 ? "-" : "";
        for (int d = 0; d < whole; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        // With neither whole digits nor decimals drawn, one decimal is written anyway, so the text
        // has at least one digit.
        if (decimals > 0 || whole == 0) {
            text += '.';
            for (int d = 0; d < std::max(decimals, 1); ++d) {
                text += static_cast<char>('0' + random() % 10);
            }
        }
        ASSERT_TRUE(same(text)) << text;
    }
    // Picked around the limits of the random texts: 15 digits and 16, four decimals and five, and
    // signs, blanks and exponents. Whichever path a text takes, the double must be the same.
    for (const char* text : {"0", "-0", "+5", "5.", ".5", "0.0001", "999999999999999",
                             "99999999999.9999", "1e2", "0.00001", "1234567890123456", " 5 "}) {
        EXPECT_TRUE(same(text)) << text;
    }
}

// A price file's cells take a shorter path still, in either decimal mark; it must give the
// double the extended path gives, and leave every other cell to the long way.
TEST(ReadPlainPrice, GivesWhatTheExtendedPathGivesInEitherMark) {
    // A failed ASSERT leaves only this lambda, so the loops below go on to the next text.
    auto check = [](const std::string& text) {
        const double extended = ToDouble(StrToExtended(text));
        for (const char mark : {'.', ','}) {
            std::string cell = text;
            std::replace(cell.begin(), cell.end(), '.', mark);
            // No text passed in is negative, so -1 left in place would show that the reader
            // returned true without storing a value.
            double plain = -1;
            ASSERT_TRUE(ReadPlainPrice(cell, mark, plain)) << cell;
            ASSERT_EQ(std::memcmp(&plain, &extended, sizeof plain), 0) << cell;
            double styled = -1;
            ASSERT_TRUE(ReadInStyle(cell, NumberStyle{mark}, styled)) << cell;
            ASSERT_EQ(std::memcmp(&styled, &extended, sizeof styled), 0) << cell;
        }
    };
    for (int cents = 0; cents < 200'000; ++cents) {
        check(std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
              std::to_string(cents % 10));
    }
    std::mt19937_64 random(11);
    for (int i = 0; i < 200'000; ++i) {
        const int decimals = static_cast<int>(random() % 5);
        // At least one digit stands before the point, because ReadPlainPrice turns down a cell
        // such as ".5"; the total still stays within 15 digits.
        const int whole = 1 + static_cast<int>(random() % (15 - decimals));
        std::string text;
        for (int d = 0; d < whole; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        if (decimals > 0) {
            text += '.';
            for (int d = 0; d < decimals; ++d) {
                text += static_cast<char>('0' + random() % 10);
            }
        }
        check(text);
    }
    // A refusal here is a false return, not an error. Several of these cells, such as "5.", "+5"
    // and "1e2", are good numbers for StrToFloat, so a caller has to fall back on a fuller reader.
    for (const char* cell : {"", "5.", ".5", "+5", "-5", "1,5", " 5", "5 ", "1e2", "0.00001",
                             "1234567890123456", "1.2.3", "12a", "$5", "1,234.50", "0x10"}) {
        double value = 0;
        EXPECT_FALSE(ReadPlainPrice(cell, '.', value)) << cell;
    }
}

TEST(StrToFloat, UsesTheSeparatorItIsGiven) {
    EXPECT_DOUBLE_EQ(StrToFloat("0,5", ","), 0.5);
    // Naming a comma replaces the point, it does not add a second mark, so a text with a point is
    // then refused.
    EXPECT_EQ(ErrorOf([] { StrToFloat("0.191", ","); }),
              "'0.191' is not a valid floating point value");
}

// Data files and the command line: a number has a digit, and an exponent mark has digits.
TEST(ReadNumber, RefusesWhatTheListsLooserGrammarTakes) {
    struct Case {
        const char* text;
        double value;  // NaN: refused
    } const cases[] = {
        {"5", 5},      {"5.", 5},        {".5", 0.5},      {"-.5", -0.5}, {"1e2", 100},
        {"1E+2", 100}, {" 7.25 ", 7.25}, {"1.5e-1", 0.15}, {".", NAN},    {"-.", NAN},
        {"+.e5", NAN}, {"1e", NAN},      {"1e+", NAN},     {"e5", NAN},   {"", NAN},
        {"0x10", NAN}, {"1,5", NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // NaN equals nothing, itself included, so the marker for a refusal has to be found with
        // isnan.
        if (std::isnan(c.value)) {
            EXPECT_EQ(ErrorOf([&] { ReadNumber(c.text); }),
                      Quoted(c.text, "is not a valid floating point value"));
        } else {
            EXPECT_EQ(ReadNumber(c.text), c.value);
        }
    }
    EXPECT_EQ(StrToFloat("."), 0) << "the ratio list keeps its own grammar";
}

// Stricter than StrToInt about hexadecimal, which it refuses in any spelling, but looser about
// blanks: " +3 " is read although StrToInt refuses a trailing blank. A number one past the int
// range gets the same message as bad text.
TEST(ReadWholeNumber, TakesDecimalDigitsAlone) {
    EXPECT_EQ(ReadWholeNumber("12"), 12);
    EXPECT_EQ(ReadWholeNumber(" +3 "), 3);
    for (const char* text : {"0x2", "$10", "x1f", "1.0", "", "1e2", "2147483648"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { ReadWholeNumber(text); }),
                  Quoted(text, "is not a valid integer value"));
    }
}

// Hexadecimal digits are taken as a 32-bit pattern, so "$FFFFFFFF" is -1 and "$80000000" is the
// smallest int, whose negation is itself. Decimal digits get no such wrapping: 2147483648 is
// refused in the next test.
TEST(StrToInt, ReadsDecimalAndHexadecimal) {
    struct Case {
        const char* text;
        int value;
    } const cases[] = {
        {"3", 3},
        {"-3", -3},
        {"+7", 7},
        {"  12", 12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0XfF", 255},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"-$80000000", -2147483647 - 1},
        {"$000000001", 1},
        {"0007", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
}

// Leading blanks are read but "1 " is not. "$100000000" needs 33 bits and is refused, while
// "$000000001" above has as many digits and passes, so the value counts and not the length.
TEST(StrToInt, RefusesWithTheSideInTheMessage) {
    const char* bad[] = {"",     " ",   "-",   "$",          "0x",          "x",
                         "1 ",   "1.5", "2/3", "2147483648", "-2147483649", "$100000000",
                         "0x1g", "+-1", "1e2"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ErrorOf([&] { StrToInt(text); }), Quoted(text, "is not a valid integer value"));
    }
}

TEST(ReadPriceText, FollowsTheReadingRule) {
    for (const auto& c : cases::kPriceReadings) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadPriceText(c.text), c.value);
    }
}

// A wrong separator raises no error here, it changes the price: "2.5" read with a comma as the
// mark becomes 25, ten times too much.
TEST(ReadPriceText, UsesTheLocaleSeparator) {
    EXPECT_EQ(ReadPriceText("2,5", ","), 2.5L);
    EXPECT_EQ(ReadPriceText("2.5", ","), 25);  // "." is just another dropped character
}

TEST(FormatPrice, RoundsHalvesAwayFromZeroOnTheDecimalDigits) {
    struct Case {
        long double value;
        const char* text;
    } const cases[] = {
        {0, "0.00"},
        {5, "5.00"},
        {12.345L, "12.35"},
        {2.675L, "2.68"},
        {-2.675L, "-2.68"},
        {10.555L, "10.56"},
        {0.005L, "0.01"},
        {0.004L, "0.00"},
        {-0.004L, "0.00"},
        {99.995L, "100.00"},
        {1234.5L, "1234.50"},
        {0.01L, "0.01"},
        {1e20L, "100000000000000000000.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatPrice(c.value), c.text);
    }
    EXPECT_EQ(FormatPrice(2.5L, ","), "2,50");
}

// Trailing zeros are dropped, so 2 is "2" and 1234.5 is "1,234.5". Rounding comes before grouping:
// 999.9996 carries to 1000 and then needs a separator. A value that rounds to zero is written
// without a minus sign.
TEST(FormatLevel, WritesGroupedThousandsAndAtMostThreeDecimals) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {13.09, "13.09"},
        {1234.5, "1,234.5"},
        {12.34567, "12.346"},
        {2, "2"},
        {-0.5, "-0.5"},
        {0, "0"},
        {-0.0001, "0"},
        {0.0005, "0.001"},
        {1234567.891, "1,234,567.891"},
        {999.9996, "1,000"},
        {-1234, "-1,234"},
        {10.0 + 5 * 0.618, "13.09"},
        {100, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatLevel(c.value), c.text);
    }
    // The decimal mark comes first and the thousands mark second; swapping them would give a text
    // that still looks like a number.
    EXPECT_EQ(FormatLevel(1234.5, ",", "."), "1.234,5");
}

// A level written with the decimals of the file's prices: grouped, padded, rounded half away.
TEST(FormatLevel, WithDecimalsWritesExactlyThatMany) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    } const cases[] = {
        {1620, 2, "1,620.00"},
        {4.1, 3, "4.100"},
        {3.8595, 3, "3.860"},
        {-0.0001, 2, "0.00"},
        {999.996, 2, "1,000.00"},
        {1234567.891, 4, "1,234,567.8910"},
        {10.0 + 5 * 0.618, 2, "13.09"},
        {1234.5678, 0, "1,234.568"},  // the file's decimals unknown: at most three
    };
    // Rounding can add a group here too: 999.996 with 2 decimals becomes "1,000.00".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatLevel(c.value, c.decimals), c.text);
    }
}

TEST(DecimalsOfPrices, FollowTheInstrumentAndLeaveFloatNoiseOut) {
    struct Case {
        const char* name;
        std::vector<double> prices;
        int decimals;
    } const cases[] = {
        {"a share", {1598, 1620.5, 1331.25}, 2},
        {"a fund", {3.859, 4.607}, 3},
        {"five-decimal forex", {1.10731, 1.1073, 1.1}, 5},
        {"single-precision noise", {1406.550049, 1847.199951, 2288.350098}, 2},
        {"a crypto pair under 0.001", {0.00001234, 0.00001301}, 8},
        {"prices of 0 and NaN say nothing", {10, 0, std::nan("")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecimalsOfPrices(std::span<const double>(c.prices)), c.decimals);
    }
}

TEST(DecimalsTellingApart, ThreeUnlessThreeWriteALevelAsZeroOrTwoAlike) {
    struct Case {
        const char* name;
        std::vector<double> values;
        int decimals;
    } const cases[] = {
        {"ordinary levels", {11.91, 12.5, 13.09, 15}, 3},
        {"zeros of the modes that give no price", {0, 0, 12.5}, 3},
        {"one level computed two ways", {11.91, 11.910000000000002}, 3},
        {"levels under 0.001", {0.000118394, 0.000114500, 0.000110606}, 6},
        {"levels a ten-thousandth apart", {10.0001, 10.0002}, 4},
        {"no numbers at all", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecimalsTellingApart(c.values), c.decimals);
    }
    EXPECT_EQ(FormatLevelUpTo(0.000118394, 6), "0.000118");
    EXPECT_EQ(FormatLevelUpTo(1234.5, 6), "1,234.5");
}

// Only the upper end is an error; a value too small for a double quietly becomes 0.
TEST(ToDouble, ReportsOverflow) {
    EXPECT_EQ(ErrorOf([] { ToDouble(1e309L); }), "Floating point overflow");
    EXPECT_EQ(ToDouble(1e-400L), 0.0);
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

std::string Shortest(double v) {
    // The longest text expected takes 25 characters: a sign, "0.", five zeros and 17 digits for a
    // number just above 1e-6. The string's end comes from what WriteShortest returns, so no
    // terminating zero is needed.
    char buf[32];
    return std::string(buf, WriteShortest(buf, v));
}

std::string Reference(double v) {
    char buf[400];
    const double a = std::fabs(v);
    // Plain decimals from 1e-6 up to but not including 1e21, and to_chars' own choice of form
    // elsewhere: 0.000125 stays plain, while 1e-7 becomes "1e-07" and 1e21 becomes "1e+21". Zero
    // falls outside the range too, and still comes out as "0" or "-0".
    const bool plain = a >= 1e-6 && a < 1e21;
    // Called without a precision, to_chars writes the fewest digits that read back as the same
    // double, which is the property under test.
    auto r = plain ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                   : std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

TEST(WriteShortest, WritesPlainDecimalsThatReadBackExactly) {
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {13.09, "13.09"},
        {0.5, "0.5"},
        {-7.5, "-7.5"},
        {100000, "100000"},
        {0, "0"},
        {-0.0, "-0"},
        {1.0 / 3, "0.3333333333333333"},
        {0.001, "0.001"},
        {0.000125, "0.000125"},
        {1e21, "1e+21"},
        {5e-324, "5e-324"},
        {1e-7, "1e-07"},
        {123456789012.25, "123456789012.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Shortest(c.value), c.text);
    }
}

TEST(WriteShortest, AgreesWithToCharsOnPricesLevelsAndRandomBits) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<int> cents(1, 10000000);
    const double ratios[] = {0.191, 0.236,   1.0 / 3, 0.382, 0.5,
                             0.618, 2.0 / 3, 0.809,   1.191, 1.618};
    for (int i = 0; i < 200000; ++i) {
        const double low = cents(random) / 100.0;
        const double high = cents(random) / 100.0;
        const double r = ratios[i % std::size(ratios)];
        for (const double v :
             {low, high, low + (high - low) * r, (1 + r) * low, high - (high - low) * r}) {
            ASSERT_EQ(Shortest(v), Reference(v)) << std::hexfloat << v;
        }
        uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any)) {
            ASSERT_EQ(Shortest(any), Reference(any)) << std::hexfloat << any;
        }
        const double scaled = std::ldexp(static_cast<double>(random() >> 11), -(i % 60));
        ASSERT_EQ(Shortest(scaled), Reference(scaled)) << std::hexfloat << scaled;
        // A whole count of millionths anywhere up to 10^9, the short way's whole domain.
        const double micros = static_cast<double>(random() % 1000000000000000) / 1e6;
        ASSERT_EQ(Shortest(micros), Reference(micros)) << std::hexfloat << micros;
        ASSERT_EQ(Shortest(-micros), Reference(-micros)) << std::hexfloat << micros;
    }
}

// Between 1e-3 and 1e9 the shortest digits are worked out exactly in integers: every double
// there, every one next to a power of ten or of two, and every tie must give what to_chars gives.
TEST(WriteShortest, AgreesWithToCharsOnEveryKindOfDoubleBetweenAThousandthAndABillion) {
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> exponent(-3, 9);
    const auto check = [](double v) {
        ASSERT_EQ(Shortest(v), Reference(v)) << std::hexfloat << v;
        ASSERT_EQ(Shortest(-v), Reference(-v)) << std::hexfloat << v;
    };
    for (int i = 0; i < 300000; ++i) {
        check(std::pow(10.0, exponent(random)));
        uint64_t bits = (random() & ((uint64_t{1} << 52) - 1)) |
                        (static_cast<uint64_t>(1013 + random() % 40) << 52);
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (any >= 1e-3 && any < 1e9) {
            check(any);
        }
    }
    for (int e = -3; e <= 8; ++e) {
        const double power = std::pow(10.0, e);
        for (double v = power, n = 0; n < 50; ++n) {
            check(v);
            v = std::nextafter(v, 0.0);
        }
        for (double v = power, n = 0; n < 50; ++n) {
            check(v);
            v = std::nextafter(v, 1e300);
        }
    }
    for (int e = -9; e <= 29; ++e) {
        const double power = std::ldexp(1.0, e);
        check(power);
        check(std::nextafter(power, 0.0));
        check(std::nextafter(power, 1e300));
    }
}

}  // namespace
}  // namespace kestova
