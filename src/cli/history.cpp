// SPDX-License-Identifier: GPL-3.0-or-later
#include "history.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "file_parts.h"
#include "history/history_reader.h"
#include "history/swing.h"
#include "input.h"
#include "levels_output.h"
#include "messages.h"
#include "parallel_run.h"
#include "plot.h"
#include "screen.h"
#include "text/delimited_text.h"
#include "text/files.h"
#include "text/line_reader.h"
#include "text/text_check.h"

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

// A line as a reader numbered it: its number in the file is counted only for a message.
struct ReadLine {
    const HistoryReader& reader;
    long line;
    long InFile() const { return reader.FileLine(line); }
};

// Each symbol's result as its rows end: its levels, its screen row or its picture.
class SymbolResults {
public:
    SymbolResults(const Options& options, const HistorySettings& settings, const RatioList& ratios,
                  Format format, bool symbols)
        : options_(options),
          settings_(settings),
          ratios_(ratios),
          format_(format),
          symbols_(symbols),
          screen_(settings.screen.Any()
                      ? std::optional<ScreenRows>(std::in_place, settings.screen, format)
                      : std::nullopt) {}

    const SwingRule& Rule() const { return settings_.rule; }
    bool Screens() const { return screen_.has_value(); }
    ScreenRows* Screen() { return screen_ ? &*screen_ : nullptr; }
    // The file's name column, where it has one: a screen's rows give each symbol's name.
    void SetNames(bool names) {
        if (screen_) {
            screen_->SetNames(names);
        }
    }
    // A symbol's first bar comes.
    void StartSymbol(const std::string& name) {
        if (screen_) {
            screen_->StartSymbol(name);
        }
    }
    void SetPlotter(Plotter* plotter) { plotter_ = plotter; }
    // Whether the bar counts: none after --as-of.
    bool Takes(const PriceBar& bar) const {
        return !settings_.asOf || bar.moment <= *settings_.asOf;
    }
    // A bar of the symbol being read, for a screen.
    void AddBar(const PriceBar& bar, TimeOrder order) { screen_->AddBar(bar, order); }

    // Writes the result of `symbol`, whose last line is `line`; false when it has none or it
    // cannot be computed (then says why, or throws when the file is of one symbol or rows are
    // not skipped).
    bool Write(Output& out, Reports& reports, const std::string& symbol, ReadLine line,
               SymbolSwing& finder, long taken) {
        const std::optional<SwingResult> found = finder.Result();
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
        const Swing& move = found->move;
        HistoryFacts facts{symbols_ ? std::optional(symbol) : std::nullopt,
                           move,
                           found->inProgress,
                           found->bars,
                           settings_.price.value_or(found->lastClose),
                           !settings_.price};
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
                result.emplace(ComputeLevels(ratios_, std::move(modes), move.low.price,
                                             move.high.price, settings_.offset, placed,
                                             FittingMode(move.direction), options_.scale));
            }
        } catch (const Error& e) {
            return Unusable(reports, who, line, e);
        }
        result->history = std::move(facts);
        if (plotter_ && plotter_->Draws(symbol)) {
            plotter_->Draw(ratios_, OneModeFor(move.direction), settings_.offset, options_.scale,
                           *found, symbol);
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

    // The one symbol's JSON object of a file with a symbol column, once it has been read.
    void WriteOnlyResult(Output& out) {
        if (onlyResult_) {
            WriteLevels(out, *onlyResult_, Format::Json);
        }
    }

    // Whether a result was written; the CSV header's length when one was.
    bool WroteResult() const { return wroteResult_ || (screen_ && screen_->WroteRow()); }
    uintmax_t HeaderBytes() const { return screen_ ? screen_->HeaderBytes() : headerBytes_; }

    // The one mode a picture or a screen takes: the one --mode gives, else the one that fits
    // the move.
    Mode OneModeFor(Direction direction) const {
        const bool oneMode = options_.modesGiven && options_.modes.size() == 1;
        return oneMode ? options_.modes.front() : FittingMode(direction);
    }

private:
    // A symbol whose levels cannot be computed: the run stops there, or with --skip-bad it
    // is said and passed over (false).
    bool Unusable(Reports& reports, const std::string& who, ReadLine line, const Error& e) const {
        const std::string why = who + "line " + std::to_string(line.InFile()) + ": " + e.Message();
        if (!options_.skipBad) {
            throw Error(why);
        }
        reports.Say(WithFinalPeriod(why));
        return false;
    }

    // The screen's row of a symbol, where it has one. False where its levels cannot be
    // computed (said, or thrown as for the levels).
    bool WriteScreen(Output& out, Reports& reports, const std::string& symbol, ReadLine line,
                     const SwingResult& found, const std::string& who) {
        const Swing& move = found.move;
        const Mode mode = OneModeFor(move.direction);
        std::vector<double> levels;
        try {
            levels = LevelValues(mode, ratios_.values, move.low.price, move.high.price,
                                 settings_.offset, options_.scale);
        } catch (const Error& e) {
            return Unusable(reports, who, line, e);
        }
        screen_->Finish(out, symbol, mode, ratios_, levels,
                        settings_.price.value_or(found.lastClose));
        return true;
    }

    const Options& options_;
    const HistorySettings& settings_;
    const RatioList& ratios_;
    Format format_;
    bool symbols_;
    std::optional<ScreenRows> screen_;
    Plotter* plotter_ = nullptr;
    std::optional<SingleResult> onlyResult_;
    bool wroteResult_ = false;
    uintmax_t headerBytes_ = 0;
};

