// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/levels.h"

#include <cmath>
#include <string>

#include "base/error.h"
#include "numbers/number_reading.h"

namespace kestova {

namespace {

// One ratio's level in extended precision; 0 where the mode does not apply.
long double Level(Mode mode, long double r, long double lo, long double hi, Scale scale) {
    // Equal steps of r multiply the price by equal factors here: from 100 to 400, r = 0.5 gives
    // 200 both ways, where the linear formulas give 250. Rise and fall go on to the switch on
    // either scale.
    if (scale == Scale::Log && (mode == Mode::Rebound || mode == Mode::Pullback)) {
        return mode == Mode::Rebound ? lo * std::pow(hi / lo, r) : hi * std::pow(lo / hi, r);
    }
    switch (mode) {
        case Mode::Rise:
            // From a low of 100, 0.5 gives 150, while 1.5 gives 0, not 250.
            return r < 1 ? (1 + r) * lo : 0;
        case Mode::Fall:
            return r < 1 ? (1 - r) * hi : 0;
        case Mode::Rebound:
            return lo + (hi - lo) * r;
        case Mode::Pullback:
            return hi - (hi - lo) * r;
    }
    return 0;
}

// The levels of `ratios` into `out`, each stored as a double before the offset is added, as the
// chart does. False where one is no double.
template <Mode kMode>
bool LevelsInto(std::span<const double> ratios, double low, double high, double offset,
                std::span<double> out, Scale scale) {
    bool finite = true;
    for (size_t i = 0; i < ratios.size(); ++i) {
        const double level = static_cast<double>(Level(kMode, ratios[i], low, high, scale));
        const double value = static_cast<double>(static_cast<long double>(level) + offset);
        finite = finite && std::isfinite(level) && std::isfinite(value);
        out[i] = value;
    }
    return finite;
}

}  // namespace

std::string_view ModeName(Mode mode) {
    switch (mode) {
        case Mode::Rise:
            return "rise";
        case Mode::Fall:
            return "fall";
        case Mode::Rebound:
            return "rebound";
        case Mode::Pullback:
            return "pullback";
    }
    return "";
}

std::vector<double> ProjectionValues(std::span<const double> ratios, double low, double high,
                                     double from, bool rise, double offset) {
    // Written as a negation so that NaN is refused too; `from <= 0` would let it pass.
    if (!(from > 0)) {
        throw Error(std::string(kProjectionNeedsStart));
    }
    std::vector<double> values(ratios.size());
    const long double span = static_cast<long double>(high) - low;
    for (size_t i = 0; i < ratios.size(); ++i) {
        const long double step = span * ratios[i];
        // A move from 100 to 150 projected from 120 with r = 0.5 has a step of 25: 145 on a rise,
        // 95 on a fall.
        const double level = ToDouble(rise ? from + step : from - step);
        values[i] = ToDouble(static_cast<long double>(level) + offset);
    }
    return values;
}

std::vector<double> LevelValues(Mode mode, std::span<const double> ratios, double low, double high,
                                double offset, Scale scale) {
    std::vector<double> values(ratios.size(), 0.0);
    LevelValuesInto(mode, ratios, low, high, offset, values, scale);
    return values;
}

void LevelValuesInto(Mode mode, std::span<const double> ratios, double low, double high,
                     double offset, std::span<double> out, Scale scale) {
    if (scale == Scale::Log && (mode == Mode::Rebound || mode == Mode::Pullback) &&
        !(low > 0 && high > 0)) {
        throw Error(ErrorKind::LogNeedsPrices, std::string(kLogNeedsPrices));
    }
    // A batch asks for millions of levels: the list is computed with its mode known (Level
    // made for it) and checked once; a list with a level that is no double is done again level
    // by level, to say which.
    bool finite = false;
    switch (mode) {
        case Mode::Rise:
            finite = LevelsInto<Mode::Rise>(ratios, low, high, offset, out, scale);
            break;
        case Mode::Fall:
            finite = LevelsInto<Mode::Fall>(ratios, low, high, offset, out, scale);
            break;
        case Mode::Rebound:
            finite = LevelsInto<Mode::Rebound>(ratios, low, high, offset, out, scale);
            break;
        case Mode::Pullback:
            finite = LevelsInto<Mode::Pullback>(ratios, low, high, offset, out, scale);
            break;
    }
    if (!finite) {
        for (size_t i = 0; i < ratios.size(); ++i) {
            const double level = ToDouble(Level(mode, ratios[i], low, high, scale));
            out[i] = ToDouble(static_cast<long double>(level) + offset);
        }
    }
}

}  // namespace kestova
