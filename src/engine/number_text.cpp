#include "number_text.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "error.h"

namespace kestova {
namespace {

// Exponent digits are read only while the exponent so far is below this; a digit left over
// makes the text invalid. Far beyond any double, it keeps "1e0000...0001" from running away.
constexpr int kExponentLimit = 500;

enum class Conversion { Ok, Invalid, OutOfRange };

struct Converted {
    Conversion status = Conversion::Invalid;
    long double value = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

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
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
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

// The decimal digits of a magnitude: value = 0.d1d2d3... x 10^pointPos.
struct DecimalDigits {
    std::string digits;
    int pointPos = 0;
};

// Parses the "d.ddde+X" form printed by printf or to_chars.
DecimalDigits FromScientific(std::string_view sci) {
    DecimalDigits d;
    const size_t e = sci.find_first_of("eE");
    for (char ch : sci.substr(0, e)) {
        if (IsDigit(ch)) {
            d.digits += ch;
        }
    }
    int exponent = 0;
    std::string_view exp = sci.substr(e + 1);
    if (!exp.empty() && exp.front() == '+') {
        exp.remove_prefix(1);
    }
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    d.pointPos = exponent + 1;
    return d;
}

struct FixedParts {
    std::string integer;   // at least one digit
    std::string fraction;  // exactly the number of decimals asked for
};

// Rounds to `decimals` places, halves away from zero, on the decimal digits themselves.
FixedParts RoundDigits(DecimalDigits d, int decimals) {
    std::string& digits = d.digits;
    const int keep = d.pointPos + decimals;
    if (keep < 0) {
        return {"0", std::string(static_cast<size_t>(decimals), '0')};
    }
    const bool up = keep < static_cast<int>(digits.size()) && digits[keep] >= '5';
    digits.resize(static_cast<size_t>(keep), '0');
    if (up) {
        int i = keep - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i--] = '0';
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++d.pointPos;
        } else {
            ++digits[i];
        }
    }
    FixedParts parts;
    if (d.pointPos <= 0) {
        parts.integer = "0";
        parts.fraction = std::string(static_cast<size_t>(-d.pointPos), '0') + digits;
    } else {
        parts.integer = digits.substr(0, static_cast<size_t>(d.pointPos));
        parts.fraction = digits.substr(static_cast<size_t>(d.pointPos));
    }
    const size_t firstNonZero = parts.integer.find_first_not_of('0');
    parts.integer = firstNonZero == std::string::npos ? "0" : parts.integer.substr(firstNonZero);
    return parts;
}

bool IsZero(const FixedParts& p) {
    return p.integer == "0" && p.fraction.find_first_not_of('0') == std::string::npos;
}

std::string NonFinite(long double value) {
    if (std::isnan(value)) {
        return "NAN";
    }
    return value < 0 ? "-INF" : "INF";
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

double StrToFloat(std::string_view text, std::string_view decimalSeparator) {
    return ToDouble(StrToExtended(text, decimalSeparator));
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

std::string FormatPrice(long double value, std::string_view decimalSeparator) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    // Eighteen significant digits: the extended value's own decimal digits, so that a typed
    // 2.675 rounds up as the user expects.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    const FixedParts parts = RoundDigits(FromScientific(buf), 2);
    std::string out = (value < 0 && !IsZero(parts)) ? "-" : "";
    out += parts.integer;
    out += decimalSeparator;
    out += parts.fraction;
    return out;
}

std::string FormatLevel(double value, std::string_view decimalSeparator,
                        std::string_view groupSeparator) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    // The shortest digits that read back as this double: what a person would write for it.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    FixedParts parts = RoundDigits(FromScientific(std::string_view(buf, res.ptr - buf)), 3);
    const bool negative = value < 0 && !IsZero(parts);
    while (!parts.fraction.empty() && parts.fraction.back() == '0') {
        parts.fraction.pop_back();
    }
    std::string out = negative ? "-" : "";
    const size_t len = parts.integer.size();
    for (size_t i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0) {
            out += groupSeparator;
        }
        out += parts.integer[i];
    }
    if (!parts.fraction.empty()) {
        out += decimalSeparator;
        out += parts.fraction;
    }
    return out;
}

char* WriteShortest(char* out, double value) {
    const double magnitude = std::fabs(value);
    // Below 1e9 a double is finer than a millionth, so at most one count of millionths M reads
    // back as the value. When one does, the value's shortest form is M / 10^6 with its
    // trailing zeros dropped: any shorter decimal that reads back is the same number.
    if (magnitude >= 1e-3 && magnitude < 1e9) {
        const double micro = value * 1e6;
        const auto guess = static_cast<int64_t>(micro + (micro < 0 ? -0.5 : 0.5));
        int64_t m = 0;
        int found = 0;
        for (int64_t k = guess - 1; k <= guess + 1; ++k) {
            if (static_cast<double>(k) / 1e6 == value) {
                m = k;
                ++found;
            }
        }
        if (found == 1) {
            int decimals = 6;
            while (decimals > 0 && m % 10 == 0) {
                m /= 10;
                --decimals;
            }
            char digits[24];
            char* end = std::to_chars(digits, digits + sizeof digits, m < 0 ? -m : m).ptr;
            const int count = static_cast<int>(end - digits);
            if (m < 0) {
                *out++ = '-';
            }
            if (count <= decimals) {  // 0.00ddd
                *out++ = '0';
                *out++ = '.';
                out = std::fill_n(out, decimals - count, '0');
                return std::copy(digits, end, out);
            }
            out = std::copy(digits, end - decimals, out);
            if (decimals > 0) {
                *out++ = '.';
                out = std::copy(end - decimals, end, out);
            }
            return out;
        }
    }
    const bool plain = magnitude >= 1e-6 && magnitude < 1e21;
    // Fixed notation in that range takes at most 25 characters.
    return plain ? std::to_chars(out, out + 32, value, std::chars_format::fixed).ptr
                 : std::to_chars(out, out + 32, value).ptr;
}

}  // namespace kestova
