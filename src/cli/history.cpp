// SPDX-License-Identifier: GPL-3.0-or-later
#include "history.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "base/text_check.h"
#include "file_parts.h"
#include "history/history_reader.h"
#include "history/json_history.h"
#include "history/market_files.h"
#include "history/parts_agreement.h"
#include "input.h"
#include "levels_output.h"
#include "market.h"
#include "messages.h"
#include "parallel_run.h"
#include "plot.h"
#include "reading/delimited_text.h"
#include "reading/line_reader.h"
#include "screen.h"
#include "stats_output.h"
#include "symbol_reading.h"

namespace kestova::cli {
namespace {

// The whole input on this thread.
int RunOnOneThread(const Options& options, const HistorySettings& settings,
                   const RatioList& ratios) {
    const Input in = OpenExport(*options.history);
    HistoryReader reader = Phrasing(options, [&] {
        return HistoryReader(in.file.get(), in.name,
                             ReaderOptions(options, settings, options.plot.has_value()));
    });
    SymbolResults results(options, settings, ratios, FormatFor(options, reader.HasSymbols()),
                          reader.HasSymbols());
    if (!reader.HasSymbols() && options.historyPaths.front() != "-") {
        // Its file name's stem, past the packing: 600519.csv.gz is 600519.
        std::filesystem::path name = std::filesystem::path(options.historyPaths.front()).filename();
        if (name.extension() == ".gz" || name.extension() == ".zip") {
            name = name.stem();
        }
        results.SetFileSymbol(name.stem().string());
    }
    results.SetNames(reader.Layout().name.has_value());
    std::optional<Plotter> plotter;
    if (options.plot) {
        plotter.emplace(options, std::filesystem::path(in.name).filename().string(), in.file.get());
        results.SetPlotter(&*plotter);
    }
    // With --plot -, standard output is the picture's: the levels go nowhere.
    const bool pictureOnStdout = options.plot && *options.plot == "-";
    const FileHandle nowhere(pictureOnStdout ? std::fopen("/dev/null", "wb") : nullptr);
    Output out(pictureOnStdout && nowhere ? nowhere.get() : stdout, StyleOf(options));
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
            reports.SayNote("--plot drew the first symbol, " + *plotter->Target() +
                            "; --symbol chooses another");
        }
    }
    return EndStatus(in.name, outcome);
}

// A file split at symbol boundaries for its parts to be read on threads of their own.
struct SplitHistory {
    Input in;
    int jobs = 1;
    Format format = Format::Table;
    std::unique_ptr<HistoryReader>
        header;  // the reader of the file's start, which found its layout
    HistoryLayout layout;
    HistoryOptions partOptions;
    std::vector<FilePart> parts;
};

// The file split, where it can be: nothing for a pipe, a packed file, one symbol, a small file
// without --jobs, or an output of one object.
std::optional<SplitHistory> SplitHistoryFile(const Options& options,
                                             const HistorySettings& settings) {
    const int jobs = ThreadsFor(JobsOption(options));
    if (options.plot || !MaySplit(*options.history, jobs, options)) {
        return std::nullopt;
    }
    SplitHistory split;
    split.in = OpenExport(*options.history);
    split.jobs = jobs;
    const Input& in = split.in;
    const std::optional<uintmax_t> size = in.unpacked ? std::nullopt : SizeToSplit(in, options);
    if (!size || StartsAsJson(in.file.get())) {
        return std::nullopt;  // JSON is read whole, once
    }
    const HistoryOptions readerOptions = ReaderOptions(options, settings, false);
    // Made in place: a reader does not move.
    split.header.reset(new HistoryReader(
        Phrasing(options, [&] { return HistoryReader(in.file.get(), in.name, readerOptions); })));
    const HistoryReader& header = *split.header;
    if (!header.HasSymbols() || header.Layout().separator == ' ') {
        return std::nullopt;  // runs of blanks: the boundary search splits on one character
    }
    split.format = FormatFor(options, true);
    if (split.format == Format::Json) {
        return std::nullopt;  // one object, of one symbol: nothing to share out
    }
    split.layout = header.Layout();
    // Dates such as 03/04/2024 whose order the file's start shows are read alike in every part.
    split.partOptions = readerOptions;
    split.partOptions.dayOrder = header.DayOrderOfDates();
    const HistoryLayout& layout = split.layout;
    auto symbolOf = [&](FieldSplitter& splitter, std::string_view line) -> std::string_view {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const auto& fields = splitter.Split(line);
        return *layout.symbol < fields.size() ? fields[*layout.symbol] : std::string_view();
    };
    FieldSplitter a(layout.separator);
    FieldSplitter b(layout.separator);
    // A few parts a thread, of a megabyte at least: a thread that the machine runs slower
    // than the others reads fewer of them.
    const int count = static_cast<int>(
        std::clamp<uintmax_t>(*size >> 20, jobs, static_cast<uintmax_t>(jobs) * 4));
    split.parts =
        SplitFile(::fileno(in.file.get()), in.name, header.Offset(), count,
                  [&](std::string_view previous, std::string_view line) {
                      return !IsBlankLine(line) && symbolOf(a, previous) != symbolOf(b, line);
                  });
    if (split.parts.size() < 2) {
        return std::nullopt;
    }
    return split;
}

