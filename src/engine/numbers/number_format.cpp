// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Exact arithmetic for the shortest digits: a significand times a power of ten up to 10^21
// takes at most 125 bits.
__extension__ typedef unsigned __int128 Wide;

constexpr uint64_t kPow10[20] = {1,
                                 10,
                                 100,
                                 1000,
                                 10000,
                                 100000,
                                 1000000,
                                 10000000,
                                 100000000,
                                 1000000000,
                                 10000000000,
                                 100000000000,
                                 1000000000000,
                                 10000000000000,
                                 100000000000000,
                                 1000000000000000,
                                 10000000000000000,
                                 100000000000000000,
                                 1000000000000000000,
                                 10000000000000000000u};

// The number of decimal digits of `n`.
int DigitCount(uint64_t n) {
    const int guess = (std::bit_width(n | 1) * 1233) >> 12;  // 1233 / 2^12: log10(2), a bit less
    return guess + (n >= kPow10[guess] ? 1 : 0);
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the eight digits of `n` < 10^8, leading zeros and all, without a division: `t` holds
// n / 10^6 as a fixed-point number with 32 bits of fraction, so its integer part is the first
// two digits and each multiplication of the fraction by 100 brings the next two up. The
// constant is 2^48 / 10^6 rounded up, and the 1 added makes every n < 10^8 come out right
// (each of them was checked against printf when this was written).
void WriteEightDigits(char* out, uint32_t n) {
    uint64_t t = ((uint64_t{n} * 281'474'977) >> 16) + 1;
    for (int k = 0; k < 4; ++k) {
        std::memcpy(out + 2 * k, kDigitPairs + 2 * (t >> 32), 2);
        t = (t & 0xFFFF'FFFF) * 100;
    }
}

// Writes the `length` digits of `n` at `out`: eight at a time from the right, then the first
// ones two at a time.
void WriteDigits(char* out, uint64_t n, int length) {
    char* at = out + length;
    while (n >= 100'000'000) {
        at -= 8;
        WriteEightDigits(at, static_cast<uint32_t>(n % 100'000'000));
        n /= 100'000'000;
    }
    auto rest = static_cast<uint32_t>(n);
    while (rest >= 100) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * (rest % 100), 2);
        rest /= 100;
    }
    if (rest >= 10) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * rest, 2);
    } else {
        *--at = static_cast<char>('0' + rest);
    }
}

// Writes count x 10^-decimals in fixed notation.
char* WriteFixed(char* out, uint64_t count, int decimals) {
    const int length = DigitCount(count);
    if (decimals <= 0) {
        WriteDigits(out, count, length);
        return std::fill_n(out + length, -decimals, '0');
    }
    if (length <= decimals) {  // 0.00ddd
        const int lead = 2 + decimals - length;
        out[0] = '0';
        out[1] = '.';
        std::fill(out + 2, out + lead, '0');
        WriteDigits(out + lead, count, length);
        return out + lead + length;
    }
    // The digits one place right, then the integer's (the shorter part of a price) moved one
    // place left for the point.
    WriteDigits(out + 1, count, length);
    const int integer = length - decimals;
    if (std::endian::native == std::endian::little && integer < 8) {
        // In one word of eight bytes: the integer's digits from one place right, the bytes
        // after them as they are.
        uint64_t moved;
        uint64_t kept;
        std::memcpy(&moved, out + 1, sizeof moved);
        std::memcpy(&kept, out, sizeof kept);
        const uint64_t mask = (uint64_t{1} << (8 * integer)) - 1;
        const uint64_t word = (moved & mask) | (kept & ~mask);
        std::memcpy(out, &word, sizeof word);
    } else {
        std::memmove(out, out + 1, static_cast<size_t>(integer));
    }
    out[integer] = '.';
    return out + length + 1;
}

