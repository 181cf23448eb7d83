#include "levels.h"

#include "number_text.h"

namespace kestova {

namespace {

// One ratio's level in extended precision; 0 where the mode does not apply.
long double Level(int mode, long double r, long double lo, long double hi) {
    switch (mode) {
        case static_cast<int>(Mode::Rise):
            return r < 1 ? (1 + r) * lo : 0;
        case static_cast<int>(Mode::Fall):
            return r < 1 ? (1 - r) * hi : 0;
        case static_cast<int>(Mode::Rebound):
            return lo + (hi - lo) * r;
        case static_cast<int>(Mode::Pullback):
            return hi - (hi - lo) * r;
        default:
            return 0;
    }
}

}  // namespace

TgoldArray CalcLevels(int mode, const TgoldArray& ratios, double low, double high) {
    TgoldArray levels(ratios.size(), 0.0);
    for (size_t i = 0; i < ratios.size(); ++i) {
        levels[i] = ToDouble(Level(mode, ratios[i], low, high));
    }
    return levels;
}

TgoldArray BarValues(int mode, const TgoldArray& ratios, double low, double high, double offset) {
    TgoldArray values(ratios.size(), 0.0);
    BarValuesInto(mode, ratios, low, high, offset, values);
    return values;
}

void BarValuesInto(int mode, std::span<const double> ratios, double low, double high, double offset,
                   std::span<double> out) {
    for (size_t i = 0; i < ratios.size(); ++i) {
        // The level is stored as a double before the offset is added, as the chart does.
        const double level = ToDouble(Level(mode, ratios[i], low, high));
        out[i] = ToDouble(static_cast<long double>(level) + offset);
    }
}

}  // namespace kestova