// The parts of a split file as the threads read them, and what each met.
class PartsOfHistory {
public:
    PartsOfHistory(const Options& options, const HistorySettings& settings, const RatioList& ratios,
                   SplitHistory& split)
        : options_(options),
          settings_(settings),
          ratios_(ratios),
          split_(split),
          lines_(::fileno(split.in.file.get()), split.in.name, split.parts,
                 split.header->Line() + 1),
          outcomes_(split.parts.size()),
          kept_(split.parts.size()),
          agreement_(options.dateFormat || split.partOptions.dayOrder != DayOrder::Unknown,
                     options.skipBad) {
        for (ReadOutcome& outcome : outcomes_) {
            outcome.listSymbols = true;
        }
    }

    void Read(size_t i, Output& out, Reports& reports, TaskEnd& end) {
        HistoryReader reader(lines_.Range(i), split_.in.name, split_.partOptions, split_.layout,
                             split_.header->Encoding(), split_.header->EncodingName());
        SymbolResults results(options_, settings_, ratios_, split_.format, true);
        results.SetNames(split_.layout.name.has_value());
        try {
            ReadSymbols(options_, reader, results, out, reports, outcomes_[i]);
        } catch (...) {
            end.stop = std::current_exception();
        }
        outcomes_[i].sawDayOrderDates = reader.SawDayOrderDates();
        if (ScreenRows* screen = results.Screen()) {
            kept_[i] = screen->TakeKept();
        }
        end.headerBytes = results.HeaderBytes();
        end.wroteOutput = results.WroteResult();
    }

    // Whether part `i` was read as one thread reads it, given the parts before it: asked of
    // each part in the file's order.
    bool ReadAsOneThread(size_t i) {
        const ReadOutcome& outcome = outcomes_[i];
        return agreement_.ReadAsOneThread({.sawDayOrderDates = outcome.sawDayOrderDates,
                                           .encoding = outcome.encoding,
                                           .encodingDecidedAt = outcome.encodingDecidedAt,
                                           .badRowFirst = outcome.badRowFirst,
                                           .endSaid = outcome.endSaid,
                                           .symbols = &outcome.symbols});
    }

    void ReserveSymbols() {
        size_t symbols = 0;
        for (const ReadOutcome& outcome : outcomes_) {
            symbols += outcome.symbols.size();
        }
        agreement_.Reserve(symbols);
    }

    // The notes of the header, said once before the rows' reports.
    void SayHeaderNotes() {
        for (const ReaderNote& note : split_.header->TakeNotes()) {
            SayNote(NoteText(note));
        }
    }

    int Finish() {
        if (settings_.screen.sortByDistance) {
            WriteNearestFirst(settings_.screen, split_.format, StyleOf(options_),
                              split_.layout.name.has_value(), kept_);
        }
        ReadOutcome total;
        for (const ReadOutcome& outcome : outcomes_) {
            total.Add(outcome);
        }
        return EndStatus(split_.in.name, total);
    }

private:
    const Options& options_;
    const HistorySettings& settings_;
    const RatioList& ratios_;
    SplitHistory& split_;
    PartLines lines_;
    std::vector<ReadOutcome> outcomes_;
    std::vector<std::vector<NearRow>> kept_;
    PartsAgreement agreement_;
};

