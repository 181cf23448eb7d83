// SPDX-License-Identifier: GPL-3.0-or-later
#include "levels_output.h"

#include <algorithm>
#include <string_view>

#include "numbers/number_format.h"
#include "reading/date_reading.h"

namespace kestova::cli {
namespace {

// Code points, for aligning labels that hold multi-byte characters.
size_t DisplayWidth(std::string_view text) {
    // Skips UTF-8 continuation bytes, whose top two bits are 10: of the bytes C3 A9 (é), C3 is
    // counted and A9 is not, which gives a width of 1.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

// Right-aligns the cells in two passes, the first finding the widest cell of each column. The
// first row fixes the number of columns: there must be one, and no later row may be longer.
void WriteAligned(Output& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    }
    std::string line;
    for (const auto& row : rows) {
        line.clear();
        for (size_t c = 0; c < row.size(); ++c) {
            // The blanks go before the cell, with two more between columns: in a second column of
            // width 8, "0.5" gets 5 + 2 = 7.
            line.append(widths[c] - DisplayWidth(row[c]) + (c ? 2 : 0), ' ');
            line += row[c];
        }
        // For a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole
        // line is erased.
        line.erase(line.find_last_not_of(' ') + 1);  // an empty last cell leaves no blanks
        out << line << '\n';
    }
}

namespace {

// An empty optional equals no index, so a missing side marks no row. Support is tested first and
// wins if both sides name the same level.
const char* Role(const PricePosition& position, size_t i) {
    if (position.support == i) {
        return "support";
    }
    return position.resistance == i ? "resistance" : "";
}

const char* DirectionName(Direction d) {
    return d == Direction::Up ? "up" : "down";
}

// The zigzag rule confirms ends; the lookback rule's moves say nothing of it.
bool Confirms(const Swing& s) {
    return s.lowConfirmed || s.highConfirmed;
}

// A move's end in machine output: its date in ISO 8601; as people read it in the table.
std::string MachineDate(const SwingPoint& p) {
    return p.date.empty() ? std::string() : IsoDate(p.date, p.moment);
}
std::string ShownDate(const SwingPoint& p) {
    return p.date.empty() ? std::string() : ReadableDate(p.date, p.moment);
}

std::string SwingText(const Swing& s, int decimals) {
    const bool up = s.direction == Direction::Up;
    const SwingPoint& from = up ? s.low : s.high;
    const SwingPoint& to = up ? s.high : s.low;
    auto end = [&](const SwingPoint& p, const std::optional<SwingPoint>& confirmed) {
        std::string text = FormatLevelUpTo(p.price, decimals) + " (" + ShownDate(p) + ", bar " +
                           std::to_string(p.bar);
        if (Confirms(s)) {
            text += confirmed ? "; confirmed " + ShownDate(*confirmed) + ", bar " +
                                    std::to_string(confirmed->bar)
                              : std::string("; unconfirmed");
        }
        return text + ")";
    };
    return std::string(DirectionName(s.direction)) + " from " +
           end(from, up ? s.lowConfirmed : s.highConfirmed) + " to " +
           end(to, up ? s.highConfirmed : s.lowConfirmed) + ", " + std::to_string(s.Length()) +
           " bars";
}

void WriteSwingJson(Output& out, const Swing& s) {
    out << "{\"direction\":\"" << DirectionName(s.direction) << "\",\"low\":";
    out.Number(s.low.price);
    out << ",\"low_date\":" << JsonString(MachineDate(s.low))
        << ",\"low_bar\":" << std::to_string(s.low.bar) << ",\"high\":";
    out.Number(s.high.price);
    out << ",\"high_date\":" << JsonString(MachineDate(s.high))
        << ",\"high_bar\":" << std::to_string(s.high.bar)
        << ",\"bars\":" << std::to_string(s.Length());
    if (Confirms(s)) {
        // The bar each end became known on; null for an end not yet confirmed.
        auto confirmed = [&](const char* name, const std::optional<SwingPoint>& p) {
            out << ",\"" << name << "\":";
            if (p) {
                out << "{\"date\":" << JsonString(MachineDate(*p))
                    << ",\"bar\":" << std::to_string(p->bar) << '}';
            } else {
                out << "null";
            }
        };
        confirmed("low_confirmed", s.lowConfirmed);
        confirmed("high_confirmed", s.highConfirmed);
    }
    out << '}';
}

}  // namespace

void WriteTable(Output& out, const SingleResult& r) {
    // Three decimals as the level chart writes them, or as many more as the prices need to be
    // told apart (a price under 0.001).
    std::vector<double> shown;
    for (const auto& column : r.columns) {
        shown.insert(shown.end(), column.begin(), column.end());
    }
    if (r.history) {
        shown.insert(shown.end(),
                     {r.history->move.low.price, r.history->move.high.price, r.history->price});
    }
    // A history's prices keep their decimals: levels of a price of 0.00001234 have eight, as
    // the window writes them.
    const int decimals = out.Decimals().value_or(std::max(
        DecimalsTellingApart(shown),
        r.history ? DecimalsOfPrices(std::vector<double>{
                        r.history->move.low.price, r.history->move.high.price, r.history->price})
                  : 0));
    const auto number = [&](double v) { return FormatLevelUpTo(v, decimals); };
    if (r.history) {
        const HistoryFacts& h = *r.history;
        out << "move: " << SwingText(h.move, decimals) << "; " << std::to_string(h.bars)
            << (h.period ? " " + PeriodAdjective(*h.period) : std::string()) << " bars read"
            << (h.period && h.latestInProgress ? " (" + InProgressText(*h.period) + ")\n" : "\n");
        if (h.inProgress) {
            out << "in progress: " << SwingText(*h.inProgress, decimals) << '\n';
        }
        for (size_t i = 0; i < h.legs.size(); ++i) {
            out << "leg " << std::to_string(i + 1) << ": " << SwingText(h.legs[i], decimals)
                << '\n';
        }
        out << "price: " << number(h.price) << (h.priceIsLastClose ? " (the last close)\n" : "\n");
        const bool up = h.move.direction == Direction::Up;
        out << "breaks at: " << number(h.triggers.breaksAt)
            << (up ? " (a close below the low)" : " (a close above the high)");
        if (h.triggers.confirmsAt) {
            const bool rising = h.inProgress && h.inProgress->direction == Direction::Up;
            out << "; confirms at: " << number(*h.triggers.confirmsAt)
                << (rising ? " (a low at or below it confirms the rise in progress as the move)"
                           : " (a high at or above it confirms the fall in progress as the move)");
        }
        if (h.triggers.extendsAt) {
            out << "; extends at: " << number(*h.triggers.extendsAt)
                << (up ? " (a higher high)" : " (a lower low)");
        }
        out << '\n';
    }
    if (r.scale == Scale::Log) {
        out << "scale: log (rebound and pullback levels spaced by ratio of price)\n";
    }
    std::vector<std::vector<std::string>> rows(1, {"ratio"});
    if (r.from) {
        out << "projected from " << number(*r.from) << " by the move of " << number(r.high - r.low)
            << '\n';
    }
    for (const std::string& name : r.names) {
        rows[0].push_back(name);
    }
    if (r.position) {
        rows[0].insert(rows[0].end(), {"distance", "distance%", "role"});
    }
    for (size_t i = 0; i < r.list.labels.size(); ++i) {
        std::vector<std::string> row{r.list.labels[i]};
        for (const auto& column : r.columns) {
            row.push_back(number(column[i]));
        }
        if (r.position) {
            row.push_back(number(r.position->distance[i]));
            row.push_back(FormatLevel(r.position->percent[i]) + "%");
            row.push_back(Role(*r.position, i));
        }
        rows.push_back(std::move(row));
    }
    WriteAligned(out, rows);
    if (r.history && r.history->zoneWidth) {
        const HistoryFacts& h = *r.history;
        out << "zones where the levels of the last " << std::to_string(h.legs.size())
            << " legs meet (within " << FormatLevelUpTo(*h.zoneWidth, 4)
            << " %): " << std::to_string(h.zones.size()) << '\n';
        for (const LevelZone& zone : h.zones) {
            out << number(zone.low) << (zone.high > zone.low ? "-" + number(zone.high) : "") << ": "
                << std::to_string(zone.legs) << " legs, " << std::to_string(zone.levels.size())
                << " levels:";
            for (size_t i = 0; i < zone.levels.size(); ++i) {
                const ZoneLevel& level = zone.levels[i];
                out << (i > 0 ? ";" : "") << " leg " << std::to_string(level.leg + 1) << " "
                    << r.list.labels[level.ratio] << " " << number(level.price);
            }
            out << '\n';
        }
    }
}

std::string CsvHeader(const SingleResult& r) {
    const HistoryFacts* h = r.history ? &*r.history : nullptr;
    std::string header;
    if (h) {
        header = std::string(h->symbol ? "symbol," : "") +
                 "direction,low_date,low,high_date,high," +
                 (Confirms(h->move) ? "low_confirmed,high_confirmed," : "") + "price,breaks_at," +
                 (h->triggers.extendsAt ? "extends_at," : "confirms_at,");
    }
    header += "ratio";
    for (const std::string& name : r.names) {
        header += ',';
        header += name;
    }
    header += r.position || h ? ",distance,distance_pct,role\n" : "\n";
    return header;
}

void WriteCsv(Output& out, const SingleResult& r, bool header) {
    const HistoryFacts* h = r.history ? &*r.history : nullptr;
    const bool distances = r.position || h;
    if (header) {
        out << CsvHeader(r);
    }
    std::string prefix;
    if (h) {
        if (h->symbol) {
            prefix = CsvField(*h->symbol) + ",";
        }
        prefix += std::string(DirectionName(h->move.direction)) + "," +
                  CsvField(MachineDate(h->move.low)) + "," + ShortestText(h->move.low.price) + "," +
                  CsvField(MachineDate(h->move.high)) + "," + ShortestText(h->move.high.price) +
                  ",";
        if (Confirms(h->move)) {
            prefix +=
                CsvField(h->move.lowConfirmed ? MachineDate(*h->move.lowConfirmed) : "") + "," +
                CsvField(h->move.highConfirmed ? MachineDate(*h->move.highConfirmed) : "") + ",";
        }
        prefix += ShortestText(h->price) + "," + ShortestText(h->triggers.breaksAt) + ",";
        const std::optional<double>& next =
            h->triggers.extendsAt ? h->triggers.extendsAt : h->triggers.confirmsAt;
        prefix += (next ? ShortestText(*next) : std::string()) + ",";
    }
    for (size_t i = 0; i < r.list.labels.size(); ++i) {
        out << prefix << CsvField(r.list.labels[i]);
        for (const auto& column : r.columns) {
            out << ',';
            out.Number(column[i]);
        }
        if (r.position) {
            out << ',';
            out.Number(r.position->distance[i]);
            out << ',';
            out.Number(r.position->percent[i]);
            out << ',' << Role(*r.position, i);
        } else if (distances) {
            out << ",,,";
        }
        out << '\n';
    }
}

void WriteJson(Output& out, const SingleResult& r, bool lineEnd) {
    out << '{';
    if (r.history) {
        const HistoryFacts& h = *r.history;
        if (h.symbol) {
            out << "\"symbol\":" << JsonString(*h.symbol) << ',';
        }
        out << "\"move\":";
        WriteSwingJson(out, h.move);
        if (h.inProgress) {
            out << ",\"in_progress\":";
            WriteSwingJson(out, *h.inProgress);
        }
        out << ",\"bars\":" << std::to_string(h.bars) << ",\"breaks_at\":";
        out.Number(h.triggers.breaksAt);
        if (h.triggers.confirmsAt) {
            out << ",\"confirms_at\":";
            out.Number(*h.triggers.confirmsAt);
        }
        if (h.triggers.extendsAt) {
            out << ",\"extends_at\":";
            out.Number(*h.triggers.extendsAt);
        }
        out << ',';
        if (!h.legs.empty()) {
            out << "\"legs\":[";
            for (size_t i = 0; i < h.legs.size(); ++i) {
                out << (i > 0 ? "," : "");
                WriteSwingJson(out, h.legs[i]);
            }
            out << "],";
        }
        if (h.zoneWidth) {
            out << "\"zones\":[";
            for (size_t z = 0; z < h.zones.size(); ++z) {
                const LevelZone& zone = h.zones[z];
                out << (z > 0 ? ",{\"low\":" : "{\"low\":");
                out.Number(zone.low);
                out << ",\"high\":";
                out.Number(zone.high);
                out << ",\"legs\":" << std::to_string(zone.legs) << ",\"levels\":[";
                for (size_t i = 0; i < zone.levels.size(); ++i) {
                    const ZoneLevel& level = zone.levels[i];
                    out << (i > 0 ? "," : "") << "{\"leg\":" << std::to_string(level.leg + 1)
                        << ",\"ratio\":" << JsonString(r.list.labels[level.ratio]) << ",\"price\":";
                    out.Number(level.price);
                    out << '}';
                }
                out << "]}";
            }
            out << "],";
        }
        if (h.period) {
            out << "\"period\":" << JsonString(PeriodText(*h.period))
                << ",\"period_in_progress\":" << (h.latestInProgress ? "true," : "false,");
        }
    }
    WriteJsonLevels(out, r.low, r.high, r.offset, JsonStringArray(r.list.labels), r.names,
                    r.columns);
    if (r.from) {
        out << ",\"from\":";
        out.Number(*r.from);
    }
    if (r.scale == Scale::Log) {
        out << ",\"scale\":\"log\"";
    }
    if (r.position) {
        auto index = [&](const std::optional<size_t>& i) {
            out << (i ? std::to_string(*i) : std::string("null"));
        };
        out << ",\"price\":";
        out.Number(r.position->price);
        if (r.history) {
            out << ",\"price_levels\":\"" << r.names[r.positionColumn] << '"';
        }
        out << ",\"distance\":";
        out.Numbers(r.position->distance);
        out << ",\"distance_pct\":";
        out.Numbers(r.position->percent);
        out << ",\"support\":";
        index(r.position->support);
        out << ",\"resistance\":";
        index(r.position->resistance);
    }
    out << (lineEnd ? "}\n" : "}");
}

// The result keeps a reference to `list`, not a copy, so the caller's list must outlive it.
SingleResult ComputeLevels(const RatioList& list, std::vector<Mode> modes, double low, double high,
                           double offset, std::optional<double> price,
                           std::optional<Mode> positionMode, Scale scale) {
    // The members are filled by position, so a field added to SingleResult shifts the values here
    // and in ComputeProjection. `modes` is moved from, which is why the loop below reads
    // result.modes.
    SingleResult result{low, high, offset, list, std::move(modes), {}, {}, {}, 0, {}, scale, {}};
    for (const Mode mode : result.modes) {
        result.columns.push_back(LevelValues(mode, list.values, low, high, offset, scale));
        result.names.emplace_back(ModeName(mode));
    }
    // With no modes there is no column to measure against, and the price is passed over.
    if (price && !result.columns.empty()) {
        size_t column = 0;
        if (positionMode) {
            const auto it = std::find(result.modes.begin(), result.modes.end(), *positionMode);
            // The offset of the mode found is also its column, as the loop above added one column
            // per mode: with rise and rebound shown, rebound gives 1.
            column = it == result.modes.end() ? 0 : static_cast<size_t>(it - result.modes.begin());
        }
        result.position = AroundPrice(*price, result.columns[column]);
        result.positionColumn = column;
    }
    return result;
}

// Leaves `modes` empty, and names the columns by direction instead. `list` is held by reference
// here too. Setting `from` is what makes the writers print the starting price.
SingleResult ComputeProjection(const RatioList& list, double low, double high, double offset,
                               double from, const std::vector<bool>& rises,
                               std::optional<double> price) {
    SingleResult result{low, high, offset, list, {}, {}, {}, {}, 0, {}, Scale::Linear, from};
    for (const bool rise : rises) {
        result.columns.push_back(ProjectionValues(list.values, low, high, from, rise, offset));
        result.names.emplace_back(rise ? "projection_up" : "projection_down");
    }
    if (price) {
        // Takes the first column, so `rises` must not be empty when a price is given;
        // positionColumn stays 0 to match.
        result.position = AroundPrice(*price, result.columns.front());
    }
    return result;
}

// Each CSV call writes its own header, as WriteCsv does by default; a caller printing many results
// under one header has to call WriteCsv itself.
void WriteLevels(Output& out, const SingleResult& r, Format format) {
    switch (format) {
        case Format::Table:
            WriteTable(out, r);
            break;
        case Format::Csv:
            WriteCsv(out, r);
            break;
        case Format::Json:
        case Format::Jsonl:
            WriteJson(out, r);
            break;
    }
}

}  // namespace kestova::cli
