// SPDX-License-Identifier: GPL-3.0-or-later
#include "swings/periods.h"

#include <gtest/gtest.h>

#include <cmath>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/error.h"
#include "error_of.h"

namespace kestova {
namespace {

using namespace std::chrono;

int64_t MomentOf(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    const sys_days date{year{y} / month{m} / std::chrono::day{d}};
    return (duration_cast<milliseconds>(date.time_since_epoch()) + hours{hour} + minutes{minute})
        .count();
}

PriceBar Bar(int64_t moment, double open, double high, double low, double close) {
    PriceBar bar;
    const auto midnight = floor<days>(sys_time<milliseconds>{milliseconds{moment}});
    const year_month_day ymd{midnight};
    const hh_mm_ss<milliseconds> time{sys_time<milliseconds>{milliseconds{moment}} - midnight};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(time.hours().count()),
                  static_cast<long>(time.minutes().count()));
    bar.date = text;
    bar.moment = moment;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    return bar;
}

// A combined bar as the tests write it: "date open high low close", and "volume V" where it
// has one.
std::string Text(const PriceBar& bar) {
    char text[128];
    const int length = std::snprintf(text, sizeof text, "%s %g %g %g %g", bar.date.c_str(),
                                     bar.open, bar.high, bar.low, bar.close);
    if (std::isfinite(bar.volume) && bar.volume > 0) {
        std::snprintf(text + length, sizeof text - static_cast<size_t>(length), " volume %g",
                      bar.volume);
    }
    return text;
}

// The bars combined, oldest first and newest first: the second the first reversed.
std::vector<std::string> Combined(const std::vector<PriceBar>& bars, Period period, int64_t now = 0,
                                  bool* inProgress = nullptr) {
    std::vector<std::vector<std::string>> both;
    for (const TimeOrder order : {TimeOrder::OldestFirst, TimeOrder::NewestFirst}) {
        std::vector<std::string> out;
        PeriodBars combine(period, now);
        const auto emit = [&](const std::vector<PriceBar>& done) {
            for (const PriceBar& bar : done) {
                out.push_back(Text(bar));
            }
        };
        for (size_t i = 0; i < bars.size(); ++i) {
            // As the reader gives them: the order is known from a symbol's second bar on.
            emit(combine.Add(order == TimeOrder::OldestFirst ? bars[i] : bars[bars.size() - 1 - i],
                             i == 0 ? TimeOrder::Unknown : order));
        }
        emit(combine.Finish());
        if (order == TimeOrder::NewestFirst) {
            std::reverse(out.begin(), out.end());
        } else if (inProgress) {
            *inProgress = combine.LatestInProgress();
        }
        both.push_back(out);
    }
    EXPECT_EQ(both[0], both[1]) << "the file's order changes nothing but the order";
    return both[0];
}

// Two weeks of daily bars, 2024-01-29 (a Monday) to 2024-02-09, with a holiday on 2024-02-07.
std::vector<PriceBar> TwoWeeks() {
    std::vector<PriceBar> bars;
    const unsigned days[][2] = {{1, 29}, {1, 30}, {1, 31}, {2, 1}, {2, 2},
                                {2, 5},  {2, 6},  {2, 8},  {2, 9}};
    double price = 10;
    for (const auto& [m, d] : days) {
        bars.push_back(Bar(MomentOf(2024, m, d), price, price + 2, price - 1, price + 1));
        price += d % 2 == 0 ? 1.5 : -0.5;
    }
    return bars;
}

// Weeks and months of daily bars against the table written by hand: the first open, the
// highest high, the lowest low, the last close, dated by the last trading day.
TEST(PeriodBars, WeeksAndMonthsOfDailyBarsAreTheHandBuiltTable) {
    const std::vector<PriceBar> bars = TwoWeeks();
    // Opens 10 9.5 11 10.5 10 | 11.5 11 12.5 14; closes one more, highs two more, lows one
    // less.
    EXPECT_EQ(Combined(bars, {PeriodKind::Week, 0}),
              (std::vector<std::string>{"2024-02-02 00:00 10 13 8.5 11",
                                        "2024-02-09 00:00 11.5 16 10 15"}));
    EXPECT_EQ(Combined(bars, {PeriodKind::Month, 0}),
              (std::vector<std::string>{"2024-01-31 00:00 10 13 8.5 12",
                                        "2024-02-09 00:00 10.5 16 9 15"}));
    EXPECT_EQ(Combined(bars, {PeriodKind::Quarter, 0}),
              std::vector<std::string>{"2024-02-09 00:00 10 16 8.5 15"});
    EXPECT_EQ(Combined(bars, {PeriodKind::Day, 0}).size(), bars.size());
}

// A combined bar's volume is the sum of its bars' that have one.
TEST(PeriodBars, ACombinedBarsVolumeIsTheSumOfItsBars) {
    std::vector<PriceBar> bars = TwoWeeks();
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].volume = 100.0 * static_cast<double>(i + 1);
    }
    bars[2].volume = std::nan("");  // a day the file gives no volume for
    bars[5].volume = std::nan("");  // the first of its week
    EXPECT_EQ(Combined(bars, {PeriodKind::Week, 0}),
              (std::vector<std::string>{"2024-02-02 00:00 10 13 8.5 11 volume 1200",
                                        "2024-02-09 00:00 11.5 16 10 15 volume 2400"}));
}

