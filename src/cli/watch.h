// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "options.h"
#include "ratios/ratio_list.h"

namespace kestova::cli {

// --watch: the screen of --history (--near or --crossed) printed as a one-shot run prints it,
// then, each time a file of it is written again (once whole), the events that are new: a symbol
// that newly came within the percent of a level, or newly crossed one. An event is printed once;
// JSON Lines say when the change was seen. Runs until SIGINT or SIGTERM, which end it with the
// output flushed and status 0.
int RunWatch(const Options& options, const RatioList& ratios);

}  // namespace kestova::cli
