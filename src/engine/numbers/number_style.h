// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Numbers as price files write them: the decimal mark a file uses, decided from all its number
// cells, thousands grouped, currency signs and percent signs around them, and the marks of a
// price that is missing.
namespace kestova {

// A file's decimal mark; the other mark, where it groups thousands in threes, is read past.
struct NumberStyle {
    char decimal = '.';
    char Group() const { return decimal == '.' ? ',' : '.'; }
};

// What one cell's bare number says of the decimal mark. "1,25" and "1.260,00" say a comma,
// "1.5", "0.125" and "1,260.00" a point; "1,255", "127.455" and "1234" say nothing.
enum class DecimalEvidence { None, Point, Comma };
DecimalEvidence EvidenceOf(std::string_view bare);

// The number in a cell without what exports write around it: blanks, a sign (said in
// `negative`), a currency sign or code ($, R$, €, ¥, £, US$...), a trailing percent sign.
std::string_view BareNumber(std::string_view cell, bool* negative = nullptr);

// Whether a cell is a price's mark that it is missing: empty, ".", "-", "--", "null", "NaN",
// "N/A", "#N/A", "none" and the like.
bool IsMissingMark(std::string_view cell);

// The common price cell, read in a few instructions: digits, then perhaps the decimal mark
// and one to four digits, fewer than 16 significant digits, nothing else. False for any
// other cell, which ReadInStyle reads to the same double or refuses: the digits and the power
// of ten are exact doubles, and one division rounds them correctly.
inline bool ReadPlainPrice(std::string_view cell, char decimal, double& out) {
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000};
    const size_t n = cell.size();
    if (n == 0 || n > 16) {
        return false;
    }
    uint64_t digits = 0;
    size_t i = 0;
    for (; i < n; ++i) {
        const unsigned digit = static_cast<unsigned char>(cell[i]) - unsigned{'0'};
        if (digit > 9) {
            break;
        }
        digits = digits * 10 + digit;
    }
    size_t fraction = 0;
    if (i < n) {
        if (i == 0 || cell[i] != decimal) {
            return false;
        }
        fraction = n - i - 1;
        if (fraction == 0 || fraction > 4) {
            return false;
        }
        for (++i; i < n; ++i) {
            const unsigned digit = static_cast<unsigned char>(cell[i]) - unsigned{'0'};
            if (digit > 9) {
                return false;
            }
            digits = digits * 10 + digit;
        }
    }
    if (digits >= 1'000'000'000'000'000) {
        return false;
    }
    out = static_cast<double>(digits) / kPowers[fraction];
    return true;
}

// Reads a cell in the file's style into `out`: false where it is no number in that style (a
// cell that contradicts it among them: "1,260.00" where the decimal mark is a comma).
bool ReadInStyle(std::string_view cell, const NumberStyle& style, double& out);

}  // namespace kestova
