// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/date_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "base/error.h"
#include "base/text_check.h"
#include "reading/delimited_text.h"

namespace kestova {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(int64_t year, unsigned month) {
    static constexpr std::array<unsigned, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// POSIX's rule for two-digit years.
int64_t FullYear(int64_t year, size_t digits) {
    if (digits > 2) {
        return year;
    }
    return year >= 69 ? 1900 + year : 2000 + year;
}

// A cursor over the text of one date.
class Scanner {
public:
    explicit Scanner(std::string_view text) : s_(text) {}
    bool AtEnd() const { return p_ == s_.size(); }
    char Peek() const { return AtEnd() ? '\0' : s_[p_]; }
    size_t Position() const { return p_; }
    void Seek(size_t position) { p_ = position; }
    void Skip() { ++p_; }
    bool Take(char c) {
        if (Peek() != c) {
            return false;
        }
        ++p_;
        return true;
    }
    size_t SkipBlanks() {
        const size_t start = p_;
        while (!AtEnd() && (s_[p_] == ' ' || s_[p_] == '\t')) {
            ++p_;
        }
        return p_ - start;
    }
    // Up to `most` digits, at least `least`; their count in `digits`.
    bool Number(int64_t& value, size_t least, size_t most, size_t* digits = nullptr) {
        size_t n = 0;
        value = 0;
        while (n < most && !AtEnd() && IsDigit(s_[p_])) {
            value = value * 10 + (s_[p_] - '0');
            ++p_;
            ++n;
        }
        if (digits) {
            *digits = n;
        }
        return n >= least;
    }
    std::string_view Word() {
        const size_t start = p_;
        while (!AtEnd() && IsAlpha(s_[p_])) {
            ++p_;
        }
        return s_.substr(start, p_ - start);
    }
    // The next byte run of digits, without moving.
    size_t DigitsAhead() const {
        size_t n = 0;
        while (p_ + n < s_.size() && IsDigit(s_[p_ + n])) {
            ++n;
        }
        return n;
    }

private:
    std::string_view s_;
    size_t p_ = 0;
};

// 1 to 12 for an English month's name or its abbreviation, any case ("Sept" too); else 0.
unsigned MonthNamed(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kNames = {
        "january", "february", "march",     "april",   "may",      "june",
        "july",    "august",   "september", "october", "november", "december"};
    if (word.size() < 3) {
        return 0;
    }
    if (word.size() == 3) {  // the common case, Sep: one lower-cased key against twelve
        const char key[3] = {AsciiLower(word[0]), AsciiLower(word[1]), AsciiLower(word[2])};
        for (unsigned m = 0; m < kNames.size(); ++m) {
            if (kNames[m][0] == key[0] && kNames[m][1] == key[1] && kNames[m][2] == key[2]) {
                return m + 1;
            }
        }
        return 0;
    }
    for (unsigned m = 0; m < kNames.size(); ++m) {
        const std::string_view name = kNames[m];
        if (SameIgnoringAsciiCase(word, name) || SameIgnoringAsciiCase(word, name.substr(0, 3)) ||
            (m == 8 && SameIgnoringAsciiCase(word, "sept"))) {
            return m + 1;
        }
    }
    return 0;
}

struct Parts {
    int64_t year = 0;
    int64_t month = 0;
    int64_t day = 0;
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    int64_t millisecond = 0;
    int64_t offsetMinutes = 0;  // east of UTC
};

bool ToMoment(const Parts& p, Moment& moment) {
    if (p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, static_cast<unsigned>(p.month)) || p.hour > 23 ||
        p.minute > 59 || p.second > 60 || p.year < 1 || p.year > 9999) {
        return false;
    }
    const int64_t days =
        DaysFromCivil(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day));
    moment = days * kMsPerDay +
             ((p.hour * 60 + p.minute - p.offsetMinutes) * 60 + p.second) * 1000 + p.millisecond;
    return true;
}

// AM or PM after a time, any case, with or without the blank before it and the dots in it.
bool ReadMeridiem(Scanner& in, Parts& p, bool required) {
    const size_t start = in.Position();
    in.SkipBlanks();
    std::string word;
    for (const char c : in.Word()) {
        word += AsciiLower(c);
    }
    if ((word == "a" || word == "p") && in.Take('.') && AsciiLower(in.Peek()) == 'm') {
        in.Skip();  // a.m., p.m.
        in.Take('.');
        word += 'm';
    }
    if (word != "am" && word != "pm") {
        in.Seek(start);  // something else follows: an offset, or nothing
        return !required;
    }
    if (p.hour < 1 || p.hour > 12) {
        return false;
    }
    p.hour = p.hour % 12 + (word == "pm" ? 12 : 0);
    return true;
}

