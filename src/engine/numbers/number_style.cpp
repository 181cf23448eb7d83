// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/number_style.h"

#include <algorithm>

#include "base/error.h"
#include "base/text_check.h"
#include "numbers/number_reading.h"

namespace kestova {
namespace {

// Turns table cells such as "$1,234.50" or "1.234,50" into doubles, where the currency mark, the
// grouping and the decimal mark can differ from file to file. BareNumber strips a cell down to its
// digits and marks, EvidenceOf judges from such a stripped text which mark is the decimal one, and
// ReadInStyle converts a cell once a style is settled, stripping it itself. A cell that doesn't
// fit the style is refused with false rather than read some other way. No state is kept between
// calls.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// The digits of `s` grouped in threes by `group` before any decimal part: "1,234,567".
bool GroupedInThrees(std::string_view whole, char group) {
    size_t start = 0;
    bool first = true;
    for (;;) {
        const size_t end = whole.find(group, start);
        const std::string_view part = whole.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // AllDigits refuses an empty part, so ",123", "1,,234" and "1,234," all fail here.
        if (!AllDigits(part) || (first ? part.size() > 3 : part.size() != 3)) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        first = false;
        start = end + 1;
    }
}

}  // namespace

std::string_view BareNumber(std::string_view cell, bool* negative) {
    static constexpr std::string_view kCurrencies[] = {
        "US$",
        "HK$",
        "NT$",
        "R$",
        "A$",
        "C$",
        "S$",
        "$",
        "\xE2\x82\xAC" /* € */,
        "\xC2\xA5" /* ¥ */,
        "\xEF\xBF\xA5" /* ￥ */,
        "\xC2\xA3" /* £ */,
        "\xE2\x82\xA9" /* ₩ */,
        "\xE2\x82\xB9" /* ₹ */,
        "\xE2\x82\xBD" /* ₽ */,
        "USD",
        "EUR",
        "CNY",
        "RMB",
    };
    std::string_view s = Trimmed(cell);
    // The common cell: a number of digits and marks alone, without a sign, currency or percent.
    if (!s.empty() && IsDigit(s.front()) && IsDigit(s.back())) {
        if (negative) {
            *negative = false;
        }
        return s;
    }
    bool minus = false;
    auto takeSign = [&] {
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            minus = minus || s.front() == '-';
            s = Trimmed(s.substr(1));
        }
    };
    takeSign();
    for (const std::string_view currency : kCurrencies) {
        if (s.starts_with(currency)) {
            s = Trimmed(s.substr(currency.size()));
            takeSign();  // "$-1.50"
            break;
        }
        if (s.ends_with(currency)) {
            s = Trimmed(s.substr(0, s.size() - currency.size()));
            break;
        }
    }
    if (s.ends_with('%')) {
        s = Trimmed(s.substr(0, s.size() - 1));
    }
    if (negative) {
        *negative = minus;
    }
    return s;
}

// Expects the sign and currency already gone: "-1.50" gives None because "-1" isn't all digits.
DecimalEvidence EvidenceOf(std::string_view bare) {
    const std::string_view s = bare;
    const size_t point = s.rfind('.');
    const size_t comma = s.rfind(',');
    if (point != std::string_view::npos && comma != std::string_view::npos) {
        // With both marks present the later one is the decimal: "1,234.5" gives Point, "1.234,5"
        // gives Comma.
        return point > comma ? DecimalEvidence::Point : DecimalEvidence::Comma;
    }
    const size_t mark = point != std::string_view::npos ? point : comma;
    if (mark == std::string_view::npos) {
        return DecimalEvidence::None;
    }
    const char c = s[mark];
    const DecimalEvidence decimal = c == '.' ? DecimalEvidence::Point : DecimalEvidence::Comma;
    const DecimalEvidence grouping = c == '.' ? DecimalEvidence::Comma : DecimalEvidence::Point;
    if (std::count(s.begin(), s.end(), c) > 1) {
        // A mark that repeats can only be grouping, which makes the other one the decimal.
        return GroupedInThrees(s, c) ? grouping : DecimalEvidence::None;  // 1,234,567
    }
    const std::string_view whole = s.substr(0, mark);
    const std::string_view fraction = s.substr(mark + 1);
    if (!AllDigits(fraction) || (!whole.empty() && !AllDigits(whole))) {
        return DecimalEvidence::None;
    }
    // Grouping takes one to three digits before the mark, not a leading 0, and three after.
    const bool couldGroup =
        fraction.size() == 3 && !whole.empty() && whole.size() <= 3 && whole.front() != '0';
    // "1,234" could be either and gives None, while "0,123", "1234,567" and "12,5" can't be
    // grouped and give Comma.
    return couldGroup ? DecimalEvidence::None : decimal;
}

bool IsMissingMark(std::string_view cell) {
    static constexpr std::string_view kMissing[] = {"",
                                                    ".",
                                                    "-",
                                                    "--",
                                                    "---",
                                                    "null",
                                                    "nan",
                                                    "n/a",
                                                    "na",
                                                    "n.a.",
                                                    "#n/a",
                                                    "none",
                                                    "nil",
                                                    "\xE2\x80\x94" /* — */,
                                                    "\xEF\xBC\x8D" /* － */};
    // A blank cell trims to the empty entry and so counts as missing.
    const std::string_view text = Trimmed(cell);
    return std::any_of(std::begin(kMissing), std::end(kMissing), [&](std::string_view missing) {
        return SameIgnoringAsciiCase(text, missing);
    });
}

bool ReadInStyle(std::string_view cell, const NumberStyle& style, double& out) {
    if (ReadPlainPrice(cell, style.decimal, out)) {
        return true;
    }
    // The common case: digits and at most a point, in a file of decimal points.
    if (style.decimal == '.' && !cell.empty() && IsDigit(cell.front()) && IsDigit(cell.back()) &&
        cell.find(',') == std::string_view::npos) {
        // With a digit at both ends there is nothing for BareNumber to strip, so a failure here is
        // final.
        try {
            out = StrToFloat(cell);
            return true;
        } catch (const Error&) {
            return false;
        }
    }
    bool negative = false;
    const std::string_view bare = BareNumber(cell, &negative);
    if (bare.empty()) {
        return false;
    }
    const char group = style.Group();
    const size_t decimal = bare.find(style.decimal);
    if (decimal != std::string_view::npos &&
        bare.find(style.decimal, decimal + 1) != std::string_view::npos) {
        return false;  // two decimal marks
    }
    const std::string_view whole = bare.substr(0, decimal);
    // Grouping is optional: the check runs only when a group mark occurs, since GroupedInThrees
    // would refuse a plain "1234".
    if (whole.find(group) != std::string_view::npos && !GroupedInThrees(whole, group)) {
        return false;
    }
    if (decimal != std::string_view::npos &&
        bare.substr(decimal + 1).find(group) != std::string_view::npos) {
        return false;  // a group mark after the decimal mark: the other style
    }
    std::string plain;
    plain.reserve(bare.size() + 1);
    if (negative) {
        plain += '-';
    }
    // Rebuilds the text in the form ReadNumber takes: with ',' as decimal and '.' as group,
    // "1.234,50" becomes "1234.50".
    for (const char c : bare) {
        if (c == group) {
            continue;
        }
        plain += c == style.decimal ? '.' : c;
    }
    try {
        // ReadNumber refuses leftovers such as "." or "1e", and out is assigned only after it
        // returns.
        out = ReadNumber(plain);
        return true;
    } catch (const Error&) {
        return false;
    }
}

}  // namespace kestova
