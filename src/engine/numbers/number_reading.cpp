// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_reading.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/error.h"

namespace kestova {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// An optional sign at `i`, taken: true for a minus.
bool TakeSign(std::string_view s, size_t& i) {
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        return s[i++] == '-';
    }
    return false;
}

// Exponent digits are read only while the exponent so far is below this; a digit left over
// makes the text invalid. Far beyond any double, it keeps "1e0000...0001" from running away.
constexpr int kExponentLimit = 500;

enum class Conversion { Ok, Invalid, OutOfRange };

struct Converted {
    Conversion status = Conversion::Invalid;
    long double value = 0;
};

// strtold in the "C" locale, whatever locale the program runs in: the text handed to it is
// always rebuilt with a "." by the grammar check below.
long double CStrToLongDouble(const char* text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtold_l(text, nullptr, cLocale);
}

// Powers of ten that an extended value holds exactly (5^27 still fits in 64 bits).
constexpr int kExactPowers = 27;
const long double* ExactPowersOfTen() {
    static const auto table = [] {
        std::array<long double, kExactPowers + 1> powers{};
        long double p = 1;
        for (long double& entry : powers) {
            entry = p;
            p *= 10;
        }
        return powers;
    }();
    return table.data();
}

// The shared grammar: [sign] digits [sep digits] [(E|e) [sign] digits], at least one digit or
// the separator before the exponent, no blanks. Up to 19 significant digits with a small
// scale are converted directly: both the digits and the power of ten are exact in extended
// precision, so one correctly rounded multiplication or division gives what strtold gives.
// Anything longer is rebuilt in plain C form and handed to strtold.
Converted ConvertDecimal(std::string_view s, std::string_view sep) {
    size_t i = 0;
    const size_t n = s.size();
    const bool negative = TakeSign(s, i);
    uint64_t digits = 0;
    int significant = 0;  // digits after the leading zeros
    int fraction = 0;     // digits after the separator
    bool mantissa = false;
    const size_t intStart = i;
    while (i < n && IsDigit(s[i])) {
        if (significant > 0 || s[i] != '0') {
            digits = digits * 10 + static_cast<uint64_t>(s[i] - '0');
            ++significant;
        }
        ++i;
        mantissa = true;
    }
    const size_t intEnd = i;
    size_t fracStart = i;
    size_t fracEnd = i;
    if (!sep.empty() && s.substr(i, sep.size()) == sep) {
        i += sep.size();
        mantissa = true;
        fracStart = i;
        while (i < n && IsDigit(s[i])) {
            if (significant > 0 || s[i] != '0') {
                digits = digits * 10 + static_cast<uint64_t>(s[i] - '0');
                ++significant;
            }
            ++fraction;
            ++i;
        }
        fracEnd = i;
    }
    if (!mantissa) {
        return {};
    }
    int exponent = 0;
    bool negativeExponent = false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            negativeExponent = s[i] == '-';
            ++i;
        }
        while (i < n && IsDigit(s[i]) && exponent < kExponentLimit) {
            exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
    }
    if (i != n) {
        return {};
    }
    const int scale = (negativeExponent ? -exponent : exponent) - fraction;
    if (significant <= 19 && scale >= -kExactPowers && scale <= kExactPowers) {
        const long double m = static_cast<long double>(digits);
        const long double v =
            scale < 0 ? m / ExactPowersOfTen()[-scale] : m * ExactPowersOfTen()[scale];
        return {Conversion::Ok, negative ? -v : v};
    }
    std::string c;
    c.reserve(n + 8);
    if (negative) {
        c += '-';
    }
    c.append(s.substr(intStart, intEnd - intStart));
    c += '.';
    c.append(s.substr(fracStart, fracEnd - fracStart));
    c += '0';  // "5." and "." are complete numbers here, not in strtold's eyes
    c += negativeExponent ? "e-" : "e";
    c += std::to_string(exponent);
    const long double value = CStrToLongDouble(c.c_str());
    if (std::isinf(value)) {
        return {Conversion::OutOfRange, value};
    }
    return {Conversion::Ok, value};
}

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "'<text>' <what>", the form of the conversion errors.
std::string QuotedMessage(std::string_view text, std::string_view what) {
    std::string message = "'";
    message += text;
    message += "' ";
    message += what;
    return message;
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
    throw Error(QuotedMessage(text, "is not a valid integer value"));
}

// The common case of a price, read without extended precision: [sign] digits [. digits], at
// most 15 significant digits and at most 4 after the point, nothing else. The digits and the
// power of ten are exact doubles, so one division rounds correctly. The extended path rounds
// twice (to extended, then to double), which can only differ from once where the extended
// quotient lands on a midpoint between two doubles; for a quotient d / (2^s 5^s) that needs
// 5^s times a 54-bit odd number to pass 2^64, which takes s >= 5. So both give the same double.
bool ReadPlainDecimal(std::string_view s, double& out) {
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000};
    size_t i = 0;
    const size_t n = s.size();
    const bool negative = TakeSign(s, i);
    uint64_t digits = 0;
    int significant = 0;
    int fraction = 0;
    bool any = false;
    for (; i < n && IsDigit(s[i]); ++i) {
        digits = digits * 10 + static_cast<uint64_t>(s[i] - '0');
        significant += digits != 0;
        any = true;
    }
    if (i < n && s[i] == '.') {
        for (++i; i < n && IsDigit(s[i]); ++i) {
            digits = digits * 10 + static_cast<uint64_t>(s[i] - '0');
            significant += digits != 0;
            ++fraction;
            any = true;
        }
    }
    if (i != n || !any || significant > 15 || fraction > 4) {
        return false;
    }
    const double value = static_cast<double>(digits) / kPowers[fraction];
    out = negative ? -value : value;
    return true;
}

}  // namespace