// What reading the file, or one part of it, came to.
struct ReadOutcome {
    long skipped = 0;
    long bars = 0;
    long daysWithoutTrading = 0;
    bool sawDayOrderDates = false;
    // A part of a file read on its own thread lists a hash of each symbol's name, in the order
    // they came, for the check that no symbol's rows come apart across the parts.
    bool listSymbols = false;
    std::vector<NameHash> symbols;
    TextEncoding encoding = TextEncoding::Undecided;  // what the part found of the encoding
    long encodingDecidedAt = 0;
    long rowsAtOrBelowZero = 0;
    // A bad row came before the first bar: read by one thread, it would have come while the
    // symbol before it was still being read.
    bool badRowFirst = false;
    // Its last symbol said something as it ended ("no bars", a move it cannot use): one thread
    // would say it after a bad row at the start of the next part.
    bool endSaid = false;
};

// What the user gave that changes what the command line advises.
Given GivenBy(const Options& options) {
    return {.dateFormat = options.dateFormat.has_value(),
            .columns = options.columns.has_value(),
            .encoding = options.encoding.has_value()};
}

// A note of the reader's, as the command line says it.
std::string NoteText(const ReaderNote& note) {
    switch (note.kind) {
        case ReaderNote::Kind::Positions:
            return note.text + " (--columns names them otherwise)";
        case ReaderNote::Kind::Encoding:
            return note.text + " (--encoding names another)";
        case ReaderNote::Kind::PassedOver:
            break;
    }
    return note.text;
}

