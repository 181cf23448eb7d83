// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats_output.h"

#include <array>
#include <string_view>
#include <vector>

#include "levels_output.h"
#include "numbers/number_format.h"
#include "reading/delimited_text.h"

namespace kestova::cli {

void StatsTotal::Add(const RetracementTally& tally) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++symbols_;
    if (!tally_) {
        tally_.emplace(tally.Rule());
    }
    tally_->Merge(tally);
}

namespace {

std::string Share(const std::optional<double>& share) {
    return share ? FormatLevelUpTo(*share * 100, 1, ".", "") + "%" : "-";
}

std::string Move(const std::optional<double>& move) {
    return move ? (*move > 0 ? "+" : "") + FormatLevelUpTo(*move, 2, ".", "") + "%" : "-";
}

void NumberOrNull(Output& out, const std::optional<double>& value) {
    if (value) {
        out.Number(*value);
    } else {
        out << "null";
    }
}

}  // namespace

size_t WriteStats(Output& out, const RetracementTally& tally, const RatioList& ratios,
                  Format format, const std::optional<std::string>& symbol, bool header) {
    const std::vector<RetracementTally::RatioCounts> counts = tally.Ratios();
    const std::optional<std::array<double, 3>> quartiles = tally.Quartiles();
    const RetracementRule& rule = tally.Rule();
    if (format == Format::Json || format == Format::Jsonl) {
        out << '{';
        if (symbol) {
            out << "\"symbol\":" << JsonString(*symbol) << ',';
        }
        out << "\"stats\":{\"pairs\":" << std::to_string(tally.Pairs()) << ",\"tolerance\":";
        out.Number(rule.tolerance);
        out << ",\"after\":" << std::to_string(rule.after) << ",\"quartiles\":";
        if (quartiles) {
            out << '[';
            for (size_t i = 0; i < 3; ++i) {
                out << (i > 0 ? "," : "");
                out.Number((*quartiles)[i]);
            }
            out << ']';
        } else {
            out << "null";
        }
        out << ",\"ratios\":[";
        for (size_t k = 0; k < counts.size(); ++k) {
            const RetracementTally::RatioCounts& c = counts[k];
            out << (k > 0 ? "," : "") << "{\"ratio\":" << JsonString(ratios.labels[k])
                << ",\"reached\":" << std::to_string(c.reached)
                << ",\"held\":" << std::to_string(c.held)
                << ",\"broken\":" << std::to_string(c.broken) << ",\"held_share\":";
            NumberOrNull(out, c.heldShare);
            out << ",\"median_after\":";
            NumberOrNull(out, c.medianAfter);
            out << '}';
        }
        out << "]}}\n";
        return 0;
    }
    if (format == Format::Csv) {
        const std::string head = std::string(symbol ? "symbol," : "") +
                                 "ratio,reached,held,broken,held_share,median_after\n";
        if (header) {
            out << head;
        }
        for (size_t k = 0; k < counts.size(); ++k) {
            const RetracementTally::RatioCounts& c = counts[k];
            if (symbol) {
                out << CsvField(*symbol) << ',';
            }
            out << CsvField(ratios.labels[k]);
            out << ',' << std::to_string(c.reached) << ',' << std::to_string(c.held) << ','
                << std::to_string(c.broken) << ',';
            if (c.heldShare) {
                out.Number(*c.heldShare);
            }
            out << ',';
            if (c.medianAfter) {
                out.Number(*c.medianAfter);
            }
            out << '\n';
        }
        return header ? head.size() : 0;
    }
    // The table.
    if (symbol) {
        out << (*symbol == "*" ? std::string("all symbols") : *symbol) << '\n';
    }
    out << "retracements: " << std::to_string(tally.Pairs());
    if (quartiles) {
        out << "; depth quartiles " << FormatLevelUpTo((*quartiles)[0], 3) << ", "
            << FormatLevelUpTo((*quartiles)[1], 3) << ", " << FormatLevelUpTo((*quartiles)[2], 3);
    }
    out << "; held within " << FormatLevelUpTo(rule.tolerance, 4) << "; the close "
        << std::to_string(rule.after) << " bars after the turn\n";
    std::vector<std::vector<std::string>> rows{
        {"ratio", "reached", "held", "broken", "held%", "after"}};
    for (size_t k = 0; k < counts.size(); ++k) {
        const RetracementTally::RatioCounts& c = counts[k];
        rows.push_back({ratios.labels[k], std::to_string(c.reached), std::to_string(c.held),
                        std::to_string(c.broken), Share(c.heldShare), Move(c.medianAfter)});
    }
    WriteAligned(out, rows);
    return 0;
}

}  // namespace kestova::cli
