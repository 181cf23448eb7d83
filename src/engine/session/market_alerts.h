// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "history/file_move.h"
#include "ratios/alerts.h"
#include "ratios/ratio_list.h"
#include "session/remembered_move.h"
#include "swings/periods.h"

// The alerts of a market's symbols other than the one on screen: each one's bars read again
// when the market is written again, and what its new closes fire, as they would fire on screen.
namespace kestova {

// A symbol of the market with alerts on the levels of its move.
struct MarketAlertSymbol {
    std::string symbol;
    std::optional<Period> period;          // the bars its alerts were set on
    std::optional<RememberedMove> picked;  // its move picked by hand, where it has one
    std::vector<LevelAlert> alerts;
};

// What a symbol's bars were at the check before: the count and the last close.
struct SymbolSeen {
    long bars = 0;
    double lastClose = 0;
};

struct MarketAlertFired {
    std::string symbol;
    FiredAlert fired;
    int decimals = 0;  // of its prices, as the price view writes them
};

// Reads each symbol of `market` again and fires its alerts on the bars that came since it was
// `seen` (a symbol first seen fires nothing: its bars are the start), by the levels of its move
// in the mode that fits it: the move picked by hand where it still stands on its bars, else the
// one read; `seen` is brought up to date. A symbol that cannot be read is passed over (the
// check after reads it again). Stops within a block of `stop` being asked.
std::vector<MarketAlertFired> CheckMarketAlerts(const std::string& market,
                                                const ReadingChoices& choices,
                                                const RatioList& ratios, double offset,
                                                const std::vector<MarketAlertSymbol>& symbols,
                                                std::map<std::string, SymbolSeen>& seen,
                                                int64_t now, std::stop_token stop = {});

}  // namespace kestova
