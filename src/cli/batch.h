// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "options.h"
#include "ratios/ratio_list.h"

namespace kestova::cli {

// Levels for every row symbol,low,high[,offset] of the input, streamed. Returns the exit status.
int RunBatch(const Options& options, const RatioList& ratios);

}  // namespace kestova::cli