// Each part's output written as soon as the parts before it are, while the others are still
// read; their reports wait for the end. A part that one thread would have read otherwise cuts
// the output back to `start`, and one thread reads it all: false.
bool WritePartsAsTheyEnd(const Options& options, PartsOfHistory& parts, ParallelRun& run,
                         size_t count, uintmax_t start) {
    std::vector<std::unique_ptr<HeldText>> said;
    for (size_t i = 0; i < count; ++i) {
        said.push_back(std::make_unique<HeldText>(64 << 10));
    }
    size_t checked = 0;
    bool agreed = true;
    auto sayAll = [&] {
        parts.SayHeaderNotes();
        for (size_t i = 0; i < checked; ++i) {
            said[i]->WriteTo(stderr);
        }
    };
    const auto work = [&](size_t i, Output& out, Reports&, TaskEnd& end) {
        Reports reports(out, *said[i]);
        parts.Read(i, out, reports, end);
    };
    const auto check = [&](size_t i, const TaskEnd& end, std::exception_ptr&) {
        if (end.textLost || said[i]->Failed() || !parts.ReadAsOneThread(i)) {
            agreed = false;
            return ParallelRun::Turn::Stop;
        }
        ++checked;
        return ParallelRun::Turn::Write;
    };
    try {
        Phrasing(options, [&] { run.RunStreaming(work, check, kHeldTextInMemory); });
    } catch (...) {
        sayAll();  // what was said of the parts written, before the error that ended them
        throw;
    }
    if (!agreed) {
        CutOutputBackTo(start);
        return false;
    }
    sayAll();
    return true;
}

// Without scratch files the parts' output is held for the end, and one thread reads the file
// when it finds no room: false.
bool WritePartsAtTheEnd(const Options& options, PartsOfHistory& parts, ParallelRun& run,
                        size_t count) {
    if (!run.RunAll([&](size_t i, Output& out, Reports& reports, TaskEnd& end) {
            parts.Read(i, out, reports, end);
        })) {
        return false;
    }
    parts.ReserveSymbols();
    for (size_t i = 0; i < count; ++i) {
        if (!parts.ReadAsOneThread(i)) {
            return false;
        }
        if (run.Ends()[i].stop) {
            break;  // what comes after is never read by one thread either
        }
    }
    parts.SayHeaderNotes();
    Phrasing(options, [&] { run.WriteAll(); });
    return true;
}

// The file split at symbol boundaries, each part read by its own thread, the parts written out
// in the file's order: the same bytes as one thread writes. Nothing when the input cannot be
// split, when the parts' output finds no room in scratch files, or when a part met what only
// the whole file settles (a symbol that comes back in a later part, dates whose day order an
// earlier part shows): then one thread reads it all again.
std::optional<int> RunOnThreads(const Options& options, const HistorySettings& settings,
                                const RatioList& ratios) {
    std::optional<SplitHistory> split = SplitHistoryFile(options, settings);
    if (!split) {
        return std::nullopt;
    }
    PartsOfHistory parts(options, settings, ratios, *split);
    ParallelRun run(split->parts.size(), split->jobs, StyleOf(options));
    const std::optional<uintmax_t> start = OutputThatCanBeCut();
    const bool written = start && ScratchFilesCanBeMade()
                             ? WritePartsAsTheyEnd(options, parts, run, split->parts.size(), *start)
                             : WritePartsAtTheEnd(options, parts, run, split->parts.size());
    if (!written) {
        return std::nullopt;
    }
    return parts.Finish();
}

}  // namespace

int RunHistory(const Options& options, const RatioList& ratios) {
    // The arguments are checked before any reading.
    HistorySettings settings = HistorySettingsFrom(options);
    JobsOption(options);
    if (settings.rule.stats) {
        settings.statsTotal = std::make_shared<StatsTotal>();
    }
    const auto run = [&] {
        if (options.market || IsMarket(options.historyPaths)) {
            return RunMarket(options, settings, ratios);
        }
        if (const std::optional<int> status = RunOnThreads(options, settings, ratios)) {
            return *status;
        }
        return RunOnOneThread(options, settings, ratios);
    };
    const int status = run();
    // A market's statistics end with their total over all its symbols.
    if (settings.statsTotal && settings.statsTotal->Symbols() > 1) {
        Output out(stdout, StyleOf(options));
        const Format format = options.format.value_or(Format::Csv);
        WriteStats(out, *settings.statsTotal->Tally(), ratios,
                   format == Format::Json ? Format::Jsonl : format, "*", false);
        out.Finish();
    }
    return status;
}

}  // namespace kestova::cli
