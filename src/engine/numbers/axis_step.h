// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The step between the ticks of a value axis, shared by the level chart and the price chart.
namespace kestova {

// The smallest of 1, 2 or 5 times a power of ten that is at least `raw` (a hair less counts,
// so that a span divided evenly gives its own step back), and never finer than the doubles
// near `largest`, the axis's largest magnitude, can tell apart: each tick then lies beyond the
// one before it. Zero or a step that is not finite gives 0; callers draw no ticks then.
long double AxisStep(long double raw, long double largest);

}  // namespace kestova
