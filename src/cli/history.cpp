// SPDX-License-Identifier: GPL-3.0-or-later
#include "history.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>

#include "error.h"
#include "input.h"
#include "levels_output.h"
#include "number_format.h"
#include "number_reading.h"
#include "price_history.h"
#include "text_check.h"

namespace kestova::cli {
namespace {

// One symbol's swing finder, by the rule the options ask for.
class SwingFinder {
public:
    explicit SwingFinder(const Options& options) {
        if (options.swing) {
            const double percent = StrToFloat(*options.swing);
            if (!(percent > 0)) {
                throw UsageError{"--swing takes a percentage above 0"};
            }
            finder_.emplace<ZigzagSwing>(percent);
        } else {
            const int count = options.lookback ? StrToInt(*options.lookback) : 0;
            if (count < 1 && options.lookback) {
                throw UsageError{"--lookback takes a number of bars above 0"};
            }
            finder_.emplace<LookbackSwing>(count);
        }
        percent_ = options.swing;
    }
    void Add(const PriceBar& bar) {
        std::visit([&](auto& f) { f.Add(bar); }, finder_);
    }
    std::optional<SwingResult> Result() const {
        return std::visit([](const auto& f) { return f.Result(); }, finder_);
    }
    // Why there is no move.
    std::string NoMove() const {
        return percent_ ? "no leg turned back by " + *percent_ + " % yet" : "no bars";
    }

private:
    std::variant<LookbackSwing, ZigzagSwing> finder_{std::in_place_type<LookbackSwing>, 0};
    std::optional<std::string> percent_;
};

const char* DirectionName(Direction d) {
    return d == Direction::Up ? "up" : "down";
}

// The modes that fit the move: a pullback and a rebound after a rise, a rebound after a fall.
std::vector<Mode> ModesFor(const Options& options, Direction direction) {
    if (options.modesGiven) {
        return options.modes;
    }
    if (direction == Direction::Up) {
        return {Mode::Pullback, Mode::Rebound};  // the pullback first: the price is placed on it
    }
    return {Mode::Rebound};
}

std::string SwingJson(const Swing& s) {
    return "{\"direction\":\"" + std::string(DirectionName(s.direction)) +
           "\",\"low\":" + ShortestText(s.low.price) + ",\"low_date\":" + JsonString(s.low.date) +
           ",\"low_bar\":" + std::to_string(s.low.bar) + ",\"high\":" + ShortestText(s.high.price) +
           ",\"high_date\":" + JsonString(s.high.date) +
           ",\"high_bar\":" + std::to_string(s.high.bar) + "}";
}

std::string SwingText(const Swing& s) {
    const bool up = s.direction == Direction::Up;
    const SwingPoint& from = up ? s.low : s.high;
    const SwingPoint& to = up ? s.high : s.low;
    return std::string(DirectionName(s.direction)) + " from " + FormatLevel(from.price) + " (" +
           from.date + ", bar " + std::to_string(from.bar) + ") to " + FormatLevel(to.price) +
           " (" + to.date + ", bar " + std::to_string(to.bar) + ")";
}

class HistoryRun {
public:
    HistoryRun(const Options& options, const RatioList& ratios, Format format, bool symbols)
        : options_(options), ratios_(ratios), format_(format), symbols_(symbols) {
        if (options.offset) {
            offset_ = StrToFloat(*options.offset);
        }
        if (options.price) {
            price_ = StrToFloat(*options.price);
            if (*price_ == 0) {
                throw UsageError{"--price must not be 0: distances are given in percent of it"};
            }
        }
    }

