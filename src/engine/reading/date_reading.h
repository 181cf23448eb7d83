// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// What reading a date showed of the file's dates, for the file's day order.
struct DateShape {
    bool needsOrder = false;             // its reading depends on the day order (03/04/2024)
    DayOrder shows = DayOrder::Unknown;  // the order it shows (29/12/2023: day first)
    bool dotted = false;                 // written with points (03.04.2024): day first when
                                         // nothing in the file says otherwise
};

// Reads the dates of one file. Without a format it knows: ISO 8601 dates and date-times
// (T or blanks between, seconds and fractions to nanoseconds optional, Z or an offset),
// YYYYMMDD, YYYYMMDDHHMM and YYYYMMDDHHMMSS, YYYY/M/D, YYYY.M.D, D-Mon-YY and D-Mon-YYYY
// (English months, any case), Mon D, YYYY, and D.M.YYYY, M/D/YYYY and D/M/YYYY (the day
// order), 2012年3月21日, 12-hour times with AM or PM, a weekday after the date (2024/01/02 周二,
// 2025-03-14,五), and Unix epoch seconds, milliseconds, microseconds or nanoseconds, found from
// their size. Two-digit years 69-99 are 19xx, 00-68 20xx. With a format (strptime's %Y %y %m %d
// %e %b %B %h %H %I %M %S %p %z %F %T %s %%, blanks matching any blanks), only that format is
// read.
class DateReader {
public:
    // Throws Error for a format with a directive it does not know.
    explicit DateReader(std::optional<std::string> format = {});

    // Reads a date, and the file's separate time column where it has one (empty otherwise);
    // `shape`, where given, says what the date showed of the day order.
    DateStatus Read(std::string_view date, std::string_view time, Moment& moment,
                    DateShape* shape = nullptr) const;

    // The day order a date shows: MonthFirst for 12/29/2023, DayFirst for 29/12/2023, Unknown
    // for 03/04/2024 and for every other kind of date.
    static DayOrder OrderShownBy(std::string_view date);

    // True for a date whose reading depends on the day order: year last, with "/", "-" or "."
    // between numbers (03/04/2024, 29-12-2023, 03.04.2024).
    static bool NeedsDayOrder(std::string_view date);

    DayOrder Order() const { return order_; }
    void SetOrder(DayOrder order) { order_ = order; }
    bool HasFormat() const { return format_.has_value(); }

private:
    // A date of ten characters with the year first or last (2024-01-02, 02.01.2024), read
    // without the general scanner; Invalid for any other, which the scanner then reads.
    DateStatus ReadTenCharacters(std::string_view date, Moment& moment, DateShape* shape) const;

    // The month of the last date ReadTenCharacters read: the days to its first day, and its length.
    struct Month {
        unsigned year = 0;
        unsigned month = 0;
        int64_t first = 0;
        unsigned days = 0;
    };

    std::optional<std::string> format_;
    DayOrder order_ = DayOrder::Unknown;
    mutable Month month_;
};

// A date and the time of its row (empty where the file has no time column), as written.
struct WrittenDate {
    std::string date;
    std::string time;
};
// The first of the formats exports write that the reader does not know by itself which reads
// every one of `dates` (a file's rows in their order) as a date, in one order of time (oldest
// first or newest first): a --date-format that reads them. Nothing where none does.
std::optional<std::string> DateFormatReading(const std::vector<WrittenDate>& dates);

// The days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);

// Now on this machine's wall clock, as a moment: the time of day files write their dates in,
// taken as UTC as the reader takes a date without a zone.
Moment WallClockNow();

// A moment as "2024-01-02", with " 09:31" (and ":05" where its seconds are not 0) when
// `withTime`.
std::string MomentText(Moment moment, bool withTime);

// A date as machine output writes it, ISO 8601, whatever the file wrote: "2024-01-02" for a
// day, "2024-01-02T09:31:00" for a time of day (with ".250" where it has milliseconds), and the
// file's zone after it where the file wrote one ("Z" for UTC and for epoch numbers, "+08:00").
// `moment` is what the reader read from `written`.
std::string IsoDate(std::string_view written, Moment moment);

// A date as a person reads it, for the window: the file's text, but for the forms nobody
// reads at a glance: epoch numbers ("1740784140000" is "2025-02-28 23:09 UTC", a midnight the
// date alone), digits that run a date and a time together ("202401021500" is
// "2024-01-02 15:00"), an hhmm time after the date ("2024/01/02 0931" is
// "2024/01/02 09:31"), and a midnight after the date, which is left out
// ("2020-12-24 00:00:00 UTC" is "2020-12-24"). `moment` is what the reader read from
// `written`.
std::string ReadableDate(std::string_view written, Moment moment);

}  // namespace kestova
