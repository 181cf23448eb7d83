// SPDX-License-Identifier: GPL-3.0-or-later
#include "symbol_reading.h"

#include <algorithm>
#include <iterator>

#include "levels_output.h"
#include "numbers/number_format.h"
#include "ratios/price_position.h"
#include "stats_output.h"

namespace kestova::cli {
namespace {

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

}  // namespace

bool SymbolResults::Write(Output& out, Reports& reports, const std::string& read, ReadLine line,
                          SymbolSwing& finder, long taken) {
    const std::optional<SwingResult> found = finder.Result();
    // Machine output names the symbol of a file of one instrument too; the table does not.
    const bool named = symbols_ || (fileSymbol_ && format_ != Format::Table);
    const std::string& symbol = symbols_ || !fileSymbol_ ? read : *fileSymbol_;
    const std::string who = symbols_ ? symbol + ": " : std::string();
    if (!found) {
        const std::string why =
            who + (taken == 0 && settings_.asOf ? "no bar on or before " + *options_.asOf
                   : settings_.rule.zigzagPercent
                       ? "no leg turned back by " + *options_.swing + " % yet"
                       : std::string("no bars"));
        if (!symbols_) {
            throw Error(why);
        }
        reports.Say(WithFinalPeriod(why));
        return false;
    }
    if (screen_) {
        return WriteScreen(out, reports, symbol, line, *found, who);
    }
    if (found->stats) {
        if (settings_.statsTotal) {
            settings_.statsTotal->Add(*found->stats);
        }
        const size_t header =
            WriteStats(out, *found->stats, ratios_, format_,
                       named ? std::optional(symbol) : std::nullopt, !wroteResult_);
        if (!wroteResult_) {
            headerBytes_ = header;
        }
        wroteResult_ = true;
        return true;
    }
    const Swing& move = found->move;
    HistoryFacts facts{named ? std::optional(symbol) : std::nullopt,
                       move,
                       found->inProgress,
                       found->bars,
                       settings_.price.value_or(found->lastClose),
                       !settings_.price,
                       settings_.period,
                       latestInProgress_,
                       found->legs,
                       TriggersOf(*found, rule_),
                       settings_.confluence};
    if (settings_.confluence) {
        facts.zones = ZonesOf(found->legs, ratios_, *settings_.confluence, options_.scale);
    }
    // A file of many symbols writes one CSV header: its columns cannot follow each move.
    std::vector<Mode> modes = symbols_ && format_ == Format::Csv && !options_.modesGiven
                                  ? std::vector<Mode>{Mode::Pullback, Mode::Rebound}
                                  : ModesFor(options_, move.direction);
    std::optional<SingleResult> result;
    try {
        const std::optional<double> placed =
            CanPlacePrice(facts.price) ? std::optional(facts.price) : std::nullopt;
        if (settings_.from) {
            // The move projected from the third price, in its own direction.
            result.emplace(ComputeProjection(ratios_, move.low.price, move.high.price,
                                             settings_.offset, *settings_.from,
                                             {move.direction == Direction::Up}, placed));
        } else {
            result.emplace(ComputeLevels(ratios_, std::move(modes), move.low.price, move.high.price,
                                         settings_.offset, placed, FittingMode(move.direction),
                                         options_.scale));
        }
    } catch (const Error& e) {
        return Unusable(reports, who, line, e);
    }
    result->history = std::move(facts);
    if (plotter_ && plotter_->Draws(read)) {
        plotter_->Draw(ratios_, OneModeFor(move.direction), settings_.offset, options_.scale,
                       *found, rule_, read, settings_.confluence);
    }
    switch (format_) {
        case Format::Csv:
            if (!wroteResult_) {
                headerBytes_ = CsvHeader(*result).size();
            }
            WriteCsv(out, *result, !wroteResult_);
            break;
        case Format::Json:
            if (symbols_) {
                // Written once the file is known to hold no other symbol.
                if (onlyResult_) {
                    throw Error(
                        "a history of many symbols writes csv or jsonl; this one "
                        "holds " +
                        *onlyResult_->history->symbol + " and " + symbol);
                }
                onlyResult_.emplace(std::move(*result));
                break;
            }
            WriteLevels(out, *result, format_);
            break;
        default:
            WriteLevels(out, *result, format_);
            break;
    }
    wroteResult_ = true;
    return true;
}

bool SymbolResults::Unusable(Reports& reports, const std::string& who, ReadLine line,
                             const Error& e) const {
    const std::string why = who + "line " + std::to_string(line.InFile()) + ": " + e.Message();
    if (!options_.skipBad) {
        throw Error(why);
    }
    reports.Say(WithFinalPeriod(why));
    return false;
}

bool SymbolResults::WriteScreen(Output& out, Reports& reports, const std::string& symbol,
                                ReadLine line, const SwingResult& found, const std::string& who) {
    const Swing& move = found.move;
    const Mode mode = OneModeFor(move.direction);
    const double price = settings_.price.value_or(found.lastClose);
    if (settings_.confluence && screen_->Near()) {
        // The distance to the nearest zone where the legs' levels meet: to its nearer edge, or
        // none inside it; each zone named by its low and high.
        RatioList zones;
        std::vector<double> edges;
        for (const LevelZone& zone :
             ZonesOf(found.legs, ratios_, *settings_.confluence, options_.scale)) {
            // Six decimals at most, so that a level's float noise is not in the name.
            zones.labels.push_back(std::string("zone ")
                                       .append(FormatLevelUpTo(zone.low, 6, ".", ""))
                                       .append("-")
                                       .append(FormatLevelUpTo(zone.high, 6, ".", "")));
            zones.values.push_back(0);
            edges.push_back(std::clamp(price, zone.low, zone.high));
        }
        screen_->Finish(out, symbol, mode, zones, edges, price);
        return true;
    }
    std::vector<double> levels;
    try {
        levels = LevelValues(mode, ratios_.values, move.low.price, move.high.price,
                             settings_.offset, options_.scale);
    } catch (const Error& e) {
        return Unusable(reports, who, line, e);
    }
    screen_->Finish(out, symbol, mode, ratios_, levels, price);
    return true;
}

Given GivenBy(const Options& options) {
    return {.dateFormat = options.dateFormat.has_value(),
            .columns = options.columns.has_value(),
            .encoding = options.encoding.has_value()};
}

std::string NoteText(const ReaderNote& note) {
    switch (note.kind) {
        case ReaderNote::Kind::Positions:
            return note.text + " (--columns names them otherwise)";
        case ReaderNote::Kind::Encoding:
        case ReaderNote::Kind::CodePage:
            return note.text + " (--encoding names another)";
        case ReaderNote::Kind::PassedOver:
        case ReaderNote::Kind::UnknownColumns:
        case ReaderNote::Kind::SideCells:
        case ReaderNote::Kind::AdjustedPrices:
            break;
    }
    return note.text;
}

void ReadSymbols(const Options& options, HistoryReader& reader, SymbolResults& results, Output& out,
                 Reports& reports, ReadOutcome& outcome, Plotter* plotter) {
    std::optional<SymbolSwing> finder;
    std::optional<PeriodBars> periods;     // --period: the symbol's bars combined
    TimeOrder order = TimeOrder::Unknown;  // --period: of the symbol being read
    std::string symbol;
    long lastLine = 0;
    long taken = 0;  // bars of the symbol up to --as-of (combined ones with --period)
    PriceBar bar;
    // What the reader passed over (title and closing lines) is said where it stands.
    auto sayNotes = [&] {
        if (reader.HasNotes()) {
            for (const ReaderNote& note : reader.TakeNotes()) {
                if (outcome.countNotes) {
                    ++outcome.notes[static_cast<size_t>(note.kind)];
                } else {
                    reports.SayNote(NoteText(note));
                }
            }
        }
    };
    // A bar the move is found on: as read, or a period's combined.
    const auto take = [&](const PriceBar& shown, TimeOrder in) {
        ++taken;
        finder->Add(shown, in);
        if (results.Screens()) {
            results.AddBar(shown, in);
        }
        if (plotter) {
            plotter->Add(shown, in);
        }
    };
    // The symbol's bars are over: its last period is combined, and its result written.
    const auto finish = [&] {
        if (periods) {
            for (const PriceBar& combined : periods->Finish()) {
                take(combined, order);
            }
            results.SetLatestInProgress(periods->LatestInProgress());
        }
        if (!results.Write(out, reports, symbol, ReadLine{reader, lastLine}, *finder, taken)) {
            ++outcome.skipped;
        }
    };
    for (;;) {
        try {
            sayNotes();
            if (!reader.Next(bar)) {
                sayNotes();
                break;
            }
        } catch (const BadRow& row) {
            const BadRow bad = row.At(reader.FileLine(row.Line()), reader.Name());
            out.Flush();
            outcome.badRowFirst = outcome.badRowFirst || outcome.bars == 0;
            if (!options.skipBad || ReadsDatesOtherwise(bad)) {
                throw bad;
            }
            ++outcome.skipped;
            reports.Say(PassedOver(bad));
            continue;
        }
        ++outcome.bars;
        if (!finder || reader.StartsSymbol()) {
            if (finder) {
                finish();
            }
            finder.emplace(results.Rule());
            if (results.Period()) {
                periods.emplace(*results.Period(), results.Now());
            }
            order = TimeOrder::Unknown;
            symbol = bar.symbol;
            results.StartSymbol(bar.name);
            taken = 0;
            if (outcome.listSymbols) {
                outcome.symbols.push_back(HashOfName(symbol));
            }
        }
        lastLine = bar.line;
        if (!results.Takes(bar)) {
            continue;  // after --as-of: as if the file ended before it
        }
        if (periods) [[unlikely]] {
            order = reader.Order() != TimeOrder::Unknown ? reader.Order() : order;
            for (const PriceBar& combined : periods->Add(bar, reader.Order())) {
                take(combined, order);
            }
            continue;
        }
        take(bar, reader.Order());
    }
    const long saidBefore = reports.Said();
    if (finder) {
        finish();
    }
    outcome.endSaid = reports.Said() != saidBefore;
    outcome.daysWithoutTrading = reader.DaysWithoutTrading();
    outcome.rowsWidened = reader.RowsWidened();
    outcome.rowsAtOrBelowZero = reader.RowsAtOrBelowZero();
    outcome.encoding = reader.Encoding();
    outcome.encodingDecidedAt = reader.EncodingDecidedAt();
}

Format FormatFor(const Options& options, bool symbols) {
    if (options.near || options.crossed) {
        return *options.format;  // csv or jsonl, a row per symbol found, for one symbol too
    }
    Format format = options.format.value_or(symbols ? Format::Csv : Format::Table);
    // JSON is one object: a file with a symbol column may still hold one symbol alone.
    if (symbols && format != Format::Csv && format != Format::Jsonl && format != Format::Json) {
        throw UsageError("a history of many symbols writes csv, jsonl or, for one symbol, json");
    }
    if (!symbols && format == Format::Jsonl) {
        format = Format::Json;
    }
    return format;
}

int EndStatus(const std::string& name, const ReadOutcome& total) {
    if (total.daysWithoutTrading > 0) {
        SayNote(std::to_string(total.daysWithoutTrading) +
                (total.daysWithoutTrading == 1 ? " row" : " rows") +
                " without prices (days without trading) passed over");
    }
    if (total.rowsAtOrBelowZero > 0) {
        SayNote(std::to_string(total.rowsAtOrBelowZero) +
                (total.rowsAtOrBelowZero == 1 ? " row" : " rows") +
                " with prices at or below 0 (a history adjusted backwards) passed over");
    }
    if (total.rowsWidened > 0) {
        SayNote(std::to_string(total.rowsWidened) + (total.rowsWidened == 1 ? " bar" : " bars") +
                " whose close or open lies outside its low and high (a data error of the source) "
                "read with the range widened to take it in");
    }
    if (total.bars == 0) {
        throw Error(ErrorKind::NoBars, name + " holds no usable bar", {.file = name});
    }
    return total.skipped > 0 ? 1 : 0;
}

[[noreturn]] void Stop(const Error& error, const Options& options) {
    if (const auto* bad = dynamic_cast<const BadRow*>(&error)) {
        throw Error(StoppedAt(*bad, GivenBy(options)));
    }
    throw Error(WithRemedy(error, GivenBy(options)));
}

void WriteNearestFirst(const Screen& screen, Format format, const PrintStyle& style, bool names,
                       std::vector<std::vector<NearRow>>& kept) {
    std::vector<NearRow> rows;
    for (std::vector<NearRow>& part : kept) {
        std::move(part.begin(), part.end(), std::back_inserter(rows));
    }
    Output out(stdout, style);
    ScreenRows sorted(screen, format);
    sorted.SetNames(names);
    sorted.WriteSorted(out, std::move(rows));
    out.Finish();
}

HistoryOptions ReaderOptions(const Options& options, const HistorySettings& settings,
                             bool readOpen) {
    HistoryOptions reading{options.encoding, options.dateFormat, readOpen, settings.columns};
    reading.readVolume = readOpen;  // the picture's volumes, as the price view draws them
    return reading;
}

}  // namespace kestova::cli
