// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ratios/price_position.h"
#include "text/delimited_text.h"

namespace kestova::cli {

void ScreenRows::StartSymbol(const std::string& name) {
    name_ = name;
    closes_.clear();
    newestFirst_ = false;
}

void ScreenRows::AddBar(const PriceBar& bar, TimeOrder order) {
    const auto most = static_cast<size_t>(screen_.crossedBars.value_or(0) + 1);
    if (order == TimeOrder::NewestFirst) {
        newestFirst_ = true;
    }
    if (newestFirst_) {
        if (closes_.size() < most) {
            closes_.push_back({bar.close, bar.date});  // the newest come first
        }
        return;
    }
    closes_.push_back({bar.close, bar.date});
    if (closes_.size() > most) {
        closes_.pop_front();
    }
}

void ScreenRows::Finish(Output& out, const std::string& symbol, Mode mode, const RatioList& ratios,
                        const std::vector<double>& levels, double price) {
    const bool csv = format_ == Format::Csv;
    auto header = [&](std::string text) {
        if (names_) {
            text.insert(text.find(',') + 1, "name,");
        }
        if (csv && !wroteRow_) {
            out << text;
            headerBytes_ = text.size();
        }
        wroteRow_ = true;
    };
    auto field = [&](const char* name, bool first = false) {
        if (!csv) {
            out << (first ? "{\"" : ",\"") << name << "\":";
        } else if (!first) {
            out << ',';
        }
    };
    auto text = [&](const std::string& value) {
        out << (csv ? CsvField(value) : JsonString(value));
    };
    // Every row begins with the symbol, the mode and the level found.
    auto lead = [&](size_t level) {
        field("symbol", true);
        text(symbol);
        if (names_) {
            field("name");
            text(name_);
        }
        field("mode");
        text(std::string(ModeName(mode)));
        field("ratio");
        text(ratios.labels[level]);
        field("level");
        out.Number(levels[level]);
    };
    if (screen_.nearPercent) {
        std::optional<size_t> nearest;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (GivesPrice(mode, ratios.values[i]) &&
                (!nearest || std::fabs(levels[i] - price) < std::fabs(levels[*nearest] - price))) {
                nearest = i;
            }
        }
        if (!nearest || !CanPlacePrice(price)) {
            return;
        }
        const double distance = levels[*nearest] - price;
        const double percent = distance / price * 100;
        if (!(std::fabs(percent) <= *screen_.nearPercent)) {
            return;
        }
        header("symbol,mode,ratio,level,price,distance,distance_pct,side\n");
        lead(*nearest);
        field("price");
        out.Number(price);
        field("distance");
        out.Number(distance);
        field("distance_pct");
        out.Number(percent);
        field("side");
        text(price >= levels[*nearest] ? "above" : "below");
        out << (csv ? "\n" : "}\n");
        return;
    }
    // --crossed: the latest bar whose close went past a level, and the last level it
    // passed.
    std::vector<std::pair<double, std::string>> closes(closes_.begin(), closes_.end());
    if (newestFirst_) {
        std::reverse(closes.begin(), closes.end());
    }
    for (size_t j = closes.size(); j-- > 1;) {
        const double before = closes[j - 1].first;
        const double after = closes[j].first;
        std::optional<size_t> passed;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (!GivesPrice(mode, ratios.values[i])) {
                continue;
            }
            const double level = levels[i];
            const bool up = before < level && after >= level;
            const bool down = before > level && after <= level;
            if ((up && (!passed || level > levels[*passed])) ||
                (down && (!passed || level < levels[*passed]))) {
                passed = i;
            }
        }
        if (!passed) {
            continue;
        }
        header("symbol,mode,ratio,level,date,close,direction\n");
        lead(*passed);
        field("date");
        text(closes[j].second);
        field("close");
        out.Number(after);
        field("direction");
        text(after > before ? "up" : "down");
        out << (csv ? "\n" : "}\n");
        return;
    }
    return;
}

}  // namespace kestova::cli
