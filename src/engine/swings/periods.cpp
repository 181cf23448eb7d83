// SPDX-License-Identifier: GPL-3.0-or-later
#include "swings/periods.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iterator>
#include <utility>

#include "base/error.h"

namespace kestova {
namespace {

constexpr int64_t kMinute = 60'000;
constexpr int64_t kDay = 86'400'000;

int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::chrono::year_month_day CivilDay(int64_t day) {
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}};
}

// Monday 0 ... Sunday 6, of a day counted from 1970-01-01 (a Thursday).
int64_t WeekdayOf(int64_t day) {
    return day + 3 - FloorDiv(day + 3, 7) * 7;
}

// The rank of a period's length, shortest first.
int Rank(PeriodKind kind) {
    return static_cast<int>(kind);
}

// The calendar's periods as options name them and as bars of them are called.
struct CalendarName {
    PeriodKind kind;
    const char* text;       // "week"
    const char* adjective;  // "weekly"
};
constexpr CalendarName kCalendarNames[] = {{PeriodKind::Day, "day", "daily"},
                                           {PeriodKind::Week, "week", "weekly"},
                                           {PeriodKind::Month, "month", "monthly"},
                                           {PeriodKind::Quarter, "quarter", "quarterly"},
                                           {PeriodKind::Year, "year", "yearly"}};

const CalendarName* NameOf(PeriodKind kind) {
    for (const CalendarName& name : kCalendarNames) {
        if (name.kind == kind) {
            return &name;
        }
    }
    return nullptr;  // minutes
}

}  // namespace

Period PeriodOfGap(int64_t gap) {
    if (gap < kDay) {
        return {PeriodKind::Minutes, static_cast<int>(std::max<int64_t>(1, gap / kMinute))};
    }
    const int64_t days = gap / kDay;
    const PeriodKind kind = days < 5     ? PeriodKind::Day
                            : days < 28  ? PeriodKind::Week
                            : days < 85  ? PeriodKind::Month
                            : days < 300 ? PeriodKind::Quarter
                                         : PeriodKind::Year;
    return {kind, 0};
}

std::optional<Period> ParsePeriod(std::string_view text) {
    for (const CalendarName& name : kCalendarNames) {
        if (text == name.text) {
            return Period{name.kind, 0};
        }
    }
    if (!text.ends_with("min")) {
        return std::nullopt;
    }
    const std::string_view digits = text.substr(0, text.size() - 3);
    int minutes = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), minutes);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
        minutes < 1 || minutes > 1440) {
        return std::nullopt;
    }
    return Period{PeriodKind::Minutes, minutes};
}

std::string PeriodText(const Period& period) {
    const CalendarName* name = NameOf(period.kind);
    return name ? name->text : std::to_string(period.minutes) + "min";
}

std::string PeriodAdjective(const Period& period) {
    const CalendarName* name = NameOf(period.kind);
    return name ? name->adjective : std::to_string(period.minutes) + "-minute";
}

std::string InProgressText(const Period& period) {
    return period.kind == PeriodKind::Minutes
               ? "the " + PeriodAdjective(period) + " bar in progress"
               : "the " + PeriodText(period) + " in progress";
}

int64_t PeriodBars::KeyOf(int64_t moment, bool sundayEndsWeek) const {
    const int64_t day = FloorDiv(moment, kDay);
    switch (period_.kind) {
        case PeriodKind::Minutes:
        case PeriodKind::Day:
            return day;
        case PeriodKind::Week: {
            const int64_t week = FloorDiv(day + 3, 7);
            return WeekdayOf(day) == 6 && !sundayEndsWeek ? week + 1 : week;
        }
        case PeriodKind::Month:
        case PeriodKind::Quarter:
        case PeriodKind::Year: {
            const std::chrono::year_month_day ymd = CivilDay(day);
            const int64_t year = static_cast<int>(ymd.year());
            const int64_t month = static_cast<unsigned>(ymd.month()) - 1;
            return period_.kind == PeriodKind::Month     ? year * 12 + month
                   : period_.kind == PeriodKind::Quarter ? year * 4 + month / 3
                                                         : year;
        }
    }
    return day;
}

void PeriodBars::Combine(PriceBar& into, const PriceBar& bar, bool later) const {
    into.high = std::max(into.high, bar.high);
    into.low = std::min(into.low, bar.low);
    // The volumes summed, of the bars that have one.
    if (std::isnan(into.volume)) {
        into.volume = bar.volume;
    } else if (!std::isnan(bar.volume)) {
        into.volume += bar.volume;
    }
    if (later) {
        into.close = bar.close;
        into.date = bar.date;
        into.moment = bar.moment;
        into.line = bar.line;
        into.name = bar.name;
    } else {
        into.open = bar.open;
    }
}

const std::vector<PriceBar>& PeriodBars::Add(const PriceBar& bar, TimeOrder order) {
    done_.clear();
    // A symbol's first bar comes before its order is known: it waits for the second.
    if (order == TimeOrder::Unknown && order_ == TimeOrder::Unknown && !first_) {
        first_ = bar;
        return done_;
    }
    if (order != TimeOrder::Unknown) {
        order_ = order;
    }
    if (first_) {
        AddInOrder(*std::exchange(first_, std::nullopt));
    }
    AddInOrder(bar);
    return done_;
}

