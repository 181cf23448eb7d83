// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The ratio list: its text as the user writes it (decimals and fractions), the built-in list,
// and the labels and values it gives.
namespace kestova {

// The list shipped with the program, in effect when none is stored or the stored one is empty.
inline constexpr std::string_view kDefaultRatioText =
    "0.191,0.236,1/3,0.382,0.5,0.618,2/3,0.809,1,1.191,1.236,1.382,1.5,1.618,1.809,2";

// The ratio text is a file format: its decimal separator is always ".".
inline constexpr std::string_view kRatioDecimalSeparator = ".";

// Splits a ratio text into its items: commas separate, so do blanks and control characters;
// two commas in a row give an empty item, as does a comma at the start or as the very last
// byte; a double-quoted item may hold commas and blanks, "" inside it standing for one quote.
std::vector<std::string> SplitRatioText(std::string_view text);

// One item as a number: a decimal, or a fraction of two integers ("1/3"). Throws Error with
// the text the user sees when the item does not convert.
double ParseRatio(std::string_view item);

struct RatioList {
    std::vector<std::string> labels;  // the items as written, quotes removed
    std::vector<double> values;       // ParseRatio of each label
};

// The whole text, or the first item's error: never a list that is only partly converted.
RatioList ParseRatioList(std::string_view text);

// The characters a ratio list is written with: digits, the decimal point, the comma between
// items and the fraction's slash.
inline constexpr std::string_view kRatioCharacters = "0123456789.,/";

// True when the text holds a character outside kRatioCharacters: the check a list passes
// before it is saved.
bool HasRefusedRatioCharacters(std::string_view text);

}  // namespace kestova
