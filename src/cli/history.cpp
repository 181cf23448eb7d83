// SPDX-License-Identifier: GPL-3.0-or-later
#include "history.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "error.h"
#include "file_parts.h"
#include "history/history_reader.h"
#include "history/kept_bars.h"
#include "history/session.h"
#include "history/swing.h"
#include "input.h"
#include "levels_output.h"
#include "numbers/number_format.h"
#include "numbers/number_reading.h"
#include "picture/move_chart.h"
#include "picture/price_picture.h"
#include "ratios/levels.h"
#include "screen.h"
#include "text/date_reading.h"
#include "text/delimited_text.h"
#include "text/files.h"
#include "text/line_reader.h"
#include "text/text_check.h"

namespace kestova::cli {
namespace {

// A percentage or a count of bars that must be above 0, or the option's usage error.
double PercentAbove0(const std::string& text, const char* option) {
    const double percent = ReadNumber(text);
    if (!(percent > 0)) {
        throw UsageError{std::string(option) + " takes a percentage above 0"};
    }
    return percent;
}

long BarsAbove0(const std::string& text, const char* option, const char* orElse = "") {
    const long bars = ReadWholeNumber(text);
    if (bars < 1) {
        throw UsageError{std::string(option) + " takes a number of bars above 0" + orElse};
    }
    return bars;
}

// --as-of DATE: the last moment a bar may have. A date without a time takes in its whole day.
std::optional<Moment> AsOfFrom(const Options& options) {
    if (!options.asOf) {
        return std::nullopt;
    }
    const std::string& text = *options.asOf;
    Moment moment = 0;
    if (DateReader().Read(text, {}, moment) != DateStatus::Read) {
        throw UsageError{"--as-of takes a date such as 2024-09-30, not '" + text + "'"};
    }
    const bool digits =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const bool exact = text.find(':') != std::string::npos || (digits && text.size() >= 9);
    return exact ? moment : moment + 24 * 3600 * 1000 - 1;
}

// What a history run's options ask, read once, before the file is read: every thread's run
// shares it.
struct HistorySettings {
    SwingRule rule;
    Screen screen;
    std::optional<Moment> asOf;
    std::optional<double> price;
    double offset = 0;
    std::optional<double> from;  // --from: projections from this price
};

HistorySettings SettingsFrom(const Options& options) {
    HistorySettings settings;
    if (options.swing) {
        settings.rule.zigzagPercent = PercentAbove0(*options.swing, "--swing");
    } else if (options.lookback && *options.lookback == "all") {
        settings.rule.lookback = 0;
    } else if (options.lookback) {
        settings.rule.lookback = BarsAbove0(*options.lookback, "--lookback", ", or all");
    } else {
        settings.rule.lookback = kDefaultLookback;
    }
    if (options.near) {
        settings.screen.nearPercent = PercentAbove0(*options.near, "--near");
    }
    if (options.crossed) {
        settings.screen.crossedBars = BarsAbove0(*options.crossed, "--crossed");
    }
    settings.asOf = AsOfFrom(options);
    settings.price = PriceOption(options);
    if (options.offset) {
        settings.offset = ReadNumber(*options.offset);
    }
    if (options.from) {
        settings.from = ReadNumber(*options.from);
    }
    return settings;
}

// --columns: the names of the columns by position.
std::optional<std::vector<std::string>> Columns(const Options& options) {
    if (!options.columns) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    FieldSplitter splitter;
    for (const std::string_view name : splitter.Split(*options.columns)) {
        names.emplace_back(Trimmed(name));
    }
    const auto named = [&](Column column) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return ColumnNamed(n) == column; });
    };
    if (!named(Column::Date) || !named(Column::Close)) {
        throw UsageError{
            "--columns names the columns by position and needs date and close, for "
            "example date,open,high,low,close,volume"};
    }
    return names;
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