void PeriodBars::AddInOrder(const PriceBar& bar) {
    if (lastMoment_) {
        const int64_t gap =
            bar.moment > *lastMoment_ ? bar.moment - *lastMoment_ : *lastMoment_ - bar.moment;
        if (gap > 0 && (shortestGap_ == 0 || gap < shortestGap_)) {
            shortestGap_ = gap;
        }
    }
    lastMoment_ = bar.moment;
    if (!seenLatest_ || bar.moment > latestMoment_) {
        latestMoment_ = bar.moment;
        seenLatest_ = true;
    }
    if (period_.kind == PeriodKind::Minutes) {
        if (!day_.empty() && FloorDiv(day_.front().moment, kDay) != FloorDiv(bar.moment, kDay)) {
            FlushDay();
        }
        day_.push_back(bar);
        return;
    }
    const int64_t day = FloorDiv(bar.moment, kDay);
    sawSaturday_ = sawSaturday_ || WeekdayOf(day) == 5;
    if (period_.kind != PeriodKind::Week) {
        Place(bar, false);
        return;
    }
    // A Sunday ends its week where the bar before it in time is the Saturday before it (a
    // market that trades every day), else it opens the next week. Newest first, that bar comes
    // after it: the Sunday waits for it.
    if (order_ == TimeOrder::NewestFirst) {
        if (pendingSunday_) {
            const bool saturday = FloorDiv(pendingSunday_->moment, kDay) == day + 1;
            Place(*std::exchange(pendingSunday_, std::nullopt), saturday);
        }
        if (WeekdayOf(day) == 6) {
            pendingSunday_ = bar;
            return;
        }
        Place(bar, false);
        return;
    }
    const bool afterSaturday = previousDay_ && *previousDay_ == day - 1;
    previousDay_ = day;
    Place(bar, WeekdayOf(day) == 6 && afterSaturday);
}

void PeriodBars::Place(const PriceBar& bar, bool sundayEndsWeek) {
    const int64_t key = KeyOf(bar.moment, sundayEndsWeek);
    if (bar.moment == latestMoment_) {
        latestKey_ = key;
    }
    if (open_ && key != openKey_) {
        done_.push_back(*std::exchange(open_, std::nullopt));
    }
    if (!open_) {
        open_ = bar;
        openKey_ = key;
    } else {
        Combine(*open_, bar, order_ != TimeOrder::NewestFirst);
    }
}

void PeriodBars::FlushDay() {
    if (day_.empty()) {
        return;
    }
    if (order_ == TimeOrder::NewestFirst) {
        std::reverse(day_.begin(), day_.end());  // time order
    }
    for (size_t i = 1; i < day_.size(); ++i) {
        const int64_t gap = day_[i].moment - day_[i - 1].moment;
        if (gap > 0 && (interval_ == 0 || gap < interval_)) {
            interval_ = gap;
        }
    }
    // Trading time since the day's first bar: a gap of more than three bars is a break.
    std::vector<PriceBar> combined;
    std::vector<int64_t> counted;  // each combined bar's trading time
    int64_t elapsed = 0;
    int64_t bucket = -1;
    const int64_t length = static_cast<int64_t>(period_.minutes) * kMinute;
    for (size_t i = 0; i < day_.size(); ++i) {
        if (i > 0) {
            const int64_t gap = day_[i].moment - day_[i - 1].moment;
            elapsed += interval_ > 0 && gap > 3 * interval_ ? interval_ : gap;
        }
        const int64_t at = elapsed / length;
        if (at != bucket) {
            bucket = at;
            combined.push_back(day_[i]);
            counted.push_back(0);
        } else {
            Combine(combined.back(), day_[i], true);
        }
        counted.back() += interval_;
    }
    const bool latestDay = FloorDiv(day_.back().moment, kDay) == FloorDiv(latestMoment_, kDay);
    if (latestDay) {
        // The day's last bar is still being made where the clock stands in that day and the
        // bar holds less than its period's time.
        latestInProgress_ =
            FloorDiv(now_, kDay) == FloorDiv(latestMoment_, kDay) && counted.back() < length;
    }
    day_.clear();
    if (order_ == TimeOrder::NewestFirst) {
        std::reverse(combined.begin(), combined.end());
    }
    done_.insert(done_.end(), std::make_move_iterator(combined.begin()),
                 std::make_move_iterator(combined.end()));
}

const std::vector<PriceBar>& PeriodBars::Finish() {
    done_.clear();
    if (first_) {
        AddInOrder(*std::exchange(first_, std::nullopt));  // a symbol of one bar
    }
    CheckFinerThanBars();
    if (period_.kind == PeriodKind::Minutes) {
        FlushDay();
        return done_;
    }
    if (pendingSunday_) {
        Place(*std::exchange(pendingSunday_, std::nullopt), false);  // the file's first
    }
    if (open_) {
        done_.push_back(*std::exchange(open_, std::nullopt));
    }
    latestInProgress_ = seenLatest_ && KeyOf(now_, sawSaturday_) == latestKey_;
    return done_;
}

void PeriodBars::CheckFinerThanBars() const {
    if (shortestGap_ == 0) {
        return;  // one bar: nothing says its period
    }
    const Period bars = PeriodOfGap(shortestGap_);
    const std::string said =
        "the bars are " + PeriodAdjective(bars) + ": --period " + PeriodText(period_) + " needs ";
    if (period_.kind == PeriodKind::Minutes) {
        if (bars.kind != PeriodKind::Minutes) {
            throw Error(said + "intraday bars");
        }
        if (bars.minutes > period_.minutes) {
            throw Error(said + "bars of " + std::to_string(period_.minutes) + " minutes or less");
        }
        return;
    }
    if (Rank(bars.kind) > Rank(period_.kind)) {
        throw Error(said + PeriodAdjective(period_) + " or shorter bars");
    }
}

}  // namespace kestova
