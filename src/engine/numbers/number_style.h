// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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

// Reads a cell in the file's style into `out`: false where it is no number in that style (a
// cell that contradicts it among them: "1,260.00" where the decimal mark is a comma).
bool ReadInStyle(std::string_view cell, const NumberStyle& style, double& out);

}  // namespace kestova