// Where a run's reports go: to standard error at once (after what the output holds so far), or
// kept, when a part of the file is read on its own and written out later.
class Reports {
public:
    Reports(Output& out, bool keep) : out_(out), keep_(keep) {}
    // `text` as a line of standard error, its control characters escaped.
    void Say(const std::string& text) {
        std::string line = LineToSay(text);
        if (keep_) {
            kept_.push_back(std::move(line));
            return;
        }
        out_.Flush();
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    std::vector<std::string>& Kept() { return kept_; }

private:
    Output& out_;
    bool keep_;
    std::vector<std::string> kept_;
};

// Draws one symbol's move on its last bars into an SVG file (--plot): the symbol --symbol
// names, else the first.
class Plotter {
public:
    // `input` is the history being read: the picture never takes its place.
    Plotter(const Options& options, std::string file, std::FILE* input)
        : path_(*options.plot), wanted_(options.symbol), file_(std::move(file)) {
        for (const std::string_view picture : {".png", ".jpg", ".jpeg", ".gif", ".bmp"}) {
            if (path_.size() >= picture.size() &&
                SameIgnoringAsciiCase(std::string_view(path_).substr(path_.size() - picture.size()),
                                      picture)) {
                throw UsageError{"--plot writes SVG: name the file .svg (" + path_ +
                                 " would hold SVG text under another picture's name)"};
            }
        }
        struct stat in {};
        struct stat out {};
        if (::fstat(::fileno(input), &in) == 0 && ::stat(path_.c_str(), &out) == 0 &&
            in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
            throw Error("--plot: " + path_ + " is the history being read; name another file");
        }
    }

    // Every bar read: the plotted symbol's last bars are kept.
    void Add(const PriceBar& bar, TimeOrder order) {
        if (!target_) {
            if (wanted_ && bar.symbol != *wanted_) {
                return;
            }
            target_ = bar.symbol;
        }
        if (bar.symbol == *target_) {
            kept_.Add(bar, order);
        }
    }
    bool Draws(const std::string& symbol) const { return target_ && *target_ == symbol; }
    const std::optional<std::string>& Target() const { return target_; }

    void Draw(const RatioList& ratios, Mode mode, double offset, Scale scale,
              const SwingResult& found, const std::string& symbol) {
        // The window's session builds the chart, so that the picture is the price view's.
        Session session;
        session.SetRatios("", ratios);
        session.SetScale(scale);
        SwingResult shown = found;
        shown.symbol = symbol;
        shown.lastBars = kept_.OldestFirst();
        session.TakeHistory(LoadedHistory{file_, std::move(shown)}, offset);
        session.Calculate(mode, found.move.low.price, found.move.high.price, offset);
        PriceChart chart = session.Chart(FactsText(*session.Facts(), FactsWords{}), {});
        chart = LastBarsOf(chart, DefaultShownBars(chart));
        const std::string svg = SvgOf(LayoutPriceChart(chart, 1000, 600, &EstimatedTextWidth));
        if (path_ == "-") {
            Output out(stdout);
            out << svg;
            out.Finish();
            return;
        }
        // Whole or not at all: a full disk leaves the picture that was there.
        ReplaceFile(path_, svg);
    }

private:
    std::string path_;
    std::optional<std::string> wanted_;
    std::string file_;
    std::optional<std::string> target_;
    LastBars kept_;
};

class HistoryRun {
public:
    HistoryRun(const Options& options, const HistorySettings& settings, const RatioList& ratios,
               Format format, bool symbols)
        : options_(options),
          ratios_(ratios),
          format_(format),
          symbols_(symbols),
          rule_(settings.rule),
          screen_(settings.screen.Any()
                      ? std::optional<ScreenRows>(std::in_place, settings.screen, format)
                      : std::nullopt),
          asOf_(settings.asOf),
          price_(settings.price),
          offset_(settings.offset),
          from_(settings.from) {}

    const SwingRule& Rule() const { return rule_; }
    bool Screens() const { return screen_.has_value(); }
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
    bool Takes(const PriceBar& bar) const { return !asOf_ || bar.moment <= *asOf_; }
    // A bar of the symbol being read, for a screen.
    void AddBar(const PriceBar& bar, TimeOrder order) { screen_->AddBar(bar, order); }