// Z, or +HH:MM, +HHMM or +HH (also -).
bool ReadOffset(Scanner& in, Parts& p) {
    if (in.Take('Z') || in.Take('z')) {
        return true;
    }
    const char sign = in.Peek();
    if (sign != '+' && sign != '-') {
        return true;  // none
    }
    in.Skip();
    int64_t hours = 0;
    int64_t minutes = 0;
    if (!in.Number(hours, 2, 2)) {
        return false;
    }
    in.Take(':');
    if (IsDigit(in.Peek()) && !in.Number(minutes, 2, 2)) {
        return false;
    }
    if (hours > 14 || minutes > 59) {
        return false;
    }
    p.offsetMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// A time of day: H[:MM[:SS[.fff]]] with AM/PM, or HH:MM[:SS[.fff]], or, when `compact`,
// HHMM or HHMMSS; then an optional offset. The whole text must be used.
bool ReadTime(Scanner& in, Parts& p, bool compact) {
    size_t digits = 0;
    const size_t ahead = in.DigitsAhead();
    if (compact && (ahead == 4 || ahead == 6)) {
        in.Number(p.hour, 2, 2);
        in.Number(p.minute, 2, 2);
        if (ahead == 6) {
            in.Number(p.second, 2, 2);
        }
    } else {
        if (!in.Number(p.hour, 1, 2, &digits)) {
            return false;
        }
        if (in.Take(':')) {
            if (!in.Number(p.minute, 2, 2)) {
                return false;
            }
            if (in.Take(':')) {
                if (!in.Number(p.second, 2, 2)) {
                    return false;
                }
                if (in.Take('.') || in.Take(',')) {
                    int64_t fraction = 0;
                    size_t n = 0;
                    if (!in.Number(fraction, 1, 9, &n)) {
                        return false;
                    }
                    for (; n < 3; ++n) {
                        fraction *= 10;
                    }
                    for (; n > 3; --n) {
                        fraction /= 10;
                    }
                    p.millisecond = fraction;
                }
            }
            if (!ReadMeridiem(in, p, false)) {
                return false;
            }
        } else if (!ReadMeridiem(in, p, true)) {
            return false;  // an hour alone needs AM or PM
        }
    }
    in.SkipBlanks();
    return ReadOffset(in, p) && (in.SkipBlanks(), in.AtEnd());
}

// What may follow a date: nothing, or T or blanks and a time.
bool ReadTimeAfterDate(Scanner& in, Parts& p) {
    if (in.AtEnd()) {
        return true;
    }
    if (!in.Take('T') && !in.Take('t') && in.SkipBlanks() == 0) {
        return false;
    }
    if (in.AtEnd()) {
        return true;
    }
    return ReadTime(in, p, false);
}

// The file's time column, where it has one.
bool ReadSeparateTime(std::string_view time, Parts& p) {
    const std::string_view text = Trimmed(time);
    if (text.empty()) {
        return true;
    }
    Scanner in(text);
    return ReadTime(in, p, true);
}

DateStatus Finish(Scanner& in, Parts& p, std::string_view time, Moment& moment) {
    if (!ReadTimeAfterDate(in, p)) {
        return DateStatus::Invalid;
    }
    return ReadSeparateTime(time, p) && ToMoment(p, moment) ? DateStatus::Read
                                                            : DateStatus::Invalid;
}

// The fields of a date whose year comes last (03/04/2024, 3.4.24, 03-04-2024).
struct YearLast {
    int64_t first = 0;
    int64_t second = 0;
    int64_t year = 0;
    size_t yearDigits = 0;
};

bool ReadYearLast(Scanner& in, char& separator, YearLast& d) {
    if (!in.Number(d.first, 1, 2)) {
        return false;
    }
    separator = in.Peek();
    if (separator != '/' && separator != '.' && separator != '-') {
        return false;
    }
    in.Skip();
    if (!in.Number(d.second, 1, 2) || !in.Take(separator)) {
        return false;
    }
    return in.Number(d.year, 2, 4, &d.yearDigits) && d.yearDigits != 3 && !IsDigit(in.Peek());
}

// YYYYMMDDHHMM or YYYYMMDDHHMMSS, where the digits make one (a year from 1900 to 2199).
bool ReadCompactDateTime(std::string_view text, Moment& moment) {
    Scanner in(text);
    Parts p;
    in.Number(p.year, 4, 4);
    in.Number(p.month, 2, 2);
    in.Number(p.day, 2, 2);
    in.Number(p.hour, 2, 2);
    in.Number(p.minute, 2, 2);
    if (text.size() == 14) {
        in.Number(p.second, 2, 2);
    }
    return p.year >= 1900 && p.year <= 2199 && ToMoment(p, moment);
}

DateStatus ReadKnownDate(std::string_view text, std::string_view time, DayOrder order,
                         Moment& moment, DateShape* shape) {
    Parts p;
    Scanner in(text);
    const size_t digits = in.DigitsAhead();
    if (digits == text.size() && (digits == 12 || digits == 14) && time.empty() &&
        ReadCompactDateTime(text, moment)) {
        return DateStatus::Read;  // 202401021500: a date and a time, not epoch milliseconds
    }
    if (digits == text.size() && digits >= 9 && digits <= 19 && digits != 11 && digits != 14 &&
        digits != 17) {
        // Unix epoch seconds, milliseconds, microseconds or nanoseconds, by their size.
        int64_t value = 0;
        in.Number(value, digits, digits);
        moment = digits <= 10   ? value * 1000
                 : digits <= 13 ? value
                 : digits <= 16 ? value / 1000
                                : value / 1000000;
        return time.empty() ? DateStatus::Read : DateStatus::Invalid;
    }
    if (digits == 8) {  // YYYYMMDD
        in.Number(p.year, 4, 4);
        in.Number(p.month, 2, 2);
        in.Number(p.day, 2, 2);
        return Finish(in, p, time, moment);
    }
    if (digits == 4) {  // year first: YYYY-MM-DD, YYYY/M/D, YYYY.M.D
        in.Number(p.year, 4, 4);
        const char separator = in.Peek();
        if (separator != '-' && separator != '/' && separator != '.') {
            return DateStatus::Invalid;
        }
        in.Skip();
        if (!in.Number(p.month, 1, 2) || !in.Take(separator) || !in.Number(p.day, 1, 2)) {
            return DateStatus::Invalid;
        }
        return Finish(in, p, time, moment);
    }
    if (digits == 0) {  // Mon D, YYYY
        p.month = MonthNamed(in.Word());
        if (p.month == 0 || in.SkipBlanks() == 0 || !in.Number(p.day, 1, 2)) {
            return DateStatus::Invalid;
        }
        in.Take(',');
        size_t yearDigits = 0;
        if (in.SkipBlanks() == 0 || !in.Number(p.year, 4, 4, &yearDigits)) {
            return DateStatus::Invalid;
        }
        return Finish(in, p, time, moment);
    }
    if (digits > 2) {
        return DateStatus::Invalid;
    }
    // D-Mon-YY, D-Mon-YYYY, D Mon YYYY
    {
        Scanner named = in;
        int64_t day = 0;
        named.Number(day, 1, 2);
        const char separator = named.Peek();
        if ((separator == '-' || separator == ' ') && (named.Skip(), IsAlpha(named.Peek()))) {
            p.month = MonthNamed(named.Word());
            size_t yearDigits = 0;
            if (p.month == 0 || !named.Take(separator) ||
                !named.Number(p.year, 2, 4, &yearDigits) || yearDigits == 3) {
                return DateStatus::Invalid;
            }
            p.day = day;
            p.year = FullYear(p.year, yearDigits);
            return Finish(named, p, time, moment);
        }
    }
    char separator = 0;
    YearLast d;
    if (!ReadYearLast(in, separator, d)) {
        return DateStatus::Invalid;
    }
    p.year = FullYear(d.year, d.yearDigits);
    if (shape) {
        shape->needsOrder = true;
        shape->dotted = separator == '.';
        shape->shows = d.first > 12 && d.second <= 12   ? DayOrder::DayFirst
                       : d.second > 12 && d.first <= 12 ? DayOrder::MonthFirst
                                                        : DayOrder::Unknown;
    }
    bool dayFirst = false;
    if (order == DayOrder::Unknown) {
        if (d.first <= 12 && d.second <= 12 && d.first != d.second) {
            return DateStatus::Ambiguous;
        }
        dayFirst = d.first > 12;
    } else {
        dayFirst = order == DayOrder::DayFirst;
    }
    p.day = dayFirst ? d.first : d.second;
    p.month = dayFirst ? d.second : d.first;
    return Finish(in, p, time, moment);
}

// strptime's directives, read strictly.
DateStatus ReadWithFormat(std::string_view text, std::string_view time, std::string_view format,
                          Moment& moment) {
    Parts p;
    p.day = 1;
    p.month = 1;
    p.year = 1970;
    bool pm = false;
    bool twelveHour = false;
    bool meridiem = false;
    Scanner in(text);
    for (size_t i = 0; i < format.size(); ++i) {
        const char f = format[i];
        if (f == ' ' || f == '\t') {
            in.SkipBlanks();
            continue;
        }
        if (f != '%') {
            if (!in.Take(f)) {
                return DateStatus::Invalid;
            }
            continue;
        }
        if (++i == format.size()) {
            return DateStatus::Invalid;
        }
        size_t digits = 0;
        bool ok = true;
        switch (format[i]) {
            case 'Y':
                ok = in.Number(p.year, 4, 4);
                break;
            case 'y':
                ok = in.Number(p.year, 2, 2, &digits);
                p.year = FullYear(p.year, digits);
                break;
            case 'm':
                ok = in.Number(p.month, 1, 2);
                break;
            case 'd':
            case 'e':
                in.SkipBlanks();
                ok = in.Number(p.day, 1, 2);
                break;
            case 'b':
            case 'B':
            case 'h':
                p.month = MonthNamed(in.Word());
                ok = p.month != 0;
                break;
            case 'H':
                ok = in.Number(p.hour, 1, 2);
                break;
            case 'I':
                ok = in.Number(p.hour, 1, 2) && p.hour >= 1 && p.hour <= 12;
                twelveHour = true;
                break;
            case 'M':
                ok = in.Number(p.minute, 1, 2);
                break;
            case 'S':
                ok = in.Number(p.second, 1, 2);
                break;
            case 'p': {
                std::string word;
                for (const char c : in.Word()) {
                    word += AsciiLower(c);
                }
                ok = word == "am" || word == "pm";
                pm = word == "pm";
                meridiem = true;
                break;
            }
            case 'z':
                ok = (in.Peek() == '+' || in.Peek() == '-' || in.Peek() == 'Z' ||
                      in.Peek() == 'z') &&
                     ReadOffset(in, p);
                break;
            case 'F':
                ok = in.Number(p.year, 4, 4) && in.Take('-') && in.Number(p.month, 1, 2) &&
                     in.Take('-') && in.Number(p.day, 1, 2);
                break;
            case 'T':
                ok = in.Number(p.hour, 1, 2) && in.Take(':') && in.Number(p.minute, 1, 2) &&
                     in.Take(':') && in.Number(p.second, 1, 2);
                break;
            case 's': {
                // Epoch seconds stand alone.
                int64_t seconds = 0;
                if (!in.Number(seconds, 1, 12) || !in.AtEnd() || i + 1 != format.size() ||
                    !Trimmed(time).empty()) {
                    return DateStatus::Invalid;
                }
                moment = seconds * 1000;
                return DateStatus::Read;
            }
            case '%':
                ok = in.Take('%');
                break;
            default:
                return DateStatus::Invalid;
        }
        if (!ok) {
            return DateStatus::Invalid;
        }
    }
    if (twelveHour || meridiem) {
        if (!twelveHour || !meridiem) {
            return DateStatus::Invalid;
        }
        p.hour = p.hour % 12 + (pm ? 12 : 0);
    }
    in.SkipBlanks();
    if (!in.AtEnd()) {
        return DateStatus::Invalid;
    }
    return ReadSeparateTime(time, p) && ToMoment(p, moment) ? DateStatus::Read
                                                            : DateStatus::Invalid;
}

}  // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
    // Counted in eras of 400 years from 1 March, so that the leap day ends a year.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

