// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/alerts.h"

#include <charconv>
#include <cmath>

#include "numbers/number_format.h"
#include "picture/price_picture.h"

namespace kestova {

std::string AlertText(const LevelAlert& alert) {
    switch (alert.kind) {
        case AlertKind::CrossUp:
            return alert.ratio + " up";
        case AlertKind::CrossDown:
            return alert.ratio + " down";
        case AlertKind::Near:
            return alert.ratio + " near " + ShortestText(alert.percent);
    }
    return {};
}

std::optional<LevelAlert> ParseAlert(std::string_view text) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos || blank == 0) {
        return std::nullopt;
    }
    LevelAlert alert{std::string(text.substr(0, blank))};
    const std::string_view rest = text.substr(blank + 1);
    if (rest == "up") {
        alert.kind = AlertKind::CrossUp;
    } else if (rest == "down") {
        alert.kind = AlertKind::CrossDown;
    } else if (rest.starts_with("near ")) {
        alert.kind = AlertKind::Near;
        const std::string_view number = rest.substr(5);
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), alert.percent);
        if (error != std::errc() || end != number.data() + number.size() || !(alert.percent > 0)) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    return alert;
}

std::vector<FiredAlert> FiredBy(const std::vector<LevelAlert>& alerts,
                                const std::vector<std::string>& labels,
                                const std::vector<double>& levels, double before,
                                const std::vector<PriceBarShown>& added) {
    std::vector<FiredAlert> fired;
    for (const PriceBarShown& bar : added) {
        for (const LevelAlert& alert : alerts) {
            size_t k = 0;
            while (k < labels.size() && labels[k] != alert.ratio) {
                ++k;
            }
            if (k >= labels.size() || k >= levels.size() || !std::isfinite(levels[k])) {
                continue;  // a ratio no longer in the list
            }
            const double level = levels[k];
            const auto near = [&](double close) {
                return level != 0 &&
                       std::fabs(close - level) / std::fabs(level) * 100 <= alert.percent;
            };
            const bool fires =
                alert.kind == AlertKind::CrossUp     ? before < level && bar.close >= level
                : alert.kind == AlertKind::CrossDown ? before > level && bar.close <= level
                                                     : near(bar.close) && !near(before);
            if (fires) {
                fired.push_back({alert, level, bar.close, ShownDate(bar)});
            }
        }
        before = bar.close;
    }
    return fired;
}

}  // namespace kestova
