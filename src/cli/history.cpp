// SPDX-License-Identifier: GPL-3.0-or-later
#include "history.h"

#include <cstdio>
#include <optional>
#include <string>

#include "error.h"
#include "history_reader.h"
#include "input.h"
#include "levels_output.h"
#include "number_reading.h"
#include "swing.h"
#include "text_check.h"

namespace kestova::cli {
namespace {

SwingRule RuleFrom(const Options& options) {
    SwingRule rule;
    if (options.swing) {
        const double percent = StrToFloat(*options.swing);
        if (!(percent > 0)) {
            throw UsageError{"--swing takes a percentage above 0"};
        }
        rule.zigzagPercent = percent;
    } else if (options.lookback) {
        rule.lookback = StrToInt(*options.lookback);
        if (rule.lookback < 1) {
            throw UsageError{"--lookback takes a number of bars above 0"};
        }
    }
    return rule;
}

// The mode whose levels fit the move: the pullback of a rise, the rebound of a fall. The price
// is placed among its levels.
Mode FittingMode(Direction direction) {
    return direction == Direction::Up ? Mode::Pullback : Mode::Rebound;
}

// The modes shown: a pullback and a rebound after a rise, a rebound after a fall.
std::vector<Mode> ModesFor(const Options& options, Direction direction) {
    if (options.modesGiven) {
        return options.modes;
    }
    if (direction == Direction::Up) {
        return {Mode::Pullback, Mode::Rebound};
    }
    return {Mode::Rebound};
}

class HistoryRun {
public:
    HistoryRun(const Options& options, const RatioList& ratios, Format format, bool symbols)
        : options_(options),
          ratios_(ratios),
          format_(format),
          symbols_(symbols),
          rule_(RuleFrom(options)),
          price_(PriceOption(options)) {
        if (options.offset) {
            offset_ = StrToFloat(*options.offset);
        }
    }

    const SwingRule& Rule() const { return rule_; }

    // Prints the levels of `symbol`'s move; false when it has none or they cannot be computed
    // (then says why, or throws when the file is of one symbol or rows are not skipped).
    // `line` is the symbol's last line.
    bool Finish(Output& out, const std::string& symbol, long line, SymbolSwing& finder) {
        const std::optional<SwingResult> found = finder.Result();
        const std::string who = symbols_ ? symbol + ": " : std::string();
        if (!found) {
            const std::string why =
                who + (rule_.zigzagPercent ? "no leg turned back by " + *options_.swing + " % yet"
                                           : std::string("no bars"));
            if (!symbols_) {
                throw Error(why);
            }
            Report(out, why);
            return false;
        }
        const Swing& move = found->move;
        HistoryFacts facts{symbols_ ? std::optional(symbol) : std::nullopt,
                           move,
                           found->inProgress,
                           found->bars,
                           price_.value_or(found->lastClose),
                           !price_};
        // A file of many symbols writes one CSV header: its columns cannot follow each move.
        std::vector<Mode> modes = symbols_ && format_ == Format::Csv && !options_.modesGiven
                                      ? std::vector<Mode>{Mode::Pullback, Mode::Rebound}
                                      : ModesFor(options_, move.direction);
        std::optional<SingleResult> result;
        try {
            result.emplace(ComputeLevels(
                ratios_, std::move(modes), move.low.price, move.high.price, offset_,
                CanPlacePrice(facts.price) ? std::optional(facts.price) : std::nullopt,
                FittingMode(move.direction)));
        } catch (const Error& e) {
            const std::string why = who + "line " + std::to_string(line) + ": " + e.Message();
            if (!options_.skipBad) {
                throw Error(why);
            }
            Report(out, why);
            return false;
        }
        result->history = std::move(facts);
        switch (format_) {
            case Format::Csv:
                WriteCsv(out, *result, !headerWritten_);
                headerWritten_ = true;
                break;
            default:
                WriteLevels(out, *result, format_);
                break;
        }
        return true;
    }

private:
    static void Report(Output& out, const std::string& why) {
        out.Flush();
        const std::string report = "kestova-levels: " + EscapeControls(WithFinalPeriod(why)) + "\n";
        std::fwrite(report.data(), 1, report.size(), stderr);
    }

    const Options& options_;
    const RatioList& ratios_;
    Format format_;
    bool symbols_;
    SwingRule rule_;
    std::optional<double> price_;
    double offset_ = 0;
    bool headerWritten_ = false;
};

}  // namespace

int RunHistory(const Options& options, const RatioList& ratios) {
    const Input in = OpenInput(*options.history);
    RuleFrom(options);  // the rule's arguments are checked before any reading
    PriceOption(options);
    std::optional<HistoryReader> reader;
    try {
        reader.emplace(in.file.get(), in.name,
                       HistoryOptions{options.encoding, options.dateFormat});
    } catch (const EncodingError& e) {
        throw Error(e.Message());
    }
    const bool symbols = reader->HasSymbols();
    Format format = options.format.value_or(symbols ? Format::Csv : Format::Table);
    if (symbols && format != Format::Csv && format != Format::Jsonl) {
        throw UsageError{"a history of many symbols writes csv or jsonl"};
    }
    if (!symbols && format == Format::Jsonl) {
        format = Format::Json;
    }
    HistoryRun run(options, ratios, format, symbols);
    Output out(stdout);
    std::optional<SymbolSwing> finder;
    std::string symbol;
    long lastLine = 0;
    long skipped = 0;
    PriceBar bar;
    for (;;) {
        try {
            if (!reader->Next(bar)) {
                break;
            }
        } catch (const BadRow& bad) {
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
            if (finder && !run.Finish(out, symbol, lastLine, *finder)) {
                ++skipped;
            }
            finder.emplace(run.Rule());
            symbol = bar.symbol;
        }
        finder->Add(bar, reader->Order());
        lastLine = bar.line;
    }
    if (!finder) {
        throw Error(in.name + " holds no usable bar");
    }
    if (!run.Finish(out, symbol, lastLine, *finder)) {
        ++skipped;
    }
    out.Finish();
    if (const long days = reader->DaysWithoutTrading(); days > 0) {
        const std::string note = "kestova-levels: " + std::to_string(days) +
                                 (days == 1 ? " row" : " rows") +
                                 " without prices (days without trading) passed over\n";
        std::fwrite(note.data(), 1, note.size(), stderr);
    }
    return skipped > 0 ? 1 : 0;
}

}  // namespace kestova::cli
