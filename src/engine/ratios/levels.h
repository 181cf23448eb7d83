// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

// The four calculation modes and the price levels they give a move, linear or by ratio of
// price, and the targets of a move projected from a third price.
namespace kestova {

// The calculation modes, in the order of the calculation menu; the value is the menu item's tag.
enum class Mode : int { Rise = 0, Fall = 1, Rebound = 2, Pullback = 3 };

inline constexpr std::array<Mode, 4> kAllModes = {Mode::Rise, Mode::Fall, Mode::Rebound,
                                                  Mode::Pullback};

// The mode's name on the command line and in its output: rise, fall, rebound, pullback.
std::string_view ModeName(Mode mode);

// How rebound and pullback levels are spaced between the low and the high: by difference
// (low + (high - low) x r), or by ratio of price on a long move (low x (high / low)^r, and
// high x (low / high)^r for a pullback). Rise and fall are the same on both.
enum class Scale { Linear, Log };
inline constexpr std::string_view kLogNeedsPrices = "log levels need a low and a high above 0";

// What the chart shows: one level per ratio, plus the offset. Rise from the low and fall from
// the high scale the low or the high and only apply to ratios below 1: every other ratio's
// level is 0. The level is formed in extended precision and stored as a double, then the
// offset is added. All or nothing: a value beyond the double range throws "Floating point
// overflow" before anything is returned.
// Throws Error(kLogNeedsPrices) for log levels of a low or a high at or below 0.
std::vector<double> LevelValues(Mode mode, std::span<const double> ratios, double low, double high,
                                double offset, Scale scale = Scale::Linear);

// Whether `mode` gives a ratio a price: rise and fall only for ratios below 1 (the others'
// levels are 0 plus the offset, no price to draw or to name).
inline bool GivesPrice(Mode mode, double ratio) {
    return (mode != Mode::Rise && mode != Mode::Fall) || ratio < 1;
}

// Targets projected from a third point: after the move from the low to the high (or back), a
// pullback to `from`, the targets are from + (high - low) x r for a rise and
// from - (high - low) x r for a fall, plus the offset. Throws Error(kProjectionNeedsStart) for
// a start at or below 0, and "Floating point overflow" as LevelValues does.
inline constexpr std::string_view kProjectionNeedsStart =
    "a projection starts from a price above 0";
std::vector<double> ProjectionValues(std::span<const double> ratios, double low, double high,
                                     double from, bool rise, double offset);

// LevelValues into a buffer of the ratios' size, for callers that compute many rows without
// allocating. On an overflow `out` may hold some new values; the caller discards them.
void LevelValuesInto(Mode mode, std::span<const double> ratios, double low, double high,
                     double offset, std::span<double> out, Scale scale = Scale::Linear);

}  // namespace kestova
