// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "options.h"
#include "ratios/ratio_list.h"

namespace kestova::cli {

// Finds the latest swing of a price history and prints its levels; with a symbol column, one
// result per symbol, streamed. Returns the exit status.
int RunHistory(const Options& options, const RatioList& ratios);

}  // namespace kestova::cli