// The shortest decimal that reads back as a positive normal double in [1e-3, 1e9), and of
// those the nearest to it (a tie to the even one), written in fixed notation.
//
// The value is m x 2^e. Scaled by 10^k so that it lies in [10^17, 10^19), the doubles that
// read back as it span at least 11 units, and its bounds and itself are exact rationals over
// a power of two, so integer division gives them exactly. The digits kept are those of the
// largest power of ten with a multiple between the bounds.
char* WriteShortestDigits(char* out, double magnitude) {
    uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);  // magnitude = m / 2^shift
    // k: 10^17 <= magnitude x 10^k < 10^19. The magnitude lies in [2^b, 2^(b+1)), so the
    // floor of its logarithm is that of b x log10(2) or one more; 78913 / 2^18 is log10(2) to
    // within 2e-7, close enough for |b| <= 10.
    const int b = 52 - shift;
    const int k = 17 - ((b * 78913) >> 18);
    const Wide scale = k <= 19 ? Wide{kPow10[k]} : Wide{kPow10[19]} * kPow10[k - 19];
    // Four times the value and its bounds; the lower bound is nearer at a power of two.
    const Wide lower4 = Wide{4 * m - (m == (uint64_t{1} << 52) ? 1 : 2)} * scale;
    const Wide upper4 = Wide{4 * m + 2} * scale;
    const Wide exact = Wide{m} * scale;
    const int shift4 = shift + 2;
    const Wide mask4 = (Wide{1} << shift4) - 1;
    // A value exactly on a bound reads back as the double of even significand.
    const bool boundsRead = (m & 1) == 0;
    uint64_t low = static_cast<uint64_t>(lower4 >> shift4);
    if ((lower4 & mask4) != 0 || !boundsRead) {
        ++low;
    }
    uint64_t high = static_cast<uint64_t>(upper4 >> shift4);
    if ((upper4 & mask4) == 0 && !boundsRead) {
        --high;
    }
    // The digits dropped from the exact value: the last of them, and whether any after it
    // (or the exact value's fraction) is no zero, to round it to the nearest, a tie to even.
    uint64_t count = static_cast<uint64_t>(exact >> shift);
    const Wide fraction = exact & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    int p = 0;  // digits dropped
    unsigned last = 0;
    bool beyond = false;  // something after the last digit dropped
    while ((low + 9) / 10 <= high / 10) {
        low = (low + 9) / 10;
        high /= 10;
        beyond = beyond || last != 0;
        last = static_cast<unsigned>(count % 10);
        count /= 10;
        ++p;
    }
    bool up;
    if (p == 0) {
        up = fraction > half || (fraction == half && (count & 1) != 0);
    } else {
        beyond = beyond || fraction != 0;
        up = last > 5 || (last == 5 && (beyond || (count & 1) != 0));
    }
    count += up ? 1 : 0;
    // The nearest multiple of 10^p, or the one beside it that lies between the bounds.
    if (count < low) {
        count = low;
    } else if (count > high) {
        count = high;
    }
    return WriteFixed(out, count, k - p);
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
    // That M is the value times 10^6 rounded: if value = M / 10^6 rounded, the product is off
    // from M by at most |M| * 2.3e-16 < 0.25 (|M| < 10^15), so one division decides.
    if (magnitude >= 1e-3 && magnitude < 1e9) {
        const double micro = value * 1e6;
        int64_t m = static_cast<int64_t>(micro + (micro < 0 ? -0.5 : 0.5));
        if (static_cast<double>(m) / 1e6 == value) {
            int decimals = 6;
            while (decimals > 0 && m % 10 == 0) {
                m /= 10;
                --decimals;
            }
            if (m < 0) {
                *out++ = '-';
            }
            return WriteFixed(out, static_cast<uint64_t>(m < 0 ? -m : m), decimals);
        }
        if (value < 0) {
            *out++ = '-';
        }
        return WriteShortestDigits(out, magnitude);
    }
    if (magnitude == 0) {  // the levels a mode has none for
        if (std::signbit(value)) {
            *out++ = '-';
        }
        *out++ = '0';
        return out;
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
