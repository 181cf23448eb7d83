// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Colours: the levels' palette, and how much two colours stand apart as the accessibility
// guidelines reckon it, for the pictures and the window alike.
namespace kestova {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The level chart's sixteen bar colours; the seventeenth level starts again at red.
Rgb LevelColor(int index);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double Contrast(const Rgb& a, const Rgb& b);

// The least contrast of a line against what it is drawn on, and of a text.
inline constexpr double kLeastLineContrast = 1.5;
inline constexpr double kLeastTextContrast = 4.5;

// `color` as it stands out from `ground` by `least` at the least: itself where it does, else a
// darker shade of its hue on a light ground (a lighter one on a dark ground), step by step.
Rgb Readable(Rgb color, const Rgb& ground, double least);

// Whether black text stands out more from `ground` than white does.
bool IsLight(const Rgb& ground);

}  // namespace kestova
