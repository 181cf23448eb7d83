// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/kept_bars.h"

// Levels that keep watch: an alert on a level fires when a new bar's close crosses it or
// comes near it.
namespace kestova {

enum class AlertKind { CrossUp, CrossDown, Near };

struct LevelAlert {
    std::string ratio;  // the level's ratio, as the list writes it
    AlertKind kind = AlertKind::CrossUp;
    double percent = 1;  // Near: within this percent of the level
    friend bool operator==(const LevelAlert&, const LevelAlert&) = default;
};

// As kept in a state file: "0.618 up", "0.5 down", "0.382 near 1.5"; nothing for another text.
std::string AlertText(const LevelAlert& alert);
std::optional<LevelAlert> ParseAlert(std::string_view text);

struct FiredAlert {
    LevelAlert alert;
    double level = 0;
    double close = 0;
    std::string date;  // of the bar whose close fired it, as the chart shows it
};

// What the bars `added` fire, one after another from the close `before` (the last close of
// the reading before): a close at or above the level after one below it (CrossUp), at or below
// after one above (CrossDown), within the percent after one farther (Near). Each crossing fires
// once; `labels` and `levels` are the list's ratios and the move's levels.
std::vector<FiredAlert> FiredBy(const std::vector<LevelAlert>& alerts,
                                const std::vector<std::string>& labels,
                                const std::vector<double>& levels, double before,
                                const std::vector<PriceBarShown>& added);

}  // namespace kestova