    // Prints the levels of `symbol`'s move; false when it has none (then says why).
    bool Finish(Output& out, const std::string& symbol, const SwingFinder& finder) {
        const std::optional<SwingResult> found = finder.Result();
        if (!found) {
            const std::string why = (symbols_ ? symbol + ": " : std::string()) + finder.NoMove();
            if (!symbols_) {
                throw Error(why);
            }
            out.Flush();
            const std::string report = "kestova-levels: " + EscapeControls(why) + "\n";
            std::fwrite(report.data(), 1, report.size(), stderr);
            return false;
        }
        const Swing& move = found->move;
        const double price = price_.value_or(found->lastClose);
        // A file of many symbols writes one CSV header: its columns cannot follow each move.
        std::vector<Mode> modes = symbols_ && format_ == Format::Csv && !options_.modesGiven
                                      ? std::vector<Mode>{Mode::Pullback, Mode::Rebound}
                                      : ModesFor(options_, move.direction);
        SingleResult result =
            ComputeLevels(ratios_, std::move(modes), move.low.price, move.high.price, offset_,
                          price != 0 ? std::optional<double>(price) : std::nullopt);
        const std::string symbolCsv = symbols_ ? CsvField(symbol) + "," : "";
        result.csvHeaderPrefix =
            std::string(symbols_ ? "symbol," : "") + "direction,low_date,low,high_date,high,price,";
        result.csvRowPrefix = symbolCsv + DirectionName(move.direction) + "," +
                              CsvField(move.low.date) + "," + ShortestText(move.low.price) + "," +
                              CsvField(move.high.date) + "," + ShortestText(move.high.price) + "," +
                              ShortestText(price) + ",";
        std::string json = symbols_ ? "\"symbol\":" + JsonString(symbol) + "," : "";
        json += "\"move\":" + SwingJson(move) + ",";
        if (found->inProgress) {
            json += "\"in_progress\":" + SwingJson(*found->inProgress) + ",";
        }
        json += "\"bars\":" + std::to_string(found->bars) + ",";
        result.jsonPrefix = json;
        switch (format_) {
            case Format::Table:
                out << "move: " << SwingText(move) << " over " << std::to_string(found->bars)
                    << " bars\n";
                if (found->inProgress) {
                    out << "in progress: " << SwingText(*found->inProgress) << '\n';
                }
                out << "price: " << FormatLevel(price) << (price_ ? "\n" : " (the last close)\n");
                WriteTable(out, result);
                break;
            case Format::Csv:
                WriteCsv(out, result, !headerWritten_);
                headerWritten_ = true;
                break;
            case Format::Json:
            case Format::Jsonl:
                WriteJson(out, result);
                break;
        }
        return true;
    }

private:
    const Options& options_;
    const RatioList& ratios_;
    Format format_;
    bool symbols_;
    double offset_ = 0;
    std::optional<double> price_;
    bool headerWritten_ = false;
};

}  // namespace

int RunHistory(const Options& options, const RatioList& ratios) {
    const Input in = OpenInput(*options.history);
    SwingFinder check(options);  // the rule's arguments are checked before any reading
    HistoryReader reader(in.file.get(), in.name);
    const bool symbols = reader.HasSymbols();
    Format format = options.format.value_or(symbols ? Format::Csv : Format::Table);
    if (symbols && format != Format::Csv && format != Format::Jsonl) {
        throw UsageError{"a history of many symbols writes csv or jsonl"};
    }
    if (!symbols && format == Format::Jsonl) {
        format = Format::Json;
    }
    HistoryRun run(options, ratios, format, symbols);
    Output out(stdout);
    std::optional<SwingFinder> finder;
    std::string symbol;
    long skipped = 0;
    PriceBar bar;
    for (;;) {
        try {
            if (!reader.Next(bar)) {
                break;
            }
        } catch (const BadHistoryRow& bad) {
            out.Flush();
            if (!options.skipBad) {
                throw Error("line " + std::to_string(bad.line) + ": " +
                            WithFinalPeriod(bad.message) + " Stopped here");
            }
            ++skipped;
            ReportSkippedRow(bad.line, bad.message);
            continue;
        }
        if (!finder || bar.symbol != symbol) {
            if (finder && !run.Finish(out, symbol, *finder)) {
                ++skipped;
            }
            finder.emplace(options);
            symbol = bar.symbol;
        }
        finder->Add(bar);
    }
    if (!finder) {
        throw Error(in.name + " holds no usable bar");
    }
    if (!run.Finish(out, symbol, *finder)) {
        ++skipped;
    }
    out.Finish();
    return skipped > 0 ? 1 : 0;
}

}  // namespace kestova::cli
