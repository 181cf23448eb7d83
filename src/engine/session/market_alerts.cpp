// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/market_alerts.h"

#include <algorithm>

#include "base/error.h"
#include "picture/move_chart.h"
#include "ratios/levels.h"

namespace kestova {
namespace {

// The move whose levels a symbol's alerts watch: low, high and direction, its ends' bars among
// the bars kept (`read.lastBars`), whichever move it is.
Swing MoveOf(const MarketAlertSymbol& symbol, const SwingResult& read) {
    if (symbol.picked) {
        const FoundMove found = FindRememberedMove(*symbol.picked, read.lastBars);
        if (found.fit == FoundMove::Fit::Same) {
            const PriceBarShown& low = read.lastBars[found.ends.low.bar];
            const PriceBarShown& high = read.lastBars[found.ends.high.bar];
            Swing move;
            move.low = {found.ends.low.PriceOn(low), low.date,
                        static_cast<long>(found.ends.low.bar), low.moment};
            move.high = {found.ends.high.PriceOn(high), high.date,
                         static_cast<long>(found.ends.high.bar), high.moment};
            move.direction = move.low.bar <= move.high.bar ? Direction::Up : Direction::Down;
            return move;
        }
    }
    Swing move = read.move;
    const long firstKept = read.bars - static_cast<long>(read.lastBars.size());
    move.low.bar -= firstKept;
    move.high.bar -= firstKept;
    return move;
}

}  // namespace

std::vector<MarketAlertFired> CheckMarketAlerts(const std::string& market,
                                                const ReadingChoices& choices,
                                                const RatioList& ratios, double offset,
                                                const std::vector<MarketAlertSymbol>& symbols,
                                                std::map<std::string, SymbolSeen>& seen,
                                                int64_t now, std::stop_token stop) {
    std::vector<MarketAlertFired> fired;
    for (const MarketAlertSymbol& symbol : symbols) {
        if (stop.stop_requested()) {
            break;
        }
        SwingResult read;
        try {
            HistoryMove history = FirstSymbolSwing(market, choices, symbol.symbol, stop);
            read = std::move(history.swing);
            if (symbol.period) {
                std::vector<PriceBarShown> bars = std::move(read.lastBars);
                read = SwingOfPeriod(bars, *symbol.period, now);
            }
        } catch (const Error&) {
            continue;  // being written, or gone: the next check reads it again
        }
        const std::string key =
            symbol.period ? symbol.symbol + "@" + PeriodText(*symbol.period) : symbol.symbol;
        const auto before = seen.find(key);
        const SymbolSeen now_seen{read.bars, read.lastClose};
        if (before == seen.end()) {
            seen.emplace(key, now_seen);
            continue;
        }
        const SymbolSeen was = before->second;
        before->second = now_seen;
        const long kept = static_cast<long>(read.lastBars.size());
        const long firstKept = read.bars - kept;
        // The bars that came since; with none, a period still running whose close moved.
        const long first = read.bars > was.bars ? was.bars - firstKept : kept - 1;
        if (kept == 0 || first < 0 || first >= kept ||
            (read.bars == was.bars && read.lastClose == was.lastClose)) {
            continue;
        }
        const Swing move = MoveOf(symbol, read);
        std::vector<double> levels;
        try {
            levels = LevelValues(FittingMode(move.direction), ratios.values, move.low.price,
                                 move.high.price, offset);
        } catch (const Error&) {
            continue;
        }
        const std::vector<PriceBarShown> added(read.lastBars.begin() + first, read.lastBars.end());
        for (FiredAlert& f : FiredBy(symbol.alerts, ratios.labels, levels, was.lastClose, added)) {
            fired.push_back({symbol.symbol, std::move(f),
                             DecimalsOfMove(read.lastBars, std::min(move.low.bar, move.high.bar))});
        }
    }
    return fired;
}

}  // namespace kestova
