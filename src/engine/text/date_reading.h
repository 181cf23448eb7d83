// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Dates and times as price files write them, read into one comparable value.
namespace kestova {

// A moment: milliseconds since 1970-01-01 00:00 UTC. A date without a time is its midnight;
// a time with an offset ("-05:00", "Z") is taken back to UTC, one without is taken as it is.
using Moment = int64_t;

// Which field of a date such as 03/04/2024 is the month.
enum class DayOrder { Unknown, MonthFirst, DayFirst };

// What reading a date gave.
enum class DateStatus {
    Read,       // `moment` holds the value
    Ambiguous,  // a date such as 03/04/2024 while the day order is unknown
    Invalid,    // not a date this reader knows
};

// Reads the dates of one file. Without a format it knows: ISO 8601 dates and date-times
// (T or blanks between, seconds and fractions optional, Z or an offset), YYYYMMDD, YYYY/M/D,
// YYYY.M.D, D-Mon-YY and D-Mon-YYYY (English months, any case), Mon D, YYYY, D.M.YYYY,
// M/D/YYYY and D/M/YYYY (the day order), 12-hour times with AM or PM, and Unix epoch
// seconds (9 or 10 digits) or milliseconds (12 or 13). Two-digit years 69-99 are 19xx,
// 00-68 20xx. With a format (strptime's %Y %y %m %d %e %b %B %h %H %I %M %S %p %z %F %T %s
// %%, blanks matching any blanks), only that format is read.
class DateReader {
public:
    // Throws Error for a format with a directive it does not know.
    explicit DateReader(std::optional<std::string> format = {});

    // Reads a date, and the file's separate time column where it has one (empty otherwise).
    DateStatus Read(std::string_view date, std::string_view time, Moment& moment) const;

    // The day order a date shows: MonthFirst for 12/29/2023, DayFirst for 29/12/2023, Unknown
    // for 03/04/2024 and for every other kind of date.
    static DayOrder OrderShownBy(std::string_view date);

    // True for a date whose reading depends on the day order: year last, with "/" or "-"
    // between numbers (03/04/2024, 29-12-2023).
    static bool NeedsDayOrder(std::string_view date);

    DayOrder Order() const { return order_; }
    void SetOrder(DayOrder order) { order_ = order; }
    bool HasFormat() const { return format_.has_value(); }

private:
    std::optional<std::string> format_;
    DayOrder order_ = DayOrder::Unknown;
};

// The days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

}  // namespace kestova
