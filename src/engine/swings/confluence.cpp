// SPDX-License-Identifier: GPL-3.0-or-later
#include "swings/confluence.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kestova {

std::vector<LevelZone> ZonesOf(const std::vector<Swing>& legs, const RatioList& ratios,
                               double widthPercent, Scale scale) {
    std::vector<ZoneLevel> all;
    for (size_t leg = 0; leg < legs.size(); ++leg) {
        const Swing& s = legs[leg];
        const std::vector<double> levels = LevelValues(FittingMode(s.direction), ratios.values,
                                                       s.low.price, s.high.price, 0, scale);
        for (size_t k = 0; k < levels.size(); ++k) {
            if (std::isfinite(levels[k]) && levels[k] > 0) {
                all.push_back({leg, k, levels[k]});
            }
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const ZoneLevel& a, const ZoneLevel& b) { return a.price < b.price; });
    std::vector<LevelZone> zones;
    for (size_t i = 0; i < all.size(); ++i) {
        const bool joins = i > 0 && all[i].price <= all[i - 1].price * (1 + widthPercent / 100);
        if (!joins) {
            zones.push_back({all[i].price, all[i].price, 0, {}});
        }
        zones.back().high = all[i].price;
        zones.back().levels.push_back(all[i]);
    }
    std::vector<LevelZone> met;
    for (auto it = zones.rbegin(); it != zones.rend(); ++it) {
        std::set<size_t> legsIn;
        for (const ZoneLevel& level : it->levels) {
            legsIn.insert(level.leg);
        }
        if (legsIn.size() >= 2) {
            it->legs = legsIn.size();
            met.push_back(std::move(*it));
        }
    }
    return met;
}

}  // namespace kestova