namespace {

struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

// The day of the proleptic Gregorian calendar that lies `days` from 1970-01-01.
Civil CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A moment's day as "2024-01-02", and the milliseconds of the day past its midnight.
struct DayAndTime {
    std::string day;
    int64_t ms = 0;
};
DayAndTime DayAndTimeOf(Moment moment) {
    const int64_t dayMs = 86'400'000;
    const int64_t days = moment >= 0 ? moment / dayMs : -((-moment + dayMs - 1) / dayMs);
    const Civil c = CivilFromDays(days);
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%04lld-%02u-%02u",
                                     static_cast<long long>(c.year), c.month, c.day);
    return {std::string(text, static_cast<size_t>(length)), moment - days * dayMs};
}

}  // namespace

std::string MomentText(Moment moment, bool withTime) {
    const DayAndTime at = DayAndTimeOf(moment);
    const int64_t ms = at.ms;
    char text[48];
    int length = std::snprintf(text, sizeof text, "%s", at.day.c_str());
    if (withTime) {
        length +=
            std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " %02d:%02d",
                          static_cast<int>(ms / 3'600'000), static_cast<int>(ms / 60'000 % 60));
        if (const int seconds = static_cast<int>(ms / 1000 % 60); seconds != 0) {
            std::snprintf(text + length, sizeof text - static_cast<size_t>(length), ":%02d",
                          seconds);
        }
    }
    return text;
}

namespace {

// Where a midnight written after the date starts ("2020-12-24 00:00:00 UTC",
// "2024-01-02T00:00:00.000Z"), the time of day and the zone alone; npos for any other text.
size_t MidnightWritten(std::string_view written) {
    for (size_t at = 1; at + 6 <= written.size(); ++at) {
        if ((written[at] != ' ' && written[at] != 'T') || written.substr(at + 1, 5) != "00:00") {
            continue;
        }
        std::string_view rest = written.substr(at + 6);
        if (rest.starts_with(":00")) {
            rest.remove_prefix(3);
            if (rest.starts_with('.')) {
                rest.remove_prefix(rest.find_first_not_of('0', 1) == std::string_view::npos
                                       ? rest.size()
                                       : rest.find_first_not_of('0', 1));
            }
        }
        for (const std::string_view zone :
             {"Z", " UTC", " GMT", "+00:00", "+0000", "-00:00", "-0000"}) {
            if (rest == zone) {
                rest = {};
            }
        }
        return rest.empty() ? at : std::string_view::npos;
    }
    return std::string_view::npos;
}

}  // namespace

Moment WallClockNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (static_cast<Moment>(now) + local.tm_gmtoff) * 1000;
}

