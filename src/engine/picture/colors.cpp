// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace kestova {

// Colours the chart's levels and shifts a colour until it stands out from its ground. Contrast
// compares two colours by relative luminance. IsLight uses it to choose the direction, and
// Readable measures with it again before each step.
Rgb LevelColor(int index) {
    static constexpr std::array<Rgb, 16> kPalette = {{
        {255, 0, 0},
        {0, 128, 0},
        {255, 255, 0},
        {0, 0, 255},
        {255, 255, 255},
        {128, 128, 128},
        {255, 0, 255},
        {0, 128, 128},
        {0, 0, 128},
        {128, 0, 0},
        {0, 255, 0},
        {128, 128, 0},
        {128, 0, 128},
        {192, 192, 192},
        {0, 255, 255},
        {0, 0, 0},
    }};
    // % keeps the sign in C++, hence the added 16: -1 gives 15, black.
    return kPalette[static_cast<size_t>(((index % 16) + 16) % 16)];
}

double Contrast(const Rgb& a, const Rgb& b) {
    auto luminance = [](const Rgb& c) {
        auto channel = [](uint8_t v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsLight(const Rgb& ground) {
    return Contrast(ground, {0, 0, 0}) >= Contrast(ground, {255, 255, 255});
}

Rgb Readable(Rgb color, const Rgb& ground, double least) {
    const bool darker = IsLight(ground);
    // A tenth of the way to black (or white) each step: the hue stays.
    auto step = [darker](uint8_t v) {
        // Truncating down and ceil up move a channel by at least 1 until it reaches 0 or 255,
        // which takes fewer than 60 steps.
        return static_cast<uint8_t>(darker ? v * 0.9 : v + std::ceil((255 - v) * 0.1));
    };
    // Black or white reaches at least √21, about 4.58, on any ground, so 4.5 can be met; a higher
    // `least` may end unmet.
    for (int i = 0; i < 60 && Contrast(color, ground) < least; ++i) {
        color = {step(color.r), step(color.g), step(color.b)};
    }
    return color;
}

}  // namespace kestova
