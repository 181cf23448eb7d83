// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kestova {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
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

std::string FormatPrice(long double value, std::string_view decimalSeparator, int decimals) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    // Eighteen significant digits: the extended value's own decimal digits, so that a typed
    // 2.675 rounds up as the user expects.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    const FixedParts parts = RoundDigits(FromScientific(buf), decimals);
    std::string out = (value < 0 && !IsZero(parts)) ? "-" : "";
    out += parts.integer;
    out += decimalSeparator;
    out += parts.fraction;
    return out;
}

int DecimalsOf(double value, int least, int most) {
    if (!std::isfinite(value) || value == 0) {
        return least;
    }
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const DecimalDigits d = FromScientific(std::string_view(buf, res.ptr - buf));
    const int decimals = static_cast<int>(d.digits.size()) - d.pointPos;
    return std::clamp(decimals, least, most);
}

int DecimalsOfPrices(std::span<const double> prices) {
    int decimals = 2;
    double scale = 100;
    for (const double price : prices) {
        if (!std::isfinite(price) || price == 0) {
            continue;
        }
        const double magnitude = std::fabs(price);
        // A price read from text is within a relative 1e-7 of its decimals where it has that
        // many; what lies beyond is the noise of a single-precision float (1406.550049).
        while (decimals < kMostPriceDecimals && magnitude * scale < 1e15 &&
               std::fabs(std::round(magnitude * scale) / scale - magnitude) > magnitude * 1e-7) {
            ++decimals;
            scale *= 10;
        }
        if (decimals == kMostPriceDecimals) {
            break;
        }
    }
    return decimals;
}

namespace {

// Grouped thousands; `decimals` places exactly, or (below 0) at most -`decimals` places,
// trailing zeros dropped.
std::string GroupedLevel(double value, int decimals, std::string_view decimalSeparator,
                         std::string_view groupSeparator) {
    if (!std::isfinite(value)) {
        return NonFinite(value);
    }
    // The shortest digits that read back as this double: what a person would write for it.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    FixedParts parts = RoundDigits(FromScientific(std::string_view(buf, res.ptr - buf)),
                                   decimals < 0 ? -decimals : decimals);
    const bool negative = value < 0 && !IsZero(parts);
    if (decimals < 0) {
        while (!parts.fraction.empty() && parts.fraction.back() == '0') {
            parts.fraction.pop_back();
        }
    } else {
        parts.fraction.resize(static_cast<size_t>(decimals), '0');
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

}  // namespace

std::string FormatLevel(double value, std::string_view decimalSeparator,
                        std::string_view groupSeparator) {
    return GroupedLevel(value, -3, decimalSeparator, groupSeparator);
}

std::string FormatLevel(double value, int decimals) {
    return GroupedLevel(value, decimals > 0 ? decimals : -3, ".", ",");
}

std::string FormatLevelUpTo(double value, int most, std::string_view decimalSeparator,
                            std::string_view groupSeparator) {
    return GroupedLevel(value, -std::max(most, 0), decimalSeparator, groupSeparator);
}

int DecimalsTellingApart(std::span<const double> values) {
    std::vector<double> sorted;
    double largest = 0;
    for (const double v : values) {
        if (std::isfinite(v)) {
            sorted.push_back(v);
            largest = std::max(largest, std::fabs(v));
        }
    }
    std::sort(sorted.begin(), sorted.end());
    // Values apart by less than this are one value computed two ways (11.91 and
    // 11.910000000000002): no more decimals are asked for them.
    const double alike = largest * 1e-9;
    for (int decimals = 3; decimals < kMostLevelDecimals; ++decimals) {
        bool apart = true;
        for (size_t i = 0; i < sorted.size() && apart; ++i) {
            const std::string text = FormatLevelUpTo(sorted[i], decimals);
            if (sorted[i] != 0 && (text == "0" || text == "-0")) {
                apart = false;  // a level that is no 0 written as 0
            } else if (i > 0 && sorted[i] - sorted[i - 1] > alike &&
                       text == FormatLevelUpTo(sorted[i - 1], decimals)) {
                apart = false;  // two levels written alike
            }
        }
        if (apart) {
            return decimals;
        }
    }
    return kMostLevelDecimals;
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

std::string ShortestText(double value) {
    char buf[32];
    return std::string(buf, WriteShortest(buf, value));
}

}  // namespace kestova
