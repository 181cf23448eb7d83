// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "history/file_move.h"
#include "ratios/ratio_list.h"

// Each symbol of a market at a glance, as trading software lists them beside their codes: the
// last price, its change on the bar before, and how far it stands from the nearest level of
// its move.
namespace kestova {

struct SymbolSummary {
    std::string symbol;
    double lastClose = 0;
    double changePercent = 0;  // on the close before; 0 for a symbol of one bar
    // The level of its move (by the default rule, in the mode that fits it) nearest the last
    // close, and its distance from the close in percent of the close (a level above it:
    // positive), as --near measures it.
    std::string nearestRatio;
    double nearestPercent = 0;
};

// Every symbol of the market `paths` name (a folder, files, an archive, or one file of many
// symbols), in the market's order, by the ratios of `ratios`; a file that cannot be read is
// passed over. Stops within a file of `stop` being asked, with what it has.
std::vector<SymbolSummary> SummariesOf(const std::string& path, const ReadingChoices& choices,
                                       const RatioList& ratios, std::stop_token stop = {});

}  // namespace kestova