    // Prints the levels of `symbol`'s move; false when it has none or they cannot be computed
    // (then says why, or throws when the file is of one symbol or rows are not skipped).
    // `line` is the symbol's last line.
    bool Finish(Output& out, Reports& reports, const std::string& symbol, long line,
                SymbolSwing& finder, long taken) {
        const std::optional<SwingResult> found = finder.Result();
        const std::string who = symbols_ ? symbol + ": " : std::string();
        if (!found) {
            const std::string why =
                who + (taken == 0 && asOf_   ? "no bar on or before " + *options_.asOf
                       : rule_.zigzagPercent ? "no leg turned back by " + *options_.swing + " % yet"
                                             : std::string("no bars"));
            if (!symbols_) {
                throw Error(why);
            }
            reports.Say(WithFinalPeriod(why));
            return false;
        }
        const Swing& move = found->move;
        if (screen_) {
            return WriteScreen(out, reports, symbol, line, *found, who);
        }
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
            const std::optional<double> placed =
                CanPlacePrice(facts.price) ? std::optional(facts.price) : std::nullopt;
            if (from_) {
                // The move projected from the third price, in its own direction.
                result.emplace(ComputeProjection(ratios_, move.low.price, move.high.price, offset_,
                                                 *from_, {move.direction == Direction::Up},
                                                 placed));
            } else {
                result.emplace(ComputeLevels(ratios_, std::move(modes), move.low.price,
                                             move.high.price, offset_, placed,
                                             FittingMode(move.direction), options_.scale));
            }
        } catch (const Error& e) {
            return Unusable(reports, who, line, e);
        }
        result->history = std::move(facts);
        if (plotter_ && plotter_->Draws(symbol)) {
            plotter_->Draw(ratios_, OneModeFor(move.direction), offset_, options_.scale, *found,
                           symbol);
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

    // The one mode a picture or a screen takes: the one --mode gives, else the one that fits
    // the move.
    Mode OneModeFor(Direction direction) const {
        const bool oneMode = options_.modesGiven && options_.modes.size() == 1;
        return oneMode ? options_.modes.front() : FittingMode(direction);
    }

    // A symbol whose levels cannot be computed: the run stops there, or with --skip-bad it
    // is said and passed over (false).
    bool Unusable(Reports& reports, const std::string& who, long line, const Error& e) const {
        const std::string why = who + "line " + std::to_string(line) + ": " + e.Message();
        if (!options_.skipBad) {
            throw Error(why);
        }
        reports.Say(WithFinalPeriod(why));
        return false;
    }

    // The screen's row of a symbol, where it has one. False where its levels cannot be
    // computed (said, or thrown as for the levels).
    bool WriteScreen(Output& out, Reports& reports, const std::string& symbol, long line,
                     const SwingResult& found, const std::string& who) {
        const Swing& move = found.move;
        const Mode mode = OneModeFor(move.direction);
        std::vector<double> levels;
        try {
            levels = BarValues(mode, ratios_.values, move.low.price, move.high.price, offset_,
                               options_.scale);
        } catch (const Error& e) {
            return Unusable(reports, who, line, e);
        }
        screen_->Finish(out, symbol, mode, ratios_, levels, price_.value_or(found.lastClose));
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

private:
    const Options& options_;
    const RatioList& ratios_;
    Format format_;
    bool symbols_;
    SwingRule rule_;
    std::optional<ScreenRows> screen_;
    std::optional<Moment> asOf_;
    std::optional<double> price_;
    double offset_;
    std::optional<double> from_;  // --from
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
    std::vector<size_t> symbols;      // a hash of each symbol's name, in the order they came
    std::optional<std::string> stop;  // the error that ended the reading
    // A bad row came before the first bar: read by one thread, it would have come while the
    // symbol before it was still being read.
    bool badRowFirst = false;
};

// What a user can do about a row that stopped the run, where there is more to say.
std::string WhatToDo(const BadRow& bad, const Options& options) {
    switch (bad.kind) {
        case BadRow::Kind::TooManyFields:
        case BadRow::Kind::RepeatedDate:
            return "; --skip-bad passes over such rows";
        case BadRow::Kind::NotADate: {
            if (options.dateFormat) {
                break;
            }
            // The formats exports write that the reader does not know by itself.
            for (const char* format :
                 {"%d.%m.%Y %H:%M", "%d.%m.%y", "%Y%m%d%H%M%S", "%d/%m/%Y %H:%M:%S",
                  "%m/%d/%Y %I:%M:%S %p", "%Y-%m-%d %H.%M", "%d-%m-%Y %H:%M", "%d %b %Y",
                  "%b %d %Y", "%d%b%Y", "%Y/%m/%d %H%M", "%H:%M %d.%m.%Y"}) {
                Moment moment = 0;
                try {
                    if (DateReader(format).Read(bad.field, {}, moment) == DateStatus::Read) {
                        return std::string("; --date-format ") + format + " reads it";
                    }
                } catch (const Error&) {
                }
            }
            return "; --date-format names the dates' format, for example %d.%m.%Y";
        }
        case BadRow::Kind::Other:
            break;
    }
    return {};
}

// Reads every bar and writes each symbol's result: the work of one thread.
void ReadSymbols(const Options& options, HistoryReader& reader, HistoryRun& run, Output& out,
                 Reports& reports, ReadOutcome& outcome, Plotter* plotter = nullptr) {
    std::optional<SymbolSwing> finder;
    std::string symbol;
    long lastLine = 0;
    long taken = 0;  // bars of the symbol up to --as-of
    PriceBar bar;
    // What the reader passed over (title and closing lines) is said where it stands.
    auto sayNotes = [&] {
        if (reader.HasNotes()) {
            for (const std::string& note : reader.TakeNotes()) {
                reports.Say(note);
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
        } catch (const BadRow& bad) {
            out.Flush();
            outcome.badRowFirst = outcome.badRowFirst || outcome.bars == 0;
            if (!options.skipBad) {
                throw Error("line " + std::to_string(bad.line) + ": " +
                            WithFinalPeriod(bad.message) + " Stopped here" +
                            WhatToDo(bad, options));
            }
            ++outcome.skipped;
            reports.Say("line " + std::to_string(bad.line) + ": " + WithFinalPeriod(bad.message));
            continue;
        }
        ++outcome.bars;
        if (!finder || bar.symbol != symbol) {
            if (finder && !run.Finish(out, reports, symbol, lastLine, *finder, taken)) {
                ++outcome.skipped;
            }
            finder.emplace(run.Rule());
            symbol = bar.symbol;
            run.StartSymbol(bar.name);
            taken = 0;
            outcome.symbols.push_back(std::hash<std::string>{}(symbol));
        }
        lastLine = bar.line;
        if (!run.Takes(bar)) {
            continue;  // after --as-of: as if the file ended before it
        }
        ++taken;
        finder->Add(bar, reader.Order());
        if (run.Screens()) {
            run.AddBar(bar, reader.Order());
        }
        if (plotter) {
            plotter->Add(bar, reader.Order());
        }
    }
    if (finder && !run.Finish(out, reports, symbol, lastLine, *finder, taken)) {
        ++outcome.skipped;
    }
    outcome.daysWithoutTrading = reader.DaysWithoutTrading();
}

Format FormatFor(const Options& options, bool symbols) {
    if (options.near || options.crossed) {
        return *options.format;  // csv or jsonl, a row per symbol found, for one symbol too
    }
    Format format = options.format.value_or(symbols ? Format::Csv : Format::Table);
    // JSON is one object: a file with a symbol column may still hold one symbol alone.
    if (symbols && format != Format::Csv && format != Format::Jsonl && format != Format::Json) {
        throw UsageError{"a history of many symbols writes csv, jsonl or, for one symbol, json"};
    }
    if (!symbols && format == Format::Jsonl) {
        format = Format::Json;
    }
    return format;
}

int Finish(const Input& in, const ReadOutcome& total) {
    if (total.bars == 0 && !total.stop) {
        throw Error(in.name + " holds no usable bar");
    }
    if (total.daysWithoutTrading > 0) {
        Say(std::to_string(total.daysWithoutTrading) +
            (total.daysWithoutTrading == 1 ? " row" : " rows") +
            " without prices (days without trading) passed over");
    }
    return total.skipped > 0 ? 1 : 0;
}

// The whole input on this thread.
int RunOnOneThread(const Options& options, const HistorySettings& settings,
                   const RatioList& ratios) {
    const Input in = OpenInput(*options.history);
    std::optional<HistoryReader> reader;
    try {
        reader.emplace(in.file.get(), in.name,
                       HistoryOptions{EncodingOf(in, options.encoding), options.dateFormat,
                                      options.plot.has_value(), Columns(options)});
    } catch (const EncodingError& e) {
        throw Error(e.Message());
    }
    HistoryRun run(options, settings, ratios, FormatFor(options, reader->HasSymbols()),
                   reader->HasSymbols());
    run.SetNames(reader->Layout().name.has_value());
    std::optional<Plotter> plotter;
    if (options.plot) {
        plotter.emplace(options, std::filesystem::path(in.name).filename().string(), in.file.get());
        run.SetPlotter(&*plotter);
    }
    // With --plot -, standard output is the picture's: the levels go nowhere.
    const bool pictureOnStdout = options.plot && *options.plot == "-";
    const FileHandle nowhere(pictureOnStdout ? std::fopen("/dev/null", "wb") : nullptr);
    Output out(pictureOnStdout && nowhere ? nowhere.get() : stdout);
    Reports reports(out, false);
    ReadOutcome outcome;
    ReadSymbols(options, *reader, run, out, reports, outcome, plotter ? &*plotter : nullptr);
    run.WriteOnlyResult(out);
    out.Finish();
    if (plotter) {
        if (!plotter->Target()) {
            throw Error("--plot: " + in.name + " holds no symbol " + options.symbol.value_or(""));
        }
        if (reader->HasSymbols() && !options.symbol) {
            reports.Say("--plot drew the first symbol, " + *plotter->Target() +
                        "; --symbol chooses another");
        }
    }
    return Finish(in, outcome);
}

// The file split at symbol boundaries, each part read by its own thread into a scratch file,
// the parts written out in the file's order: the same bytes as one thread writes. Nothing when
// the input cannot be split (a pipe, one symbol, a small file without --jobs), or when a part
// met what only the whole file settles (a symbol that comes back in a later part, dates whose
// day order an earlier part shows): then one thread reads it all again.
std::optional<int> RunOnThreads(const Options& options, const HistorySettings& settings,
                                const RatioList& ratios) {
    const int jobs = std::min(JobsOption(options).value_or(ProcessorCount()), 64);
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
    const HistoryOptions historyOptions{EncodingOf(in, options.encoding), options.dateFormat, false,
                                        Columns(options)};
    std::optional<HistoryReader> header;
    try {
        header.emplace(in.file.get(), in.name, historyOptions);
    } catch (const EncodingError& e) {
        throw Error(e.Message());
    }
    if (!header->HasSymbols() || header->Layout().separator == ' ') {
        return std::nullopt;  // runs of blanks: the boundary search splits on one character
    }
    for (const std::string& note : header->TakeNotes()) {
        Say(note);
    }
    const HistoryLayout layout = header->Layout();
    const Format format = FormatFor(options, true);
    if (format == Format::Json) {
        return std::nullopt;  // one object, of one symbol: nothing to share out
    }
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
    const std::vector<FilePart> parts =
        SplitFile(fd, in.name, header->Offset(), header->Line() + 1, jobs,
                  [&](std::string_view previous, std::string_view line) {
                      return !IsBlankLine(line) && symbolOf(a, previous) != symbolOf(b, line);
                  });
    if (parts.size() < 2) {
        return std::nullopt;
    }

    struct Part {
        FileHandle output;
        ReadOutcome outcome;
        std::vector<std::string> reports;
        uintmax_t headerBytes = 0;
        bool wroteResult = false;
        bool scratchFailed = false;  // its scratch file could not be written (a full disk)
    };
    std::vector<Part> done(parts.size());
    try {
        for (Part& part : done) {
            part.output = ScratchFile();
        }
    } catch (const Error&) {
        return std::nullopt;  // no room for scratch files: one thread needs none
    }
    RunInParallel(parts.size(), [&](size_t i) {
        Part& part = done[i];
        const FileHandle file = ReadAt(fd, parts[i].begin);
        HistoryReader reader(file.get(), in.name, historyOptions, layout,
                             parts[i].end - parts[i].begin, parts[i].firstLine);
        HistoryRun run(options, settings, ratios, format, true);
        run.SetNames(layout.name.has_value());
        Output out(part.output.get(), ScratchFileName());
        Reports reports(out, true);
        try {
            ReadSymbols(options, reader, run, out, reports, part.outcome);
        } catch (const Error& e) {
            part.outcome.stop = e.Message();
        }
        try {
            out.Finish();
        } catch (const Error&) {
        }
        part.scratchFailed = out.Failed();
        part.outcome.sawDayOrderDates = reader.SawDayOrderDates();
        part.reports = std::move(reports.Kept());
        part.headerBytes = run.HeaderBytes();
        part.wroteResult = run.WroteResult();
    });

    // Nothing is written before every part is done: without room for the scratch files, one
    // thread reads the file instead.
    if (std::any_of(done.begin(), done.end(), [](const Part& p) { return p.scratchFailed; })) {
        return std::nullopt;
    }
    std::unordered_set<size_t> seen;
    for (const Part& part : done) {
        if (part.outcome.sawDayOrderDates && !options.dateFormat) {
            return std::nullopt;
        }
        // One thread would not yet have finished the symbol before the bad row: its result,
        // and what is said of it, would come after (or, stopped, never).
        if (part.outcome.badRowFirst && &part != &done.front()) {
            return std::nullopt;
        }
        for (const size_t symbol : part.outcome.symbols) {
            if (!seen.insert(symbol).second) {
                return std::nullopt;
            }
        }
        if (part.outcome.stop) {
            break;  // what comes after is never read by one thread either
        }
    }

    ReadOutcome total;
    bool headerWritten = false;
    for (Part& part : done) {
        CopyFile(part.output.get(), stdout, headerWritten ? part.headerBytes : 0);
        headerWritten = headerWritten || part.wroteResult;
        for (const std::string& line : part.reports) {
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        if (part.outcome.stop) {
            throw Error(*part.outcome.stop);
        }
        total.skipped += part.outcome.skipped;
        total.bars += part.outcome.bars;
        total.daysWithoutTrading += part.outcome.daysWithoutTrading;
    }
    return Finish(in, total);
}

// The distance in percent a screen's row gives (CSV or a JSON line), for --sort distance.
double PercentOf(std::string_view row, bool csv) {
    if (csv) {
        // The last two fields, distance_pct and side, hold no comma.
        const size_t side = row.rfind(',');
        const size_t percent = side == std::string_view::npos ? side : row.rfind(',', side - 1);
        if (percent == std::string_view::npos) {
            return 0;
        }
        return std::strtod(std::string(row.substr(percent + 1, side - percent - 1)).c_str(),
                           nullptr);
    }
    const size_t at = row.find("\"distance_pct\":");
    return at == std::string_view::npos ? 0 : std::strtod(row.data() + at + 15, nullptr);
}

int Run(const Options& options, const HistorySettings& settings, const RatioList& ratios) {
    if (const std::optional<int> status = RunOnThreads(options, settings, ratios)) {
        return *status;
    }
    return RunOnOneThread(options, settings, ratios);
}

// --sort distance: the screen is written to a scratch file, then its rows in the order of
// their distance (the nearest first, the file's order among equals).
int RunSorted(const Options& options, const HistorySettings& settings, const RatioList& ratios) {
    const FileHandle scratch = ScratchFile();
    std::fflush(stdout);
    const int saved = ::dup(::fileno(stdout));
    if (saved < 0 || ::dup2(::fileno(scratch.get()), ::fileno(stdout)) < 0) {
        throw Error(std::string("cannot order the rows: ") + std::strerror(errno));
    }
    int status = 0;
    try {
        status = Run(options, settings, ratios);
    } catch (...) {
        std::fflush(stdout);
        ::dup2(saved, ::fileno(stdout));
        ::close(saved);
        throw;
    }
    std::fflush(stdout);
    ::dup2(saved, ::fileno(stdout));
    ::close(saved);
    std::rewind(scratch.get());
    std::string text;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, scratch.get())) > 0;) {
        text.append(buffer, n);
    }
    const bool csv = *options.format == Format::Csv;
    std::vector<std::string_view> rows;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end + 1;
        rows.emplace_back(text.data() + start, stop - start);
        start = stop;
    }
    // A byte-order mark and the header stay first.
    const auto first = rows.begin() + (csv && !rows.empty() ? 1 : 0);
    std::stable_sort(first, rows.end(), [&](std::string_view a, std::string_view b) {
        return std::fabs(PercentOf(a, csv)) < std::fabs(PercentOf(b, csv));
    });
    Output out(stdout);
    for (const std::string_view row : rows) {
        out << row;
    }
    out.Finish();
    return status;
}

}  // namespace

int RunHistory(const Options& options, const RatioList& ratios) {
    // The arguments are checked before any reading.
    const HistorySettings settings = SettingsFrom(options);
    return options.sort ? RunSorted(options, settings, ratios) : Run(options, settings, ratios);
}

}  // namespace kestova::cli
