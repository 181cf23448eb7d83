// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <string>
#include <string_view>

// Numbers read from text: the strict conversions of the ratio list and the command line, and
// the forgiving reading rule of the price fields. Each takes the decimal separator, so the
// caller decides between the user's locale and the fixed "." of a file format.
namespace kestova {

// Decimal conversion: optional blanks around, optional sign, digits with an optional fraction
// ("." alone is 0), optional exponent whose digits may be absent. Computed in extended
// precision. Throws Error("'<text>' is not a valid floating point value") for anything else.
// A value beyond the extended range throws Error(kOverflowMessage).
long double StrToExtended(std::string_view text, std::string_view decimalSeparator = ".");

// StrToExtended, then rounded to a double; beyond the double range throws kOverflowMessage.
double StrToFloat(std::string_view text, std::string_view decimalSeparator = ".");

// A number as data files and the command line write it: StrToFloat's grammar with "." for
// the decimal point, where the part before the exponent holds a digit and an exponent mark is
// followed by digits: ".", "-.", "1e" and "1e+" are no numbers here. The same error otherwise.
double ReadNumber(std::string_view text);

// A whole number as the command line writes it: optional blanks around, an optional sign and
// decimal digits within the 32-bit range; no hexadecimal. Throws
// Error("'<text>' is not a valid integer value").
int ReadWholeNumber(std::string_view text);

// Integer conversion: optional leading blanks, optional sign, decimal digits within the 32-bit
// range or a hexadecimal pattern after "$", "x", "X", "0x" or "0X" with at most eight
// significant digits. Throws Error("'<text>' is not a valid integer value").
int StrToInt(std::string_view text);

// Rounds an extended value to a double, throwing kOverflowMessage when it does not fit (and
// kInvalidOperationMessage for a NaN). Inline: the batch mode calls it for every level.
[[noreturn]] void ThrowNotADouble(long double value);
inline double ToDouble(long double value) {
    const double d = static_cast<double>(value);
    if (!std::isfinite(d)) [[unlikely]] {
        ThrowNotADouble(value);
    }
    return d;
}

// The text without its thousands separators, where they group the whole part in threes
// ("10,015.00" for "," and "."): true with `out` set; false, `out` untouched, where the text
// has no separator or uses it any other way.
bool WithoutThousandsGrouping(std::string_view text, std::string_view groupSeparator,
                              std::string_view decimalSeparator, std::string& out);

// Whether a pasted text is a number: the strict decimal grammar of StrToExtended, blanks
// around allowed, thousands grouped in threes allowed.
bool IsPastableNumber(std::string_view text, std::string_view decimalSeparator,
                      std::string_view groupSeparator);

// The price fields' reading rule: never fails; anything that is not a number reads as 0.
// The caller handles the empty text (which also resets the field's text).
long double ReadPriceText(std::string_view text, std::string_view decimalSeparator = ".");

}  // namespace kestova
