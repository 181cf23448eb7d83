// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace kestova {

// Where a current price stands among a column of levels.
struct PricePosition {
    double price = 0;
    std::vector<double> distance;      // level minus price, per level
    std::vector<double> percent;       // that distance in percent of the price
    std::optional<size_t> support;     // the highest level at or below the price
    std::optional<size_t> resistance;  // the lowest level above it
};

// Throws Error when the price is 0 (the percentages have no base) or a distance overflows.
// Of equal levels, the first is the support or resistance.
PricePosition AroundPrice(double price, std::span<const double> levels);

}  // namespace kestova
