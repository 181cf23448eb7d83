// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ratios/price_position.h"
#include "reading/date_reading.h"
#include "reading/delimited_text.h"

namespace kestova::cli {

// Finds, for one symbol at a time, either the level nearest its price or the last level its closes
// went past, and writes that as a CSV or JSON row. StartSymbol clears the closes, AddBar gathers
// them and Finish picks the row, so they must be called in that order for each symbol. Rows to be
// sorted wait in kept_ across symbols until WriteSorted. The header state also outlives a symbol,
// so the CSV header comes out once.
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
    if (!newestFirst_ && !bar.name.empty() && bar.name != name_) {
        name_ = bar.name;  // renamed: the symbol goes by its latest name
    }
    if (newestFirst_) {
        if (closes_.size() < most) {
            closes_.push_back({bar.close, bar.date, bar.moment});  // the newest come first
        }
        return;
    }
    closes_.push_back({bar.close, bar.date, bar.moment});
    if (closes_.size() > most) {
        closes_.pop_front();
    }
}

void ScreenRows::Header(Output& out, std::string text) {
    if (names_) {
        // The column goes in after the first comma, so "symbol,mode" becomes "symbol,name,mode",
        // matching where the row writers put the name.
        text.insert(text.find(',') + 1, "name,");
    }
    if (format_ == Format::Csv && !wroteRow_) {
        out << text;
        headerBytes_ = text.size();
    }
    // Set for JSON lines as well, so WroteRow answers for both formats.
    wroteRow_ = true;
}

namespace {

// A row of CSV or of JSON lines, field by field.
class RowWriter {
public:
    // CSV ignores the field names, so callers must give the fields in the header's order. In JSON
    // the names are written unescaped and have to be plain text.
    RowWriter(Output& out, bool csv) : out_(out), csv_(csv) {}
    void Text(const char* name, const std::string& value) {
        Field(name);
        out_ << (csv_ ? CsvField(value) : JsonString(value));
    }
    void Number(const char* name, double value) {
        Field(name);
        out_.Number(value);
    }
    void End() { out_ << (csv_ ? "\n" : "}\n"); }

private:
    void Field(const char* name) {
        if (!csv_) {
            out_ << (first_ ? "{\"" : ",\"") << name << "\":";
        } else if (!first_) {
            out_ << ',';
        }
        first_ = false;
    }
    Output& out_;
    bool csv_;
    bool first_ = true;
};

}  // namespace

void ScreenRows::WriteNear(Output& out, const NearRow& row) {
    Header(out, "symbol,mode,ratio,level,price,distance,distance_pct,side\n");
    RowWriter w(out, format_ == Format::Csv);
    w.Text("symbol", row.symbol);
    // The name comes from the row, not from name_, which by the time of sorting belongs to the
    // last symbol read.
    if (names_) {
        w.Text("name", row.name);
    }
    w.Text("mode", std::string(ModeName(row.mode)));
    w.Text("ratio", row.ratio);
    w.Number("level", row.level);
    w.Number("price", row.price);
    w.Number("distance", row.distance);
    w.Number("distance_pct", row.percent);
    w.Text("side", row.price >= row.level ? "above" : "below");
    w.End();
}

void ScreenRows::WriteSorted(Output& out, std::vector<NearRow> rows) {
    // The sign is left out of the comparison: -0.5 comes before 1.2, and -1.2 ties with 1.2.
    std::stable_sort(rows.begin(), rows.end(), [](const NearRow& a, const NearRow& b) {
        return std::fabs(a.percent) < std::fabs(b.percent);
    });
    for (const NearRow& row : rows) {
        WriteNear(out, row);
    }
}

void ScreenRows::Finish(Output& out, const std::string& symbol, Mode mode, const RatioList& ratios,
                        const std::vector<double>& levels, double price) {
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
        NearRow row{symbol,           name_, mode,     ratios.labels[*nearest],
                    levels[*nearest], price, distance, percent};
        if (screen_.sortByDistance) {
            kept_.push_back(std::move(row));
        } else {
            WriteNear(out, row);
        }
        return;
    }
    // --crossed: the latest bar whose close went past a level, and the last level it
    // passed.
    std::vector<Close> closes(closes_.begin(), closes_.end());
    if (newestFirst_) {
        std::reverse(closes.begin(), closes.end());
    }
    for (size_t j = closes.size(); j-- > 1;) {
        const double before = closes[j - 1].price;
        const double after = closes[j].price;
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
        Header(out, "symbol,mode,ratio,level,date,close,direction\n");
        RowWriter w(out, format_ == Format::Csv);
        w.Text("symbol", symbol);
        if (names_) {
            w.Text("name", name_);
        }
        w.Text("mode", std::string(ModeName(mode)));
        w.Text("ratio", ratios.labels[*passed]);
        w.Number("level", levels[*passed]);
        w.Text("date", IsoDate(closes[j].date, closes[j].moment));
        w.Number("close", after);
        w.Text("direction", after > before ? "up" : "down");
        w.End();
        return;
    }
}

}  // namespace kestova::cli