// Reads every bar and writes each symbol's result: the work of one thread. A bad row that is
// not passed over ends it, thrown as it is.
void ReadSymbols(const Options& options, HistoryReader& reader, SymbolResults& results, Output& out,
                 Reports& reports, ReadOutcome& outcome, Plotter* plotter = nullptr) {
    std::optional<SymbolSwing> finder;
    std::string symbol;
    long lastLine = 0;
    long taken = 0;  // bars of the symbol up to --as-of
    PriceBar bar;
    // What the reader passed over (title and closing lines) is said where it stands.
    auto sayNotes = [&] {
        if (reader.HasNotes()) {
            for (const ReaderNote& note : reader.TakeNotes()) {
                reports.Say(NoteText(note));
            }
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
            if (!options.skipBad) {
                throw bad;
            }
            ++outcome.skipped;
            reports.Say(PassedOver(bad));
            continue;
        }
        ++outcome.bars;
        if (!finder || bar.symbol != symbol) {
            if (finder &&
                !results.Write(out, reports, symbol, ReadLine{reader, lastLine}, *finder, taken)) {
                ++outcome.skipped;
            }
            finder.emplace(results.Rule());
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
        ++taken;
        finder->Add(bar, reader.Order());
        if (results.Screens()) {
            results.AddBar(bar, reader.Order());
        }
        if (plotter) {
            plotter->Add(bar, reader.Order());
        }
    }
    const long saidBefore = reports.Said();
    if (finder &&
        !results.Write(out, reports, symbol, ReadLine{reader, lastLine}, *finder, taken)) {
        ++outcome.skipped;
    }
    outcome.endSaid = reports.Said() != saidBefore;
    outcome.daysWithoutTrading = reader.DaysWithoutTrading();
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

// The exit status of a history run, once its output is written.
int EndStatus(const Input& in, const ReadOutcome& total) {
    if (total.daysWithoutTrading > 0) {
        Say(std::to_string(total.daysWithoutTrading) +
            (total.daysWithoutTrading == 1 ? " row" : " rows") +
            " without prices (days without trading) passed over");
    }
    if (total.rowsAtOrBelowZero > 0) {
        Say(std::to_string(total.rowsAtOrBelowZero) +
            (total.rowsAtOrBelowZero == 1 ? " row" : " rows") +
            " with prices at or below 0 (a history adjusted backwards) passed over");
    }
    if (total.bars == 0) {
        throw Error(ErrorKind::NoBars, in.name + " holds no usable bar", {.file = in.name});
    }
    return total.skipped > 0 ? 1 : 0;
}

// A reader's error as the command line says it; a bad row that stops the run says so.
[[noreturn]] void Stop(const Error& error, const Options& options) {
    if (const auto* bad = dynamic_cast<const BadRow*>(&error)) {
        throw Error(StoppedAt(*bad, GivenBy(options)));
    }
    throw Error(WithRemedy(error, GivenBy(options)));
}

// Runs `read`, saying a reader's error as the command line does.
template <typename F>
auto Phrasing(const Options& options, F&& read) {
    try {
        return read();
    } catch (const UsageError&) {
        throw;
    } catch (const Error& e) {
        Stop(e, options);
    }
}

HistoryOptions ReaderOptions(const Options& options, const HistorySettings& settings,
                             bool readOpen) {
    return HistoryOptions{options.encoding, options.dateFormat, readOpen, settings.columns};
}

// The whole input on this thread.
int RunOnOneThread(const Options& options, const HistorySettings& settings,
                   const RatioList& ratios) {
    const Input in = OpenInput(*options.history);
    HistoryReader reader = Phrasing(options, [&] {
        return HistoryReader(in.file.get(), in.name,
                             ReaderOptions(options, settings, options.plot.has_value()));
    });
    SymbolResults results(options, settings, ratios, FormatFor(options, reader.HasSymbols()),
                          reader.HasSymbols());
    results.SetNames(reader.Layout().name.has_value());
    std::optional<Plotter> plotter;
    if (options.plot) {
        plotter.emplace(options, std::filesystem::path(in.name).filename().string(), in.file.get());
        results.SetPlotter(&*plotter);
    }
    // With --plot -, standard output is the picture's: the levels go nowhere.
    const bool pictureOnStdout = options.plot && *options.plot == "-";
    const FileHandle nowhere(pictureOnStdout ? std::fopen("/dev/null", "wb") : nullptr);
    Output out(pictureOnStdout && nowhere ? nowhere.get() : stdout);
    Reports reports(out);
    ReadOutcome outcome;
    Phrasing(options, [&] {
        ReadSymbols(options, reader, results, out, reports, outcome, plotter ? &*plotter : nullptr);
    });
    if (ScreenRows* screen = results.Screen(); screen && settings.screen.sortByDistance) {
        screen->WriteSorted(out, screen->TakeKept());
    }
    results.WriteOnlyResult(out);
    out.Finish();
    if (plotter) {
        if (!plotter->Target()) {
            throw Error("--plot: " + in.name + " holds no symbol " + options.symbol.value_or(""));
        }
        if (reader.HasSymbols() && !options.symbol) {
            reports.Say("--plot drew the first symbol, " + *plotter->Target() +
                        "; --symbol chooses another");
        }
    }
    return EndStatus(in, outcome);
}

// The file split at symbol boundaries, each part read by its own thread, the parts written out
// in the file's order: the same bytes as one thread writes. Nothing when the input cannot be
// split (a pipe, one symbol, a small file without --jobs), when the parts' output finds no
// room in scratch files, or when a part met what only the whole file settles (a symbol that
// comes back in a later part, dates whose day order an earlier part shows): then one thread
// reads it all again.
std::optional<int> RunOnThreads(const Options& options, const HistorySettings& settings,
                                const RatioList& ratios) {
    const int jobs = ThreadsFor(JobsOption(options));
    const std::string& path = *options.history;
    // A file in UTF-16 and the like is converted as a stream: its lines are found only then.
    if (jobs < 2 || path == "-" || options.plot ||
        (options.encoding && IsWideEncoding(*options.encoding))) {
        return std::nullopt;
    }
    const Input in = OpenInput(path);
    struct stat st {};
    if (::fstat(::fileno(in.file.get()), &st) != 0 || !S_ISREG(st.st_mode) ||
        (!options.jobs && st.st_size < (1 << 20))) {
        return std::nullopt;
    }
    const HistoryOptions readerOptions = ReaderOptions(options, settings, false);
    HistoryReader header =
        Phrasing(options, [&] { return HistoryReader(in.file.get(), in.name, readerOptions); });
    if (!header.HasSymbols() || header.Layout().separator == ' ') {
        return std::nullopt;  // runs of blanks: the boundary search splits on one character
    }
    const Format format = FormatFor(options, true);
    if (format == Format::Json) {
        return std::nullopt;  // one object, of one symbol: nothing to share out
    }
    const HistoryLayout layout = header.Layout();
    // Dates such as 03/04/2024 whose order the file's start shows are read alike in every part.
    HistoryOptions partOptions = readerOptions;
    partOptions.dayOrder = header.DayOrderOfDates();
    const FieldSplitter symbolSplitter(layout.separator);
    auto symbolOf = [&](FieldSplitter& splitter, std::string_view line) -> std::string_view {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const auto& fields = splitter.Split(line);
        return *layout.symbol < fields.size() ? fields[*layout.symbol] : std::string_view();
    };
    FieldSplitter a = symbolSplitter;
    FieldSplitter b = symbolSplitter;
    const int fd = ::fileno(in.file.get());
    const std::vector<FilePart> parts = SplitFile(
        fd, in.name, header.Offset(), jobs, [&](std::string_view previous, std::string_view line) {
            return !IsBlankLine(line) && symbolOf(a, previous) != symbolOf(b, line);
        });
    if (parts.size() < 2) {
        return std::nullopt;
    }
    PartLines lines(fd, in.name, parts, header.Line() + 1);

    std::vector<ReadOutcome> outcomes(parts.size());
    for (ReadOutcome& outcome : outcomes) {
        outcome.listSymbols = true;
    }
    std::vector<std::vector<NearRow>> kept(parts.size());
    ParallelRun run(parts.size(), jobs);
    const bool held = run.RunAll([&](size_t i, Output& out, Reports& reports, TaskEnd& end) {
        HistoryReader reader(lines.Range(i), in.name, partOptions, layout, header.Encoding());
        SymbolResults results(options, settings, ratios, format, true);
        results.SetNames(layout.name.has_value());
        try {
            ReadSymbols(options, reader, results, out, reports, outcomes[i]);
        } catch (...) {
            end.stop = std::current_exception();
        }
        outcomes[i].sawDayOrderDates = reader.SawDayOrderDates();
        if (ScreenRows* screen = results.Screen()) {
            kept[i] = screen->TakeKept();
        }
        end.headerBytes = results.HeaderBytes();
        end.wroteOutput = results.WroteResult();
    });
    if (!held) {
        return std::nullopt;
    }
    NameHashSet seen;
    size_t symbols = 0;
    for (const ReadOutcome& outcome : outcomes) {
        symbols += outcome.symbols.size();
    }
    seen.Reserve(symbols);
    // A file whose start is ASCII takes the encoding of its first text that is not: the part
    // that met it first decides, and a later part that decided otherwise read it wrong.
    std::optional<TextEncoding> decided;
    for (size_t i = 0; i < parts.size(); ++i) {
        const ReadOutcome& outcome = outcomes[i];
        if (outcome.sawDayOrderDates && !options.dateFormat &&
            partOptions.dayOrder == DayOrder::Unknown) {
            return std::nullopt;
        }
        if (outcome.encodingDecidedAt != 0) {
            if (decided && *decided != outcome.encoding) {
                return std::nullopt;
            }
            decided = outcome.encoding;
        }
        // One thread would not yet have finished the symbol before the bad row: its result,
        // and what is said of it, would come after (or, stopped, never).
        if (outcome.badRowFirst && i > 0 && (!options.skipBad || outcomes[i - 1].endSaid)) {
            return std::nullopt;
        }
        for (const NameHash& symbol : outcome.symbols) {
            if (seen.Contains(symbol)) {
                return std::nullopt;
            }
            seen.Insert(symbol);
        }
        if (run.Ends()[i].stop) {
            break;  // what comes after is never read by one thread either
        }
    }
    // The notes of the header, said once before the rows' reports.
    for (const ReaderNote& note : header.TakeNotes()) {
        Say(NoteText(note));
    }
    Phrasing(options, [&] { run.WriteAll(); });
    if (settings.screen.sortByDistance) {
        std::vector<NearRow> rows;
        for (std::vector<NearRow>& part : kept) {
            std::move(part.begin(), part.end(), std::back_inserter(rows));
        }
        Output out(stdout);
        ScreenRows sorted(settings.screen, format);
        sorted.SetNames(layout.name.has_value());
        sorted.WriteSorted(out, std::move(rows));
        out.Finish();
    }
    ReadOutcome total;
    for (const ReadOutcome& outcome : outcomes) {
        total.skipped += outcome.skipped;
        total.bars += outcome.bars;
        total.daysWithoutTrading += outcome.daysWithoutTrading;
        total.rowsAtOrBelowZero += outcome.rowsAtOrBelowZero;
    }
    return EndStatus(in, total);
}

}  // namespace

int RunHistory(const Options& options, const RatioList& ratios) {
    // The arguments are checked before any reading.
    const HistorySettings settings = HistorySettingsFrom(options);
    JobsOption(options);
    if (const std::optional<int> status = RunOnThreads(options, settings, ratios)) {
        return *status;
    }
    return RunOnOneThread(options, settings, ratios);
}

}  // namespace kestova::cli
