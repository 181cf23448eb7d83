// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/price_bar.h"

// The periods traders chart, built from a file's shorter bars: weeks and months of daily bars,
// 60-minute bars of minute bars.
namespace kestova {

enum class PeriodKind { Minutes, Day, Week, Month, Quarter, Year };

struct Period {
    PeriodKind kind = PeriodKind::Day;
    int minutes = 0;  // of PeriodKind::Minutes: 5, 15, 30, 60, 120 ...
    friend bool operator==(const Period&, const Period&) = default;
};

// "day", "week", "month", "quarter", "year", or "Nmin" (N from 1 to 1440); nothing for another
// text.
std::optional<Period> ParsePeriod(std::string_view text);
// As ParsePeriod reads it: "week", "60min".
std::string PeriodText(const Period& period);
// The period a bar is of, in words: "daily", "weekly", "60-minute".
std::string PeriodAdjective(const Period& period);
// The period still running, in words: "the week in progress", "the 60-minute bar in progress".
std::string InProgressText(const Period& period);

// The period bars are of, told by the shortest gap between two of them (a gap of 1 to 4 days
// is daily bars, of weekends and holidays; shorter than a day, N-minute bars).
Period PeriodOfGap(int64_t gapMilliseconds);

// Combines the bars of one symbol into bars of `period`: the first open, the highest high, the
// lowest low, the last close, dated by the last bar (its date as written, its moment), its
// line the last bar's. A week runs Monday to Sunday, but a Sunday bar not preceded by a
// Saturday's (a market closed on Saturdays: a forex session's start) opens the week that
// follows it. A month, a quarter and a year are the calendar's. Minute bars are counted from
// each day's first bar, the trading time alone (a gap of more than three bars, the midday
// break, counts as one bar): A-share 60-minute bars are 09:30-10:30, 10:30-11:30,
// 13:00-14:00 and 14:00-15:00. Bars come in the file's order, either way round, and the
// combined ones go out in it.
class PeriodBars {
public:
    // `now`: the moment the last period is measured against (--as-of, else the clock): the
    // period it lies in is still in progress.
    PeriodBars(Period period, int64_t now) : period_(period), now_(now) {}

    // The next bar of the symbol: the combined bars it completes, in the file's order, valid
    // until the next call.
    const std::vector<PriceBar>& Add(const PriceBar& bar, TimeOrder order);
    // The symbol's bars are over: the combined bars left. Throws Error where the period is
    // finer than the symbol's bars ("the bars are daily: --period 60min needs intraday bars").
    const std::vector<PriceBar>& Finish();
    // After Finish: whether the latest combined bar's period is still running.
    bool LatestInProgress() const { return latestInProgress_; }

private:
    void AddInOrder(const PriceBar& bar);
    // The period `moment` lies in, as a number that grows with time; a Sunday's week is the
    // one it ends where `sundayEndsWeek`, else the one it opens.
    int64_t KeyOf(int64_t moment, bool sundayEndsWeek) const;
    // Puts a bar of a calendar period into the period being combined, or starts the next.
    void Place(const PriceBar& bar, bool sundayEndsWeek);
    void Combine(PriceBar& into, const PriceBar& bar, bool later) const;
    void FlushDay();
    void CheckFinerThanBars() const;

    Period period_;
    int64_t now_;
    std::vector<PriceBar> done_;  // the combined bars completed by the last call
    TimeOrder order_ = TimeOrder::Unknown;
    std::optional<PriceBar> first_;  // the symbol's first bar, until its order is known
    // Calendar periods: the one being combined.
    std::optional<PriceBar> open_;
    int64_t openKey_ = 0;
    bool sawSaturday_ = false;
    std::optional<int64_t> previousDay_;     // oldest first: the day of the bar before
    std::optional<PriceBar> pendingSunday_;  // newest first: a Sunday waiting for the bar before it
    // Minute periods: the bars of the day being read, in the file's order.
    std::vector<PriceBar> day_;
    int64_t interval_ = 0;  // the shortest gap between two bars of a day so far
    // What the bars showed of their own period.
    int64_t shortestGap_ = 0;
    std::optional<int64_t> lastMoment_;
    bool seenLatest_ = false;
    int64_t latestKey_ = 0;  // the period of the latest bar (a day's index for minute periods)
    int64_t latestMoment_ = 0;
    bool latestInProgress_ = false;
};

}  // namespace kestova
