// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace kestova {

// The calculation modes, in the order of the calculation menu; the value is the menu item's tag.
enum class Mode : int { Rise = 0, Fall = 1, Rebound = 2, Pullback = 3 };

inline constexpr std::array<Mode, 4> kAllModes = {Mode::Rise, Mode::Fall, Mode::Rebound,
                                                  Mode::Pullback};

// The mode's name on the command line and in its output: rise, fall, rebound, pullback.
std::string_view ModeName(Mode mode);

// What the chart shows: one level per ratio, plus the offset. Rise from the low and fall from
// the high scale the low or the high and only apply to ratios below 1: every other ratio's
// level is 0. The level is formed in extended precision and stored as a double, then the
// offset is added. All or nothing: a value beyond the double range throws "Floating point
// overflow" before anything is returned.
std::vector<double> BarValues(Mode mode, std::span<const double> ratios, double low, double high,
                              double offset);

// Whether `mode` gives a ratio a price: rise and fall only for ratios below 1 (the others'
// levels are 0 plus the offset, no price to draw or to name).
inline bool GivesPrice(Mode mode, double ratio) {
    return (mode != Mode::Rise && mode != Mode::Fall) || ratio < 1;
}

// BarValues into a buffer of the ratios' size, for callers that compute many rows without
// allocating. On an overflow `out` may hold some new values; the caller discards them.
void BarValuesInto(Mode mode, std::span<const double> ratios, double low, double high,
                   double offset, std::span<double> out);

}  // namespace kestova