std::string ReadableDate(std::string_view written, Moment moment) {
    const bool midnight = moment % 86'400'000 == 0;
    if (const size_t time = midnight ? MidnightWritten(written) : std::string_view::npos;
        time != std::string_view::npos) {
        return std::string(written.substr(0, time));  // a day's bar: its date
    }
    if (AllDigits(written) && written.size() > 8) {
        // Digits that are the date and the time run together read back the same.
        std::string compact = MomentText(moment, true);
        std::string digits;
        for (const char c : compact) {
            if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        if (digits.size() == 12 && written.size() == 14) {
            digits += "00";
        }
        if (digits == written) {
            return compact;
        }
        // An epoch: a moment in UTC.
        return midnight ? MomentText(moment, false) : MomentText(moment, true) + " UTC";
    }
    const size_t blank = written.rfind(' ');
    if (blank != std::string_view::npos) {
        const std::string_view time = written.substr(blank + 1);
        if ((time.size() == 3 || time.size() == 4) && AllDigits(time)) {
            const std::string_view hours = time.substr(0, time.size() - 2);
            return std::string(written.substr(0, blank + 1)) + std::string(hours) + ":" +
                   std::string(time.substr(time.size() - 2));
        }
    }
    return std::string(written);
}

DateReader::DateReader(std::optional<std::string> format) : format_(std::move(format)) {
    if (!format_) {
        return;
    }
    const std::string_view known = "YymdebBhHIMSpzFTs%";
    for (size_t i = 0; i < format_->size(); ++i) {
        if ((*format_)[i] != '%') {
            continue;
        }
        if (i + 1 == format_->size() || known.find((*format_)[i + 1]) == std::string_view::npos) {
            throw Error("the date format '" + *format_ +
                        "' holds a directive other than %Y %y %m %d %e %b %B %H %I %M %S %p %z "
                        "%F %T %s %%");
        }
        ++i;
    }
}

// A weekday written after a date: ",五", " 周二", " 星期三", " Tue", " Monday".
std::string_view WithoutWeekday(std::string_view text) {
    static constexpr std::string_view kDays[] = {"\xE4\xB8\x80" /* 一 */, "\xE4\xBA\x8C" /* 二 */,
                                                 "\xE4\xB8\x89" /* 三 */, "\xE5\x9B\x9B" /* 四 */,
                                                 "\xE4\xBA\x94" /* 五 */, "\xE5\x85\xAD" /* 六 */,
                                                 "\xE6\x97\xA5" /* 日 */, "\xE5\xA4\xA9" /* 天 */};
    static constexpr std::string_view kPrefixes[] = {"\xE5\x91\xA8" /* 周 */,
                                                     "\xE6\x98\x9F\xE6\x9C\x9F" /* 星期 */,
                                                     "\xE7\xA4\xBC\xE6\x8B\x9C" /* 礼拜 */, ""};
    static constexpr std::string_view kEnglish[] = {"mon", "tue", "wed", "thu",
                                                    "fri", "sat", "sun"};
    const size_t cut = text.find_last_of(", \t");
    if (cut == std::string_view::npos || cut == 0) {
        return text;
    }
    const std::string_view word = text.substr(cut + 1);
    bool weekday = false;
    for (const std::string_view prefix : kPrefixes) {
        for (const std::string_view day : kDays) {
            weekday = weekday || (word.size() == prefix.size() + day.size() &&
                                  word.starts_with(prefix) && word.ends_with(day) &&
                                  !(prefix.empty() && day == kDays[6] && text[cut] != ','));
        }
    }
    if (!weekday && (word.size() == 3 || (word.size() >= 6 && word.size() <= 9))) {
        for (const std::string_view day : kEnglish) {
            weekday = weekday || (SameIgnoringAsciiCase(word.substr(0, 3), day) &&
                                  (word.size() == 3 || AsciiLower(word.back()) == 'y'));
        }
    }
    return weekday ? Trimmed(text.substr(0, cut)) : text;
}

DateStatus DateReader::ReadTenCharacters(std::string_view date, Moment& moment,
                                         DateShape* shape) const {
    const auto digit = [&](size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(date[i])) - unsigned{'0'};
    };
    const auto isSeparator = [](char c) { return c == '-' || c == '/' || c == '.'; };
    // Where the digits stand: 2024-01-02 (the year first) or 02.01.2024 (the year last).
    const bool yearFirst = date[4] == date[7] && isSeparator(date[4]);
    if (!yearFirst && !(date[2] == date[5] && isSeparator(date[2]))) {
        return DateStatus::Invalid;
    }
    unsigned year;
    unsigned month;
    unsigned day;
    if (yearFirst) {
        // 2024-01-02, most files: the first eight bytes in one word, the first the lowest. The
        // digits' places hold 0x30 to 0x39: a high nibble of 3, and no carry out of the low
        // one when 6 is added.
        uint64_t word = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&word, date.data(), sizeof word);
        } else {
            for (size_t k = 0; k < 8; ++k) {
                word |= uint64_t{static_cast<unsigned char>(date[k])} << (8 * k);
            }
        }
        constexpr uint64_t kDigitPlaces = 0x00FF'FF00'FFFF'FFFF;  // YYYY-MM-
        constexpr uint64_t kHigh = 0xF0F0'F0F0'F0F0'F0F0 & kDigitPlaces;
        constexpr uint64_t kThrees = 0x3030'3030'3030'3030 & kDigitPlaces;
        const unsigned d8 = digit(8);
        const unsigned d9 = digit(9);
        if ((word & kHigh) != kThrees || ((word + 0x0606'0606'0606'0606) & kHigh) != kThrees ||
            d8 > 9 || d9 > 9) {
            return DateStatus::Invalid;  // for the general scanner to judge
        }
        const auto at = [word](int k) { return static_cast<unsigned>((word >> (8 * k)) & 0x0F); };
        year = at(0) * 1000 + at(1) * 100 + at(2) * 10 + at(3);
        month = at(5) * 10 + at(6);
        day = d8 * 10 + d9;
    } else {
        unsigned d[8];
        static constexpr size_t kYearLast[8] = {6, 7, 8, 9, 0, 1, 3, 4};
        bool other = false;
        for (size_t k = 0; k < 8; ++k) {
            d[k] = digit(kYearLast[k]);
            other |= d[k] > 9;  // a byte below '0' wraps round to a large number too
        }
        if (other) {
            return DateStatus::Invalid;  // for the general scanner to judge
        }
        year = d[0] * 1000 + d[1] * 100 + d[2] * 10 + d[3];
        month = d[4] * 10 + d[5];
        day = d[6] * 10 + d[7];
    }
    if (!yearFirst) {
        // 02.01.2024: which of the two is the month is the day order's to say.
        const unsigned first = month;
        const unsigned second = day;
        if (shape) {
            shape->needsOrder = true;
            shape->dotted = date[2] == '.';
            shape->shows = first > 12 && second <= 12   ? DayOrder::DayFirst
                           : second > 12 && first <= 12 ? DayOrder::MonthFirst
                                                        : DayOrder::Unknown;
        }
        bool dayFirst = order_ == DayOrder::DayFirst;
        if (order_ == DayOrder::Unknown) {
            if (first <= 12 && second <= 12 && first != second) {
                return DateStatus::Ambiguous;
            }
            dayFirst = first > 12;
        }
        day = dayFirst ? first : second;
        month = dayFirst ? second : first;
    }
    // The month's first day is counted once for all the days of that month.
    if (year != month_.year || month != month_.month) {
        if (month < 1 || month > 12 || year < 1) {
            return DateStatus::Invalid;
        }
        month_ = {year, month, DaysFromCivil(year, month, 1), DaysInMonth(year, month)};
    }
    if (day < 1 || day > month_.days) {
        return DateStatus::Invalid;
    }
    moment = (month_.first + day - 1) * kMsPerDay;
    return DateStatus::Read;
}

