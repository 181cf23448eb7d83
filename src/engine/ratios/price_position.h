// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Where a price stands among a move's levels: the support below it, the resistance above it,
// and its distance to each level.
namespace kestova {

// Where a current price stands among a column of levels.
struct PricePosition {
    double price = 0;
    std::vector<double> distance;      // level minus price, per level
    std::vector<double> percent;       // that distance in percent of the price
    std::optional<size_t> support;     // the highest level at or below the price
    std::optional<size_t> resistance;  // the lowest level above it
};

inline constexpr const char* kZeroPriceMessage =
    "the price must not be 0: distances are given in percent of it";

// Whether a price can be placed among levels: distances are given in percent of it, so every
// price but 0.
inline bool CanPlacePrice(double price) {
    return price != 0;
}

// Throws Error(kZeroPriceMessage) when the price cannot be placed (0) (the percentages have no
// base) or a distance overflows. Of equal levels, the first is the support or resistance.
PricePosition AroundPrice(double price, std::span<const double> levels);

}  // namespace kestova
