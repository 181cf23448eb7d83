// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

// Numbers written as text: the price fields' "0.00", the chart's "#,##0.###" and the shortest
// exact form of the command line's CSV and JSON. Each takes the separators it writes.
namespace kestova {

// "0.00": two decimals (or `decimals`), halves away from zero decided on the decimal digits,
// no grouping.
std::string FormatPrice(long double value, std::string_view decimalSeparator = ".",
                        int decimals = 2);

// How many decimals the shortest text of `value` has, at least `least` and at most `most`:
// 3.859 has 3, 10 has `least`.
int DecimalsOf(double value, int least, int most);

// The most decimals a file's prices are written with: a crypto pair's 0.00001234.
inline constexpr int kMostPriceDecimals = 8;

// The decimals a file's prices are written with: the fewest, from 2 to kMostPriceDecimals, that
// write every price within a relative 1e-7 of itself. 1.10731 has 5; 1406.550049, the noise of
// a price kept as a single-precision float, has 2.
int DecimalsOfPrices(std::span<const double> prices);

// "#,##0.###": grouped thousands, at most three decimals, trailing zeros dropped.
std::string FormatLevel(double value, std::string_view decimalSeparator = ".",
                        std::string_view groupSeparator = ",");
// "#,##0.00" with `decimals` places: a level written as a file writes its prices; with 0 (the
// file's decimals unknown), "#,##0.###" as above.
std::string FormatLevel(double value, int decimals);

// "#,##0.###" with up to `most` decimals instead of three, trailing zeros dropped.
std::string FormatLevelUpTo(double value, int most, std::string_view decimalSeparator = ".",
                            std::string_view groupSeparator = ",");

// The most decimals levels are written with where no file says (the level chart, the command
// line's table).
inline constexpr int kMostLevelDecimals = 10;

// How many decimals "#,##0.###" needs to tell `values` apart: three, or more where three would
// write a value that is no 0 as 0, or two different values alike (levels of a price under
// 0.001), up to kMostLevelDecimals.
int DecimalsTellingApart(std::span<const double> values);

// Writes the shortest text that reads back as exactly `value`, in plain decimal notation for
// magnitudes from 1e-6 to 1e21 (what std::to_chars gives with chars_format::fixed) and in
// scientific notation beyond. Returns one past the last character; `out` needs 32 bytes.
// Fast for the short decimals that prices and levels mostly are.
char* WriteShortest(char* out, double value);

// WriteShortest as a string.
std::string ShortestText(double value);

}  // namespace kestova
