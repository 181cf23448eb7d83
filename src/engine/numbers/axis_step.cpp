// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers/axis_step.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

namespace kestova {

long double AxisStep(long double raw, long double largest) {
    // A few times the spacing of doubles at the axis's largest value: the smallest step whose
    // ticks still come out as different doubles.
    const long double finest = 4.0L * DBL_EPSILON * std::fabs(largest);
    const long double wanted = std::fmax(raw, finest);
    if (!std::isfinite(wanted) || !(wanted > 0)) {
        return 0;
    }
    const long double power = std::pow(10.0L, std::floor(std::log10(wanted)));
    for (const long double m : {1.0L, 2.0L, 5.0L, 10.0L}) {
        if (m * power >= wanted * (1 - 1e-12L)) {
            return m * power;
        }
    }
    return 10 * power;
}

}  // namespace kestova