DateStatus DateReader::Read(std::string_view date, std::string_view time, Moment& moment,
                            DateShape* shape) const {
    // Most files: a date of ten characters, read without the general scanner.
    if (!format_ && date.size() == 10 && time.empty()) {
        const DateStatus status = ReadTenCharacters(date, moment, shape);
        if (status != DateStatus::Invalid) {
            return status;
        }
    }
    // Minute bars: such a date and hh:mm or hh:mm:ss after a blank or a T, or in a column of
    // their own; read the same way, where the date reads without doubt. Anything else (a zone,
    // a fraction, a day order still open) goes to the general scanner.
    if (!format_) {
        const bool joined = time.empty() && (date.size() == 16 || date.size() == 19) &&
                            (date[10] == ' ' || date[10] == 'T');
        const std::string_view day = joined ? date.substr(0, 10) : date;
        const std::string_view clock = joined ? date.substr(11) : time;
        if (day.size() == 10 && (clock.size() == 5 || clock.size() == 8) && clock[2] == ':' &&
            (clock.size() == 5 || clock[5] == ':')) {
            const auto two = [&](size_t at) {
                return IsDigit(clock[at]) && IsDigit(clock[at + 1])
                           ? (clock[at] - '0') * 10 + (clock[at + 1] - '0')
                           : -1;
            };
            const int hours = two(0);
            const int minutes = two(3);
            const int seconds = clock.size() == 8 ? two(6) : 0;
            DateShape dayShape;
            Moment midnight = 0;
            if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60 && seconds >= 0 &&
                seconds < 60 && ReadTenCharacters(day, midnight, &dayShape) == DateStatus::Read) {
                moment = midnight + ((hours * 60 + minutes) * 60 + seconds) * int64_t{1000};
                if (shape) {
                    *shape = dayShape;
                }
                return DateStatus::Read;
            }
        }
    }
    // The other common export: 9-Sep-24, read without the general scanner too.
    if (!format_ && time.empty() && (date.size() == 9 || date.size() == 8) &&
        date[date.size() - 3] == '-' && date[date.size() - 7] == '-') {
        const size_t d = date.size() - 7;  // the day's digits
        const std::string_view day = date.substr(0, d);
        const std::string_view year = date.substr(date.size() - 2);
        const unsigned month = MonthNamed(date.substr(d + 1, 3));
        if (month != 0 && IsDigit(day[0]) && IsDigit(day.back()) && IsDigit(year[0]) &&
            IsDigit(year[1])) {
            Parts p;
            p.day = day.size() == 2 ? (day[0] - '0') * 10 + (day[1] - '0') : day[0] - '0';
            p.month = month;
            p.year = FullYear((year[0] - '0') * 10 + (year[1] - '0'), 2);
            return ToMoment(p, moment) ? DateStatus::Read : DateStatus::Invalid;
        }
    }
    std::string_view text = Trimmed(date);
    if (format_) {
        return ReadWithFormat(text, time, *format_, moment);
    }
    text = WithoutWeekday(text);
    // 2012年3月21日 as Chinese software writes it, and a time said to be in UTC: the forms the
    // scanner knows, 2012/3/21 and a closing Z.
    std::string rewritten;
    if (text.find("\xE5\xB9\xB4") != std::string_view::npos) {  // 年
        rewritten.assign(text);
        for (const auto& [from, to] :
             {std::pair{"\xE5\xB9\xB4", "/"}, std::pair{"\xE6\x9C\x88", "/"},
              std::pair{"\xE6\x97\xA5", ""}}) {  // 年 月 日
            for (size_t at = rewritten.find(from); at != std::string::npos;
                 at = rewritten.find(from, at)) {
                rewritten.replace(at, std::string_view(from).size(), to);
            }
        }
        text = Trimmed(rewritten);
    }
    for (const std::string_view zone : {" UTC", " GMT"}) {
        if (text.size() > zone.size() && text.ends_with(zone)) {
            rewritten.assign(text.substr(0, text.size() - zone.size())).append("Z");
            text = rewritten;
            break;
        }
    }
    return ReadKnownDate(text, time, order_, moment, shape);
}

