// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/price_position.h"

#include "base/error.h"
#include "numbers/number_reading.h"

namespace kestova {

PricePosition AroundPrice(double price, std::span<const double> levels) {
    if (!CanPlacePrice(price)) {
        throw Error(kZeroPriceMessage);
    }
    PricePosition view;
    view.price = price;
    view.distance.reserve(levels.size());
    view.percent.reserve(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        // For a price of 50, a level of 60 is 10 away, or 20 percent.
        const double d = ToDouble(static_cast<long double>(levels[i]) - price);
        view.distance.push_back(d);
        view.percent.push_back(ToDouble(static_cast<long double>(d) / price * 100));
        // The levels may come in any order. A level equal to the price counts as support, not
        // resistance, and the strict comparison keeps the first of equal levels. With no level at
        // or below the price, support stays empty.
        if (levels[i] <= price && (!view.support || levels[i] > levels[*view.support])) {
            view.support = i;
        }
        if (levels[i] > price && (!view.resistance || levels[i] < levels[*view.resistance])) {
            view.resistance = i;
        }
    }
    return view;
}

}  // namespace kestova
