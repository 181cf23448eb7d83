// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "options.h"
#include "output.h"
#include "ratios/ratio_list.h"
#include "swings/retracements.h"

// --stats: how price met each level in a symbol's past retracements, and a market's total.
namespace kestova::cli {

// The retracements of every symbol of a run, counted together as the symbols' results are
// written, from any thread.
class StatsTotal {
public:
    void Add(const RetracementTally& tally);
    long Symbols() const { return symbols_; }
    const std::optional<RetracementTally>& Tally() const { return tally_; }

private:
    std::mutex mutex_;
    long symbols_ = 0;
    std::optional<RetracementTally> tally_;
};

// One symbol's statistics (nothing for `symbol` in a file of one instrument; "*" for a
// market's total) in `format`: a table, CSV rows (with the header where `header`), or one JSON
// object; returns the bytes of the CSV header written.
size_t WriteStats(Output& out, const RetracementTally& tally, const RatioList& ratios,
                  Format format, const std::optional<std::string>& symbol, bool header);

}  // namespace kestova::cli
