// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/date_reading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "base/error.h"
#include "error_of.h"
#include "test_support.h"

namespace kestova {
namespace {

// The moment of a UTC time written "YYYY-MM-DD HH:MM:SS", worked out by the C library.
Moment Utc(const char* text, int milliseconds = 0) {
    // strptime fills only the fields its format names, so the structure starts at zero to give the
    // remaining ones, such as tm_isdst, a defined value.
    std::tm tm{};
    // A mistyped expectation makes strptime return null. ADD_FAILURE reports it and goes on, which
    // a function that returns a value needs: the ASSERT macros return nothing and do not compile
    // here.
    if (!strptime(text, "%Y-%m-%d %H:%M:%S", &tm)) {
        ADD_FAILURE() << "bad expectation " << text;
    }
    // timegm takes the fields as UTC, where mktime would shift them by the machine's zone. Moments
    // count milliseconds, so 2024-01-02 00:00:00 is 1704153600 seconds and becomes 1704153600000.
    // The cast comes before the multiplication so that the product is formed in Moment's type.
    return static_cast<Moment>(timegm(&tm)) * 1000 + milliseconds;
}

// The table fixes the choices a reader could make otherwise: two-digit years turn over between 68
// (2068) and 69 (1969), an offset is taken off to reach UTC (01:30 at -04:00 is 05:30), 12 AM is
// midnight, and a number of ten digits counts seconds where one of thirteen counts milliseconds.
TEST(DateReader, ReadsTheFormatsOfCommonExports) {
    struct Case {
        const char* date;
        const char* time;  // the file's separate time column
        // It matters only where both numbers could be a month: 01/02/2024 is 2 January with
        // MonthFirst and 1 February with DayFirst. 29/12/2023 settles itself, and 05/05/2024 is
        // the same day either way, so both are read with Unknown.
        DayOrder order;    // as the file has shown it
        Moment expected;
    } const cases[] = {
        {"2024-01-02", "", DayOrder::Unknown, Utc("2024-01-02 00:00:00")},
        {"2024-1-9", "", DayOrder::Unknown, Utc("2024-01-09 00:00:00")},
        {"2024-01-02T09:30", "", DayOrder::Unknown, Utc("2024-01-02 09:30:00")},
        {"2024-01-02 09:30:15", "", DayOrder::Unknown, Utc("2024-01-02 09:30:15")},
        {"2024-01-02T09:30:15.25Z", "", DayOrder::Unknown, Utc("2024-01-02 09:30:15", 250)},
        {"2024-11-03T01:30:00-04:00", "", DayOrder::Unknown, Utc("2024-11-03 05:30:00")},
        {"2024-11-03T01:10:00-05:00", "", DayOrder::Unknown, Utc("2024-11-03 06:10:00")},
        {"2024-03-10 08:00+0800", "", DayOrder::Unknown, Utc("2024-03-10 00:00:00")},
        {"2024-02-29", "", DayOrder::Unknown, Utc("2024-02-29 00:00:00")},
        {"20240102", "", DayOrder::Unknown, Utc("2024-01-02 00:00:00")},
        {"20240102", "093000", DayOrder::Unknown, Utc("2024-01-02 09:30:00")},
        {"2024/1/9", "", DayOrder::Unknown, Utc("2024-01-09 00:00:00")},
        {"2024.12.31", "", DayOrder::Unknown, Utc("2024-12-31 00:00:00")},
        {"9-Sep-03", "", DayOrder::Unknown, Utc("2003-09-09 00:00:00")},
        {"31-dec-99", "", DayOrder::Unknown, Utc("1999-12-31 00:00:00")},
        {"1-JAN-00", "", DayOrder::Unknown, Utc("2000-01-01 00:00:00")},
        {"1-Jan-68", "", DayOrder::Unknown, Utc("2068-01-01 00:00:00")},
        {"1-Jan-69", "", DayOrder::Unknown, Utc("1969-01-01 00:00:00")},
        {"15-Mar-2024", "", DayOrder::Unknown, Utc("2024-03-15 00:00:00")},
        {"Sep 9, 2003", "", DayOrder::Unknown, Utc("2003-09-09 00:00:00")},
        {"9.9.2003", "", DayOrder::Unknown, Utc("2003-09-09 00:00:00")},
        {"13.1.2024", "", DayOrder::Unknown, Utc("2024-01-13 00:00:00")},
        {"12/29/2023", "", DayOrder::Unknown, Utc("2023-12-29 00:00:00")},
        {"29/12/2023", "", DayOrder::Unknown, Utc("2023-12-29 00:00:00")},
        {"05/05/2024", "", DayOrder::Unknown, Utc("2024-05-05 00:00:00")},
        {"01/02/2024", "", DayOrder::MonthFirst, Utc("2024-01-02 00:00:00")},
        {"01/02/2024", "", DayOrder::DayFirst, Utc("2024-02-01 00:00:00")},
        {"1/2/24", "", DayOrder::MonthFirst, Utc("2024-01-02 00:00:00")},
        {"2024-01-02 11 AM", "", DayOrder::Unknown, Utc("2024-01-02 11:00:00")},
        {"2024-01-02 01 PM", "", DayOrder::Unknown, Utc("2024-01-02 13:00:00")},
        {"2024-01-02 12 AM", "", DayOrder::Unknown, Utc("2024-01-02 00:00:00")},
        {"2024-01-02 12:30 pm", "", DayOrder::Unknown, Utc("2024-01-02 12:30:00")},
        {"2024-01-02", "1:05:00 p.m.", DayOrder::Unknown, Utc("2024-01-02 13:05:00")},
        {"2024-01-02", "09:30", DayOrder::Unknown, Utc("2024-01-02 09:30:00")},
        {"2024-01-02", "0930", DayOrder::Unknown, Utc("2024-01-02 09:30:00")},
        {"1704153600", "", DayOrder::Unknown, Utc("2024-01-02 00:00:00")},
        {"1704153600500", "", DayOrder::Unknown, Utc("2024-01-02 00:00:00", 500)},
        {" 2024-01-02 ", "", DayOrder::Unknown, Utc("2024-01-02 00:00:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " | " + c.time);
        // A new reader for each row keeps the order set for one row from deciding the next.
        DateReader reader;
        reader.SetOrder(c.order);
        Moment moment = 0;
        // A row that is not read ends the test here, so the comparison below never looks at a
        // moment that no read has filled.
        ASSERT_EQ(reader.Read(c.date, c.time, moment), DateStatus::Read);
        EXPECT_EQ(moment, c.expected);
    }
}

TEST(DateReader, RefusesWhatIsNoDate) {
    for (const char* text :
         {"2023-02-29", "2024-02-30", "2024-13-01", "2024-01-02T25:00", "2024-01-02T10:61",
          "13/13/2024", "9-Sep-3", "9-Sept-2003x", "32-Jan-2024", "yesterday", "", "11 AM",
          "2024-01-02 13 PM", "2024-01-02 9", "12345", "2024-01-02T09:30+25:00", "1.2.3.4",
          // punctuation where a digit stands, in a date of ten characters
          ".024-01-02", "2024-0/-02", "2-24-01-02", "2024-01-0+", "02.0,.2024", "0*.01.2024"}) {
        SCOPED_TRACE(text);
        Moment moment = 0;
        EXPECT_EQ(DateReader().Read(text, "", moment), DateStatus::Invalid);
    }
    Moment moment = 0;
    EXPECT_EQ(DateReader().Read("2024-01-02", "25:00", moment), DateStatus::Invalid);
}

// One reader reads a file's dates one after another: what it knows of one month must not
// leak into the next, or into a day past the month's end.
TEST(DateReader, OneReaderReadsEveryDayAndRefusesThoseBeyondTheMonth) {
    DateReader reader;
    // Utc gives milliseconds and time_t here counts seconds, hence the division; it is exact for
    // the negative values before 1970 too, as these are whole seconds. The range takes in 1900 and
    // 2100, which have no 29 February, and 2000, which has one.
    for (std::time_t day = Utc("1899-12-25 00:00:00") / 1000;
         day < Utc("2101-03-05 00:00:00") / 1000; day += 86400) {
        std::tm tm{};
        gmtime_r(&day, &tm);
        char text[16];
        std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
        Moment moment = 0;
        ASSERT_EQ(reader.Read(text, "", moment), DateStatus::Read) << text;
        ASSERT_EQ(moment, static_cast<Moment>(day) * 1000) << text;
        // No month ends before its 28th, so earlier days have no successor worth trying as a false
        // date.
        if (tm.tm_mday >= 28) {
            // The day after the month's last, in the month just read.
            char beyond[48];
            // The day is raised in the text without carrying into the next month, so 28 February
            // 2023 gives "2023-02-29". tm_year counts from 1900 and tm_mon from 0, hence the
            // additions.
            std::snprintf(beyond, sizeof beyond, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday + 1);
            std::tm next = tm;
            next.tm_mday += 1;
            timegm(&next);  // normalised: the next month's first where the day is none
            // After 28 February 2024 timegm leaves the 29th in the same month, so the date is
            // real; after 28 February 2023 it moves on to 1 March and the month differs.
            const bool real = next.tm_mon == tm.tm_mon;
            // The same reader has just read a day of this month, so a month length kept from an
            // earlier month or year would show up here.
            ASSERT_EQ(reader.Read(beyond, "", moment) == DateStatus::Read, real) << beyond;
        }
    }
    Moment moment = 0;
    // Month 0 and year 0 are refused even by a reader that has already read some two centuries of
    // good dates.
    EXPECT_EQ(reader.Read("2024-00-10", "", moment), DateStatus::Invalid);
    EXPECT_EQ(reader.Read("0000-01-10", "", moment), DateStatus::Invalid);
}

// Dates of ten characters take a short way; the same date with a blank before it takes the
// general one, and both must say the same of it: status, moment and what it shows of the order.
TEST(DateReader, TenCharacterDatesReadAsTheGeneralScannerReadsThem) {
    for (const DayOrder order : {DayOrder::Unknown, DayOrder::DayFirst, DayOrder::MonthFirst}) {
        DateReader reader;
        reader.SetOrder(order);
        for (const char separator : {'-', '/', '.'}) {
            // Year 0 is refused by the reader, 1900 and 2023 are common years, 2000 and 2024 are
            // leap years, and 9999 is the largest that four digits hold.
            for (const int year : {0, 1, 1900, 2000, 2023, 2024, 9999}) {
                // Running both numbers from 0 to 39 passes the limits of month and day on either
                // side, so refused and ambiguous dates are compared as well as good ones.
                for (int a = 0; a < 40; ++a) {
                    for (int b = 0; b < 40; ++b) {
                        char first[16];
                        char last[16];
                        // Zero padding keeps both spellings at exactly ten characters, year first
                        // here and year last below; without it small numbers would give shorter
                        // texts and miss the short way.
                        std::snprintf(first, sizeof first, "%04d%c%02d%c%02d", year, separator, a,
                                      separator, b);
                        std::snprintf(last, sizeof last, "%02d%c%02d%c%04d", a, separator, b,
                                      separator, year);
                        for (const std::string text : {first, last}) {
                            Moment quick = 0;
                            Moment general = 0;
                            DateShape quickShape;
                            DateShape generalShape;
                            const DateStatus status = reader.Read(text, "", quick, &quickShape);
                            ASSERT_EQ(status, reader.Read(" " + text, "", general, &generalShape))
                                << text;
                            // Moments are compared only after a successful read; for the other
                            // statuses the two ways need only agree on the status and the shape.
                            if (status == DateStatus::Read) {
                                ASSERT_EQ(quick, general) << text;
                            }
                            // The shape is compared whatever the status, since a date that is
                            // refused or ambiguous can still tell something of the file's order.
                            ASSERT_EQ(quickShape.needsOrder, generalShape.needsOrder) << text;
                            ASSERT_EQ(quickShape.shows, generalShape.shows) << text;
                            ASSERT_EQ(quickShape.dotted, generalShape.dotted) << text;
                        }
                    }
                }
            }
        }
    }
}

// A date of ten characters with a time of day, joined to it or in a column of its own, reads
// the short way as the general scanner reads it (a leading blank leaves a date to the scanner).
TEST(DateReader, DatesWithATimeReadAsTheGeneralScannerReadsThem) {
    const char* const days[] = {"2024-01-02", "2024/01/02", "02.01.2024", "29.12.2023",
                                "12/29/2023", "01/02/2024", "2024-02-30", "2024-13-01"};
    const char* const clocks[] = {"09:31",    "23:59:59", "00:00", "24:00",   "09:60",
                                  "12:30:60", "9:31:0",   "ab:cd", "09:31:05"};
    for (const DayOrder order : {DayOrder::Unknown, DayOrder::DayFirst, DayOrder::MonthFirst}) {
        DateReader reader;
        reader.SetOrder(order);
        for (const char* day : days) {
            for (const char* clock : clocks) {
                for (const char* between : {" ", "T", ""}) {
                    // "" puts the time in a column of its own.
                    const std::string date =
                        *between ? std::string(day) + between + clock : std::string(day);
                    const std::string time = *between ? std::string() : std::string(clock);
                    SCOPED_TRACE(date + " | " + time);
                    Moment quick = 0;
                    Moment general = 0;
                    DateShape quickShape;
                    DateShape generalShape;
                    const DateStatus status = reader.Read(date, time, quick, &quickShape);
                    ASSERT_EQ(status, reader.Read(" " + date, time, general, &generalShape));
                    if (status == DateStatus::Read) {
                        ASSERT_EQ(quick, general);
                    }
                    ASSERT_EQ(quickShape.needsOrder, generalShape.needsOrder);
                    ASSERT_EQ(quickShape.shows, generalShape.shows);
                }
            }
        }
    }
}

// The short way reads the year-first form's digits as one word: any byte in any place that is
// not what the form has, a digit's neighbours in the byte table (/ and :) among them, must
// leave the date to the general scanner or be read as it reads it.
TEST(DateReader, TenCharacterDatesWithAnyByteAnywhereReadAsTheGeneralScannerReadsThem) {
    for (const DayOrder order : {DayOrder::Unknown, DayOrder::DayFirst}) {
        DateReader reader;
        reader.SetOrder(order);
        for (const std::string base : {"2024-01-02", "2024/11/29", "02.01.2024", "29-11-2024"}) {
            for (size_t at = 0; at < base.size(); ++at) {
                for (int byte = 1; byte < 256; ++byte) {
                    std::string text = base;
                    text[at] = static_cast<char>(byte);
                    Moment quick = 0;
                    Moment general = 0;
                    const DateStatus status = reader.Read(text, "", quick);
                    ASSERT_EQ(status, reader.Read(" " + text, "", general)) << text;
                    if (status == DateStatus::Read) {
                        ASSERT_EQ(quick, general) << text;
                    }
                }
            }
        }
    }
}

TEST(DateReader, TheDayOrderComesFromTheFileOrFromTheUser) {
    Moment moment = 0;
    EXPECT_EQ(DateReader().Read("03/04/2024", "", moment), DateStatus::Ambiguous);
    EXPECT_EQ(DateReader::OrderShownBy("12/29/2023"), DayOrder::MonthFirst);
    EXPECT_EQ(DateReader::OrderShownBy("29/12/2023"), DayOrder::DayFirst);
    EXPECT_EQ(DateReader::OrderShownBy("03/04/2024"), DayOrder::Unknown);
    EXPECT_EQ(DateReader::OrderShownBy("2024-12-29"), DayOrder::Unknown);
    EXPECT_EQ(DateReader::OrderShownBy("29.12.2023"), DayOrder::DayFirst);
    EXPECT_EQ(DateReader::OrderShownBy("11.28.2023"), DayOrder::MonthFirst)
        << "points, as slashes, follow the file's order";
    EXPECT_EQ(DateReader().Read("03.11.2023", "", moment), DateStatus::Ambiguous);

    // Once the file has shown month first, a day-first date is no date of this file.
    DateReader monthFirst;
    monthFirst.SetOrder(DayOrder::MonthFirst);
    EXPECT_EQ(monthFirst.Read("29/12/2023", "", moment), DateStatus::Invalid);

    struct Case {
        const char* format;
        const char* date;
        Moment expected;
    } const cases[] = {
        {"%d/%m/%Y", "03/04/2024", Utc("2024-04-03 00:00:00")},
        {"%m/%d/%Y", "03/04/2024", Utc("2024-03-04 00:00:00")},
        {"%m/%d/%y %I:%M %p", "3/4/24 1:05 PM", Utc("2024-03-04 13:05:00")},
        {"%Y%m%d %H%M%S", "20240304 093015", Utc("2024-03-04 09:30:15")},
        {"%d %b %Y", "4 mar 2024", Utc("2024-03-04 00:00:00")},
        {"%F %T%z", "2024-03-04 09:30:00+01:00", Utc("2024-03-04 08:30:00")},
        {"%s", "1709510400", Utc("2024-03-04 00:00:00")},
        {"%Y年%m月%d日", "2024年03月04日", Utc("2024-03-04 00:00:00")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(DateReader(c.format).Read(c.date, "", moment), DateStatus::Read);
        EXPECT_EQ(moment, c.expected);
    }
    EXPECT_EQ(DateReader("%d/%m/%Y").Read("2024-03-04", "", moment), DateStatus::Invalid)
        << "a format given is the only one read";
    EXPECT_EQ(testing_support::ErrorOf([] { DateReader("%d.%m.%Q"); }),
              "the date format '%d.%m.%Q' holds a directive other than %Y %y %m %d %e %b %B %H %I "
              "%M %S %p %z %F %T %s %%");
}

}  // namespace
}  // namespace kestova

namespace kestova {
namespace {

// Dates the window shows: the file's own, but for the forms nobody reads at a glance.
// Machine output writes every date in ISO 8601, whatever the file wrote: a day alone, a time of
// day with seconds, and the zone the file gave (UTC for epochs).
TEST(IsoDate, WritesEveryDateTheReaderReadsInIso8601) {
    struct Case {
        const char* written;
        const char* iso;
        const char* time = "";  // a time column's, written after the date
    } const cases[] = {
        {"2024-01-02", "2024-01-02"},
        {"07/30/2025", "2025-07-30"},
        {"29.01.2024", "2024-01-29"},
        {"20240102", "2024-01-02", "000000"},
        {"20240102", "2024-01-02T09:31:00", "093100"},
        {"2012年3月21日", "2012-03-21"},
        {"1381017600", "2013-10-06"},
        {"1704171600000", "2024-01-02T05:00:00Z"},
        {"2024-01-02 09:31", "2024-01-02T09:31:00"},
        {"2024/01/02", "2024-01-02T09:31:00", "0931"},
        {"2024-01-02T09:31:00+08:00", "2024-01-02T09:31:00+08:00"},
        {"2024-01-02 09:31:00-0530", "2024-01-02T09:31:00-05:30"},
        {"2024-01-02 09:31:00 UTC", "2024-01-02T09:31:00Z"},
        {"2024-01-02T09:31:00.250Z", "2024-01-02T09:31:00.250Z"},
        {"2024-01-01 00:00:00+00:00", "2024-01-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Moment moment = 0;
        ASSERT_EQ(DateReader().Read(c.written, c.time, moment), DateStatus::Read);
        const std::string written =
            *c.time ? std::string(c.written) + " " + c.time : std::string(c.written);
        EXPECT_EQ(IsoDate(written, moment), c.iso);
    }
}

// The date format offered for dates the reader does not know reads every one of them, in one
// order of time: never one that reads the bad date and breaks the rows around it.
TEST(DateFormatReading, OffersOnlyAFormatThatReadsEveryDateInOrder) {
    struct Case {
        const char* name;
        std::vector<WrittenDate> dates;
        std::optional<std::string> format;
    } const cases[] = {
        {"year, day, month: only the day after the twelfth tells",
         {{"24/01/01", ""}, {"24/02/01", ""}, {"24/12/01", ""}, {"24/13/01", ""}},
         "%y/%d/%m"},
        {"a time written with points", {{"2022-02-22 14.30", ""}}, "%Y-%m-%d %H.%M"},
        {"newest first", {{"24/13/01", ""}, {"24/12/01", ""}, {"24/11/01", ""}}, "%y/%d/%m"},
        {"a format that reads the bad date but breaks the order of the others",
         {{"01.12.24", ""}, {"01.01.25", ""}, {"13.01.25", ""}},
         "%d.%m.%y"},
        {"what no format reads", {{"2024-01-02", ""}, {"abc", ""}}, std::nullopt},
        {"dates out of order in every format",
         {{"24/13/01", ""}, {"24/12/01", ""}, {"24/14/01", ""}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DateFormatReading(c.dates), c.format);
    }
}

TEST(ReadableDate, WritesEpochsAndRunTogetherTimesAsDates) {
    struct Case {
        const char* written;
        const char* readable;
    } const cases[] = {
        {"2024-01-02", "2024-01-02"},
        {"2024/01/02 0931", "2024/01/02 09:31"},
        {"1740784140000", "2025-02-28 23:09 UTC"},
        {"1678406400", "2023-03-10"},
        {"202401021500", "2024-01-02 15:00"},
        {"20240102", "20240102"},
        {"9-Sep-24", "9-Sep-24"},
        {"2020-12-24 00:00:00 UTC", "2020-12-24"},
        {"2020-12-24 00:00:00", "2020-12-24"},
        {"2020-12-24 00:00", "2020-12-24"},
        {"2020-12-24 00:00:01", "2020-12-24 00:00:01"},
        {"2024-01-02 09:00:00 UTC", "2024-01-02 09:00:00 UTC"},
    };
    const DateReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Moment moment = 0;
        // One cell, or a date and a time column.
        const std::string text = c.written;
        const size_t blank = text.find(' ');
        if (reader.Read(text, "", moment) != DateStatus::Read) {
            ASSERT_NE(blank, std::string::npos);
            ASSERT_EQ(reader.Read(text.substr(0, blank), text.substr(blank + 1), moment),
                      DateStatus::Read);
        }
        EXPECT_EQ(ReadableDate(c.written, moment), c.readable);
    }
}

}  // namespace
}  // namespace kestova