bool DateReader::NeedsDayOrder(std::string_view date) {
    Scanner in(Trimmed(date));
    char separator = 0;
    YearLast d;
    return ReadYearLast(in, separator, d);
}

DayOrder DateReader::OrderShownBy(std::string_view date) {
    Scanner in(Trimmed(date));
    char separator = 0;
    YearLast d;
    if (!ReadYearLast(in, separator, d)) {
        return DayOrder::Unknown;
    }
    if (d.first > 12 && d.second <= 12) {
        return DayOrder::DayFirst;
    }
    if (d.second > 12 && d.first <= 12) {
        return DayOrder::MonthFirst;
    }
    return DayOrder::Unknown;
}

std::optional<std::string> DateFormatReading(const std::vector<WrittenDate>& dates) {
    static constexpr const char* kFormats[] = {
        "%d.%m.%Y %H:%M",
        "%d.%m.%y",
        "%Y%m%d%H%M%S",
        "%d/%m/%Y %H:%M:%S",
        "%m/%d/%Y %I:%M:%S %p",
        "%Y-%m-%d %H.%M",
        "%d-%m-%Y %H:%M",
        "%d %b %Y",
        "%b %d %Y",
        "%d%b%Y",
        "%Y/%m/%d %H%M",
        "%H:%M %d.%m.%Y",
        "%y/%d/%m",
        "%y/%m/%d",
        "%d/%m/%y",
        "%m/%d/%y",
        "%y-%m-%d",
        "%d-%m-%y",
        "%m-%d-%y",
        "%y.%m.%d",
        "%Y/%d/%m",
        "%Y-%d-%m",
        "%Y.%d.%m",
        "%y%m%d",
        "%d%m%Y",
        "%m%d%Y",
        "%d.%m.%Y %H.%M",
        "%Y-%m-%d %H.%M.%S",
    };
    if (dates.empty()) {
        return std::nullopt;
    }
    for (const char* format : kFormats) {
        const DateReader reader{std::string(format)};
        int way = 0;  // 1: oldest first, -1: newest first
        Moment last = 0;
        bool reads = true;
        for (size_t i = 0; i < dates.size() && reads; ++i) {
            Moment moment = 0;
            reads = reader.Read(dates[i].date, dates[i].time, moment) == DateStatus::Read;
            if (reads && i > 0 && moment != last) {
                const int step = moment > last ? 1 : -1;
                reads = way == 0 || way == step;
                way = step;
            }
            last = moment;
        }
        if (reads) {
            return std::string(format);
        }
    }
    return std::nullopt;
}

