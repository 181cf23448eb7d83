// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tables of cases that more than one layer checks: the engine that implements a rule, and the
// window or the command line that must follow it. Each table lives here once.

#include <array>
#include <optional>
#include <string>

namespace kestova::cases {

// The levels of the built-in list for low 10 and high 15, to four decimals, one column per
// mode in menu order (rise, fall, rebound, pullback).
struct LevelRow {
    const char* ratio;
    std::array<double, 4> level;
};

inline constexpr LevelRow kDefaultListLow10High15[] = {
    {"0.191", {11.91, 12.135, 10.955, 14.045}},
    {"0.236", {12.36, 11.46, 11.18, 13.82}},
    {"1/3", {13.3333, 10.0, 11.6667, 13.3333}},
    {"0.382", {13.82, 9.27, 11.91, 13.09}},
    {"0.5", {15.0, 7.5, 12.5, 12.5}},
    {"0.618", {16.18, 5.73, 13.09, 11.91}},
    {"2/3", {16.6667, 5.0, 13.3333, 11.6667}},
    {"0.809", {18.09, 2.865, 14.045, 10.955}},
    {"1", {0, 0, 15.0, 10.0}},
    {"1.191", {0, 0, 15.955, 9.045}},
    {"1.236", {0, 0, 16.18, 8.82}},
    {"1.382", {0, 0, 16.91, 8.09}},
    {"1.5", {0, 0, 17.5, 7.5}},
    {"1.618", {0, 0, 18.09, 6.91}},
    {"1.809", {0, 0, 19.045, 5.955}},
    {"2", {0, 0, 20.0, 5.0}},
};

// The tolerance of the table's four decimals.
inline constexpr double kLevelTolerance = 0.00005;

// Ratio texts holding a character the settings panel refuses (UTF-8).
inline constexpr const char* kRefusedRatioTexts[] = {
    "0.5 0.618",
    "0.5,a",
    "0.5,\xE9\xBB\x84",         // a Chinese character
    "0.5\xEF\xBC\x8C\x30.618",  // a full-width comma
    "%",
    "&",
    "'",
    "0.5%",
    "(1/3)",
    "-1",
    "+1",
    "1e2",
    "\xFF",  // not UTF-8 at all
};

// Ratio texts made of admitted characters only that still do not load: the first failing
// item's message, without the error box's final period.
struct FailingList {
    const char* text;
    const char* message;
};

inline constexpr FailingList kFailingRatioLists[] = {
    {"0.5,,0.618", "'' is not a valid floating point value"},
    {"0.5,0.618,", "'' is not a valid floating point value"},
    {",0.5", "'' is not a valid floating point value"},
    {"1/0", "Floating point division by zero"},
    {"0/0", "Invalid floating point operation"},
    {"1.5/2", "'1.5' is not a valid integer value"},
    {"/3", "'' is not a valid integer value"},
    {"3/", "'' is not a valid integer value"},
    {"1/2/3", "'2/3' is not a valid integer value"},
};

// The value of key num of section molv as an INI text stores it; nothing where the text has
// no such key. The window shows that list (the built-in one without a value).
struct IniRow {
    const char* name;
    std::string content;
    std::optional<std::string> value;
};

inline const IniRow kIniRows[] = {
    {"plain", "[molv]\nnum=0.5,1\n", "0.5,1"},
    {"no final newline", "[molv]\nnum=0.5", "0.5"},
    {"CRLF", "[molv]\r\nnum=0.5,1/3\r\n", "0.5,1/3"},
    {"CR", "[molv]\rnum=0.5,1/3\r", "0.5,1/3"},
    {"UTF-8 BOM", "\xEF\xBB\xBF[molv]\nnum=0.5,1/3\n", "0.5,1/3"},
    {"names in other cases", "[MOLV]\nNum=0.5\n", "0.5"},
    {"section in mixed case", "[mOlV]\nNUM=0.5\n", "0.5"},
    {"blanks around", "  [ molv ]  \n  num  =  0.5 , 1  \n", "0.5 , 1"},
    {"double quotes removed", "[molv]\nnum=\" 0.5 \"\n", " 0.5 "},
    {"single quotes removed", "[molv]\nnum='0.5'\n", "0.5"},
    {"unmatched quotes kept", "[molv]\nnum=\"0.5'\n", "\"0.5'"},
    {"key without value", "[molv]\nnum=\n", ""},
    {"comment line", "[molv]\n;num=1\nnum=2\n", "2"},
    {"first key wins", "[molv]\nnum=0.5\nnum=0.618\n", "0.5"},
    {"first section wins", "[molv]\nx=1\n[molv]\nnum=2\n", std::nullopt},
    {"duplicate sections", "[molv]\nnum=0.5\n[molv]\nnum=0.618\n", "0.5"},
    {"lines before the first section", "num=1\n[molv]\n", std::nullopt},
    {"other section", "[other]\nnum=1\n", std::nullopt},
    {"key in a later section", "[molv]\n[other]\nnum=1\n", std::nullopt},
    {"line without equals", "[molv]\nnum\n", std::nullopt},
    {"NUL ends the value", std::string("[molv]\nnum=0.5\0,1\n", 18), std::string("0.5\0,1", 6)},
    {"NUL bytes on other lines", std::string("[molv]\n\0\0\nnum=0.5\n\0", 18), "0.5"},
    {"empty", "", std::nullopt},
};

// The price fields' reading rule: text as typed or pasted, and the value it reads as.
struct PriceReading {
    const char* name;
    const char* text;
    long double value;
};

inline constexpr PriceReading kPriceReadings[] = {
    {"blank", "   ", 0},
    {"plain", "12.345", 12.345L},
    {"minus", "-5", -5},
    {"parentheses", "(5)", -5},
    {"parenthesis not last", "(5)1", 51},
    {"trailing minus", "5-", 5},
    {"inner minus dropped", "3-5", 35},
    {"plus dropped", "+5", 5},
    {"exponent", "1e2", 100},
    {"negative exponent", "1e-2", 0.01L},
    {"negative with negative exponent", "-1e-2", -0.01L},
    {"exponent without digits", "1e", 1},
    {"exponent only", "e5", 0},
    {"two points", "1.2.3", 0},
    {"comma dropped", "1,234.5", 1234.5L},
    {"letters dropped", "abc7", 7},
    {"nothing kept", "abc", 0},
    {"point alone", ".", 0},
    {"control characters trimmed", "\t 8 \n", 8},
    {"beyond double is read", "1e400", 1e400L},
    {"beyond extended is zero", "1e4999", 0},
    {"exponent digit left over", "1e5000", 0},
};

}  // namespace kestova::cases
