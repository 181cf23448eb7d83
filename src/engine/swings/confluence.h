// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "ratios/levels.h"
#include "ratios/ratio_list.h"
#include "swings/swing.h"

// Where the levels of several legs meet: the zones traders look for and no charting program
// finds for them.
namespace kestova {

struct ZoneLevel {
    size_t leg = 0;    // among the legs given, from 0
    size_t ratio = 0;  // among the list's
    double price = 0;
};

struct LevelZone {
    double low = 0;
    double high = 0;
    size_t legs = 0;                // how many legs have a level in it
    std::vector<ZoneLevel> levels;  // lowest first
};

// Every leg's retracement levels (the pullback of a rise, the rebound of a fall), sorted by
// price; a level within `widthPercent` % above the one below it joins that one's zone. The
// zones that hold levels of at least two legs, highest first.
std::vector<LevelZone> ZonesOf(const std::vector<Swing>& legs, const RatioList& ratios,
                               double widthPercent, Scale scale = Scale::Linear);

}  // namespace kestova
