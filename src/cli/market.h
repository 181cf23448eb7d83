// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "options.h"
#include "ratios/ratio_list.h"

// --history over a market kept as many files, as trading software exports one symbol a file
// into a folder and vendors pack whole markets in archives.
namespace kestova::cli {

// Reads every export --history names (files, folders, zip archives) as one market: each file
// a symbol (its column of symbols, else the code of its title line, else its name's stem),
// the files on the threads in parallel, one file a task, the output that of one file holding
// the same rows, in the exports' order. A file that cannot be read stops the run, or with
// --skip-bad is said and passed over. Returns the exit status.
int RunMarket(const Options& options, const HistorySettings& settings, const RatioList& ratios);

}  // namespace kestova::cli