// A market closed on Saturdays: a Sunday bar (a forex session's start) opens the week that
// follows it; where Saturdays trade, Sunday ends the week.
TEST(PeriodBars, ASundayOpensTheNextWeekWhereSaturdaysDoNotTrade) {
    std::vector<PriceBar> forex;
    for (const unsigned d : {2u, 3u, 4u, 5u, 6u, 7u, 9u, 10u}) {  // Friday 2 Feb to Saturday 10
        if (d != 3) {
            forex.push_back(Bar(MomentOf(2024, 2, d), d, d + 1, d - 1, d));
        }
    }
    forex.pop_back();  // no Saturday at all
    EXPECT_EQ(Combined(forex, {PeriodKind::Week, 0}),
              (std::vector<std::string>{"2024-02-02 00:00 2 3 1 2", "2024-02-09 00:00 4 10 3 9"}));
    std::vector<PriceBar> crypto;
    for (unsigned d = 2; d <= 11; ++d) {  // to Sunday 11: the latest, newest first
        crypto.push_back(Bar(MomentOf(2024, 2, d), d, d + 1, d - 1, d));
    }
    EXPECT_EQ(Combined(crypto, {PeriodKind::Week, 0}),
              (std::vector<std::string>{"2024-02-04 00:00 2 5 1 4", "2024-02-11 00:00 5 12 4 11"}));
}

// A-share minute bars make four 60-minute bars a day, the midday break not counted: 09:30 to
// 10:30, 10:30 to 11:30, 13:00 to 14:00 and 14:00 to 15:00, each dated by its last minute.
TEST(PeriodBars, MinuteBarsCountTheTradingTimeOfEachDay) {
    std::vector<PriceBar> bars;
    for (const unsigned d : {8u, 9u}) {
        int k = 0;
        for (const auto& [from, to] :
             {std::pair{9 * 60 + 31, 11 * 60 + 30}, std::pair{13 * 60 + 1, 15 * 60}}) {
            for (int minute = from; minute <= to; ++minute, ++k) {
                const double p = 100 + k / 60;  // each hour a step up
                bars.push_back(Bar(MomentOf(2024, 1, d, minute / 60, minute % 60), p, p + 0.5,
                                   p - 0.5, p + 0.25));
            }
        }
    }
    const std::vector<std::string> hours = Combined(bars, {PeriodKind::Minutes, 60});
    EXPECT_EQ(
        hours,
        (std::vector<std::string>{
            "2024-01-08 10:30 100 100.5 99.5 100.25", "2024-01-08 11:30 101 101.5 100.5 101.25",
            "2024-01-08 14:00 102 102.5 101.5 102.25", "2024-01-08 15:00 103 103.5 102.5 103.25",
            "2024-01-09 10:30 100 100.5 99.5 100.25", "2024-01-09 11:30 101 101.5 100.5 101.25",
            "2024-01-09 14:00 102 102.5 101.5 102.25", "2024-01-09 15:00 103 103.5 102.5 103.25"}));
    EXPECT_EQ(Combined(bars, {PeriodKind::Minutes, 120}).size(), 4u) << "two a day";
    EXPECT_EQ(Combined(bars, {PeriodKind::Day, 0}).size(), 2u);

    // The day cut at 10:05: its last hour is in progress while the clock stands in it.
    bars.resize(240 + 35);
    bool inProgress = false;
    Combined(bars, {PeriodKind::Minutes, 60}, MomentOf(2024, 1, 9, 10, 6), &inProgress);
    EXPECT_TRUE(inProgress);
    Combined(bars, {PeriodKind::Minutes, 60}, MomentOf(2024, 1, 10, 9, 0), &inProgress);
    EXPECT_FALSE(inProgress) << "the next day: the bar ended with its day";
}