long double StrToExtended(std::string_view text, std::string_view decimalSeparator) {
    const Converted c = ConvertDecimal(TrimSpaces(text), decimalSeparator);
    switch (c.status) {
        case Conversion::Ok:
            return c.value;
        case Conversion::OutOfRange:
            throw Error(kOverflowMessage);
        case Conversion::Invalid:
            break;
    }
    throw Error(QuotedMessage(text, "is not a valid floating point value"));
}

bool WithoutThousandsGrouping(std::string_view text, std::string_view groupSeparator,
                              std::string_view decimalSeparator, std::string& out) {
    if (groupSeparator.empty()) {
        return false;
    }
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    const size_t point =
        decimalSeparator.empty() ? std::string_view::npos : text.find(decimalSeparator, i);
    const size_t end = point == std::string_view::npos ? text.size() : point;
    size_t group = 0;
    bool anySeparator = false;
    for (size_t k = i; k < end;) {
        if (text.compare(k, groupSeparator.size(), groupSeparator) == 0) {
            if (group == 0 || (anySeparator && group != 3) || (!anySeparator && group > 3)) {
                return false;
            }
            anySeparator = true;
            group = 0;
            k += groupSeparator.size();
        } else if (IsDigit(text[k])) {
            ++group;
            ++k;
        } else {
            return false;
        }
    }
    if (!anySeparator || group != 3) {
        return false;
    }
    std::string plain(text.substr(0, end));
    for (size_t at = plain.find(groupSeparator); at != std::string::npos;
         at = plain.find(groupSeparator, at)) {
        plain.erase(at, groupSeparator.size());
    }
    plain.append(text.substr(end));
    out = std::move(plain);
    return true;
}

bool IsPastableNumber(std::string_view text, std::string_view decimalSeparator,
                      std::string_view groupSeparator) {
    // Blanks (and line ends, which a copied cell brings) around the number.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    std::string plain;
    if (WithoutThousandsGrouping(text, groupSeparator, decimalSeparator, plain)) {
        text = plain;
    }
    return ConvertDecimal(text, decimalSeparator).status == Conversion::Ok;
}

double StrToFloat(std::string_view text, std::string_view decimalSeparator) {
    double value = 0;
    if (decimalSeparator == "." && ReadPlainDecimal(text, value)) {
        return value;
    }
    return ToDouble(StrToExtended(text, decimalSeparator));
}

double ReadNumber(std::string_view text) {
    // The shape first: a digit before any exponent, and digits after an exponent mark.
    const std::string_view s = TrimSpaces(text);
    size_t i = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
    bool digit = false;
    for (; i < s.size() && (IsDigit(s[i]) || s[i] == '.'); ++i) {
        digit = digit || IsDigit(s[i]);
    }
    bool exponentDigits = true;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t k = i + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
            ++k;
        }
        exponentDigits = k < s.size() && IsDigit(s[k]);
    }
    if (!digit || !exponentDigits) {
        throw Error(QuotedMessage(text, "is not a valid floating point value"));
    }
    return StrToFloat(text);
}

int ReadWholeNumber(std::string_view text) {
    const std::string_view s = TrimSpaces(text);
    const size_t first = !s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (first == s.size() || !std::all_of(s.begin() + static_cast<long>(first), s.end(), IsDigit)) {
        throw Error(QuotedMessage(text, "is not a valid integer value"));
    }
    return StrToInt(s);
}

void ThrowNotADouble(long double value) {
    throw Error(std::isnan(value) ? kInvalidOperationMessage : kOverflowMessage);
}

int StrToInt(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t magnitude = 0;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X' ||
                  (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')))) {
        i += text[i] == '0' ? 2 : 1;
        if (i == n) {
            ThrowNotInteger(text);
        }
        int significant = 0;
        for (; i < n; ++i) {
            const int h = HexValue(text[i]);
            if (h < 0) {
                ThrowNotInteger(text);
            }
            if (magnitude != 0 || h != 0) {
                if (++significant > 8) {
                    ThrowNotInteger(text);
                }
            }
            magnitude = (magnitude << 4) | static_cast<uint32_t>(h);
        }
        // A 32-bit two's-complement pattern; the sign negates that pattern.
        const uint32_t pattern = negative ? 0u - magnitude : magnitude;
        return static_cast<int32_t>(pattern);
    }
    if (i == n) {
        ThrowNotInteger(text);
    }
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (; i < n; ++i) {
        if (!IsDigit(text[i])) {
            ThrowNotInteger(text);
        }
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > limit) {
            ThrowNotInteger(text);
        }
    }
    return static_cast<int>(negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value));
}

long double ReadPriceText(std::string_view text, std::string_view decimalSeparator) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return 0;
    }
    const bool negative =
        text.front() == '-' || (text.front() == '(' && text.find(')') == text.size() - 1);
    std::string kept;
    if (negative) {
        kept += '-';
    }
    const size_t prefix = kept.size();
    for (size_t i = 0; i < text.size();) {
        const char ch = text[i];
        if (!decimalSeparator.empty() &&
            text.substr(i, decimalSeparator.size()) == decimalSeparator) {
            kept += decimalSeparator;
            i += decimalSeparator.size();
            continue;
        }
        if (IsDigit(ch) || ch == 'e' || ch == 'E' ||
            (ch == '-' && i > 0 && (text[i - 1] == 'e' || text[i - 1] == 'E'))) {
            kept += ch;
        }
        ++i;
    }
    if (kept.size() == prefix) {
        return 0;
    }
    const Converted c = ConvertDecimal(kept, decimalSeparator);
    return c.status == Conversion::Ok ? c.value : 0;
}

}  // namespace kestova