namespace {

// The zone a written date ends in, east of UTC in minutes: nothing where it names none.
std::optional<int> ZoneWritten(std::string_view written) {
    written = Trimmed(written);
    const auto digits = [](std::string_view text) {
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
    };
    if (written.size() >= 9 && digits(written)) {
        return 0;  // epoch seconds or milliseconds
    }
    for (const std::string_view utc : {"Z", " UTC", " GMT", "UTC", "GMT"}) {
        if (written.size() > utc.size() && written.ends_with(utc) &&
            std::isdigit(static_cast<unsigned char>(written[written.size() - utc.size() - 1]))) {
            return 0;
        }
    }
    // +08:00 or +0800 after a time of day.
    for (const size_t length : {size_t{6}, size_t{5}}) {
        if (written.size() <= length) {
            continue;
        }
        const std::string_view zone = written.substr(written.size() - length);
        const std::string_view before = written.substr(0, written.size() - length);
        const bool colon = length == 6;
        if ((zone[0] != '+' && zone[0] != '-') || before.find(':') == std::string_view::npos ||
            (colon && zone[3] != ':') || !digits(zone.substr(1, 2)) ||
            !digits(zone.substr(colon ? 4 : 3, 2))) {
            continue;
        }
        const int minutes = ((zone[1] - '0') * 10 + (zone[2] - '0')) * 60 +
                            (zone[colon ? 4 : 3] - '0') * 10 + (zone[colon ? 5 : 4] - '0');
        return zone[0] == '-' ? -minutes : minutes;
    }
    return std::nullopt;
}

}  // namespace

std::string IsoDate(std::string_view written, Moment moment) {
    const std::optional<int> zone = ZoneWritten(written);
    const DayAndTime at = DayAndTimeOf(moment + int64_t{zone.value_or(0)} * 60'000);
    const int64_t ms = at.ms;
    std::string iso = at.day;
    if (ms == 0) {
        return iso;
    }
    char text[64];
    int length =
        std::snprintf(text, sizeof text, "T%02d:%02d:%02d", static_cast<int>(ms / 3'600'000),
                      static_cast<int>(ms / 60'000 % 60), static_cast<int>(ms / 1000 % 60));
    iso.append(text, static_cast<size_t>(length));
    if (ms % 1000 != 0) {
        length = std::snprintf(text, sizeof text, ".%03d", static_cast<int>(ms % 1000));
        iso.append(text, static_cast<size_t>(length));
    }
    if (zone == 0) {
        iso.push_back('Z');
    } else if (zone) {
        length = std::snprintf(text, sizeof text, "%c%02d:%02d", *zone < 0 ? '-' : '+',
                               std::abs(*zone) / 60, std::abs(*zone) % 60);
        iso.append(text, static_cast<size_t>(length));
    }
    return iso;
}

}  // namespace kestova
