// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

// "#,##0.###": grouped thousands, at most three decimals, trailing zeros dropped.
std::string FormatLevel(double value, std::string_view decimalSeparator = ".",
                        std::string_view groupSeparator = ",");
// "#,##0.00" with `decimals` places: a level written as a file writes its prices; with 0 (the
// file's decimals unknown), "#,##0.###" as above.
std::string FormatLevel(double value, int decimals);

// Writes the shortest text that reads back as exactly `value`, in plain decimal notation for
// magnitudes from 1e-6 to 1e21 (what std::to_chars gives with chars_format::fixed) and in
// scientific notation beyond. Returns one past the last character; `out` needs 32 bytes.
// Fast for the short decimals that prices and levels mostly are.
char* WriteShortest(char* out, double value);

// WriteShortest as a string.
std::string ShortestText(double value);

}  // namespace kestova
