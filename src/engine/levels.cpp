#include "levels.h"

#include "number_text.h"

namespace kestova {

TgoldArray CalcLevels(int mode, const TgoldArray& ratios, double low, double high) {
    TgoldArray levels(ratios.size(), 0.0);
    const long double lo = low;
    const long double hi = high;
    for (size_t i = 0; i < ratios.size(); ++i) {
        const long double r = ratios[i];
        switch (mode) {
            case static_cast<int>(Mode::Rise):
                if (r < 1) {
                    levels[i] = ToDouble((1 + r) * lo);
                }
                break;
            case static_cast<int>(Mode::Fall):
                if (r < 1) {
                    levels[i] = ToDouble((1 - r) * hi);
                }
                break;
            case static_cast<int>(Mode::Rebound):
                levels[i] = ToDouble(lo + (hi - lo) * r);
                break;
            case static_cast<int>(Mode::Pullback):
                levels[i] = ToDouble(hi - (hi - lo) * r);
                break;
            default:
                break;
        }
    }
    return levels;
}

TgoldArray BarValues(int mode, const TgoldArray& ratios, double low, double high, double offset) {
    TgoldArray values = CalcLevels(mode, ratios, low, high);
    for (double& v : values) {
        v = ToDouble(static_cast<long double>(v) + offset);
    }
    return values;
}

}  // namespace kestova
