// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace kestova {

// A list of ratios or of the levels computed from them.
using TgoldArray = std::vector<double>;

// The calculation modes, in the order of the calculation menu; the value is the menu item's tag.
enum class Mode : int { Rise = 0, Fall = 1, Rebound = 2, Pullback = 3 };

inline constexpr std::array<Mode, 4> kAllModes = {Mode::Rise, Mode::Fall, Mode::Rebound,
                                                  Mode::Pullback};

// The mode's name on the command line and in its output: rise, fall, rebound, pullback.
std::string_view ModeName(Mode mode);

// One level per ratio. Rise from the low and fall from the high scale the low or the high and
// only apply to ratios below 1: every other ratio's entry stays 0, as does every entry of a
// value outside the enumeration. Intermediates are extended precision; a level beyond the
// double range throws.
TgoldArray CalcLevels(Mode mode, const TgoldArray& ratios, double low, double high);

// What the chart shows: each level plus the offset, formed at extended precision. All or
// nothing: throws "Floating point overflow" before anything is returned.
TgoldArray BarValues(Mode mode, const TgoldArray& ratios, double low, double high, double offset);

// BarValues into a buffer of the ratios' size, for callers that compute many rows without
// allocating. On an overflow `out` may hold some new values; the caller discards them.
void BarValuesInto(Mode mode, std::span<const double> ratios, double low, double high,
                   double offset, std::span<double> out);

}  // namespace kestova