// The period the clock (or --as-of) stands in is still running; a file that ends in an
// earlier one is complete.
TEST(PeriodBars, TheLatestPeriodIsInProgressWhileTheClockStandsInIt) {
    const std::vector<PriceBar> bars = TwoWeeks();
    bool inProgress = false;
    Combined(bars, {PeriodKind::Week, 0}, MomentOf(2024, 2, 10, 12), &inProgress);
    EXPECT_TRUE(inProgress) << "Saturday of the last week";
    Combined(bars, {PeriodKind::Week, 0}, MomentOf(2024, 2, 12), &inProgress);
    EXPECT_FALSE(inProgress) << "the Monday after";
    Combined(bars, {PeriodKind::Month, 0}, MomentOf(2024, 2, 29), &inProgress);
    EXPECT_TRUE(inProgress);
    Combined(bars, {PeriodKind::Month, 0}, MomentOf(2024, 3, 1), &inProgress);
    EXPECT_FALSE(inProgress);
}

// A period finer than the bars is refused, naming the bars' own period.
TEST(PeriodBars, APeriodFinerThanTheBarsIsRefused) {
    std::vector<PriceBar> quarterHours;
    for (int k = 0; k < 8; ++k) {
        quarterHours.push_back(
            Bar(MomentOf(2024, 1, 8, 10, 15 * k % 60) + k / 4 * 3'600'000, 1, 2, 0.5, 1.5));
    }
    std::vector<PriceBar> weekly;
    for (unsigned d : {5u, 12u, 19u}) {
        weekly.push_back(Bar(MomentOf(2024, 1, d), 1, 2, 0.5, 1.5));
    }
    const struct {
        std::vector<PriceBar> bars;
        Period period;
        std::string error;
    } cases[] = {
        {TwoWeeks(),
         {PeriodKind::Minutes, 60},
         "the bars are daily: --period 60min needs "
         "intraday bars"},
        {quarterHours,
         {PeriodKind::Minutes, 5},
         "the bars are 15-minute: --period 5min needs "
         "bars of 5 minutes or less"},
        {weekly,
         {PeriodKind::Day, 0},
         "the bars are weekly: --period day needs daily or "
         "shorter bars"},
    };
    for (const auto& c : cases) {
        PeriodBars combine(c.period, 0);
        for (const PriceBar& bar : c.bars) {
            combine.Add(bar, TimeOrder::OldestFirst);
        }
        EXPECT_EQ(testing_support::ErrorOf([&] { combine.Finish(); }), c.error);
    }
}

TEST(ParsePeriod, ReadsTheCalendarsPeriodsAndMinutes) {
    EXPECT_EQ(ParsePeriod("week"), (Period{PeriodKind::Week, 0}));
    EXPECT_EQ(ParsePeriod("60min"), (Period{PeriodKind::Minutes, 60}));
    for (const char* bad : {"", "min", "0min", "1441min", "5 min", "weeks", "-5min", "5mins"}) {
        EXPECT_FALSE(ParsePeriod(bad)) << bad;
    }
    EXPECT_EQ(PeriodText(*ParsePeriod("120min")), "120min");
}

}  // namespace
}  // namespace kestova
