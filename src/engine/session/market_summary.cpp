// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/market_summary.h"

#include <cmath>
#include <optional>

#include "base/error.h"
#include "history/history_reader.h"
#include "history/market_files.h"
#include "ratios/levels.h"
#include "reading/packed_files.h"
#include "swings/swing.h"

namespace kestova {
namespace {

// One symbol's bars as they come, and what is said of them at its end.
class SymbolTally {
public:
    explicit SymbolTally(std::string symbol)
        : symbol_(std::move(symbol)), swing_(SwingRule{kDefaultLookback, std::nullopt}) {}
    void Add(const PriceBar& bar, TimeOrder order) {
        swing_.Add(bar, order);
        if (order == TimeOrder::NewestFirst) {
            if (bars_ == 1) {
                before_ = bar.close;  // the second row of a file newest first
            }
        } else {
            before_ = last_;
            last_ = bar.close;
        }
        ++bars_;
    }
    std::optional<SymbolSummary> Summary(const RatioList& ratios) {
        const std::optional<SwingResult> found = swing_.Result();
        if (!found) {
            return std::nullopt;
        }
        SymbolSummary summary;
        summary.symbol = symbol_;
        summary.lastClose = found->lastClose;
        if (bars_ > 1 && before_ > 0) {
            summary.changePercent = (found->lastClose - before_) / before_ * 100;
        }
        try {
            const Swing& move = found->move;
            const std::vector<double> levels = LevelValues(
                FittingMode(move.direction), ratios.values, move.low.price, move.high.price, 0);
            double nearest = INFINITY;
            for (size_t i = 0; i < levels.size(); ++i) {
                const double distance = (levels[i] - found->lastClose) / found->lastClose * 100;
                if (std::isfinite(distance) && std::fabs(distance) < std::fabs(nearest)) {
                    nearest = distance;
                    summary.nearestRatio = ratios.labels[i];
                }
            }
            summary.nearestPercent = std::isfinite(nearest) ? nearest : 0;
        } catch (const Error&) {
            // no levels to measure against: the price alone
        }
        return summary;
    }

private:
    std::string symbol_;
    SymbolSwing swing_;
    long bars_ = 0;
    double last_ = 0;
    double before_ = 0;
};

// The symbols of one file of the market, each summed up at its end.
// A market's file of one instrument goes by the symbol the market lists it under (`file`).
void SummariesIn(std::FILE* in, const ExportFile* file, const HistoryOptions& options,
                 const RatioList& ratios, std::vector<SymbolSummary>& out) {
    HistoryReader reader(in, file ? file->Name() : std::string("the file"), options);
    if (file && !reader.Layout().symbol) {
        SymbolName named = SymbolOfFile(reader.Layout(), *file);
        reader.SetFileSymbol(std::move(named.symbol), std::move(named.name));
    }
    std::optional<SymbolTally> tally;
    PriceBar bar;
    for (;;) {
        try {
            if (!reader.Next(bar)) {
                break;
            }
        } catch (const BadRow&) {
            continue;  // as the window reads past them
        }
        if (!tally || reader.StartsSymbol()) {
            if (tally) {
                if (std::optional<SymbolSummary> s = tally->Summary(ratios)) {
                    out.push_back(std::move(*s));
                }
            }
            tally.emplace(bar.symbol);
        }
        tally->Add(bar, reader.Order());
    }
    if (tally) {
        if (std::optional<SymbolSummary> s = tally->Summary(ratios)) {
            out.push_back(std::move(*s));
        }
    }
}

}  // namespace

std::vector<SymbolSummary> SummariesOf(const std::string& path, const ReadingChoices& choices,
                                       const RatioList& ratios, std::stop_token stop) {
    const HistoryOptions options = ReadingOptions(choices, stop);
    std::vector<SymbolSummary> out;
    const bool market = IsMarket({path});
    std::vector<ExportFile> exports;
    try {
        exports = market ? ListMarket({path}).exports
                         : std::vector<ExportFile>{ExportFile{path, {}, 0, PackingOf(path)}};
    } catch (const Error&) {
        return out;  // gone, or no longer a file: nothing to sum up
    }
    std::unique_ptr<ZipReader> zip;
    for (const ExportFile& file : exports) {
        if (stop.stop_requested()) {
            break;
        }
        try {
            const FileHandle in = OpenExportFile(file, zip);
            SummariesIn(in.get(), market ? &file : nullptr, options, ratios, out);
        } catch (const Error&) {
            continue;  // a file that is no export: the others are summed up
        }
    }
    return out;
}

}  // namespace kestova
