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
#include "input.h"
#include "levels_output.h"
#include "market.h"
#include "messages.h"
#include "parallel_run.h"
#include "plot.h"
#include "reading/delimited_text.h"
#include "reading/line_reader.h"
#include "screen.h"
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
    return EndStatus(in.name, outcome);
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
    const Input in = OpenExport(path);
    struct stat st {};
    if (in.unpacked || ::fstat(::fileno(in.file.get()), &st) != 0 || !S_ISREG(st.st_mode) ||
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
    // A few parts a thread, of a megabyte at least: a thread that the machine runs slower
    // than the others reads fewer of them.
    const int count =
        static_cast<int>(std::clamp<off_t>(st.st_size >> 20, jobs, static_cast<off_t>(jobs) * 4));
    const std::vector<FilePart> parts = SplitFile(
        fd, in.name, header.Offset(), count, [&](std::string_view previous, std::string_view line) {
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
    auto readPart = [&](size_t i, Output& out, Reports& reports, TaskEnd& end) {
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
    };

    // Whether part `i` was read as one thread reads it, given the parts before it: asked of
    // each part in the file's order.
    NameHashSet seen;
    // A file whose start is ASCII takes the encoding of its first text that is not: the part
    // that met it first decides, and a later part that decided otherwise read it wrong.
    std::optional<TextEncoding> decided;
    auto readAsOneThread = [&](size_t i) {
        const ReadOutcome& outcome = outcomes[i];
        if (outcome.sawDayOrderDates && !options.dateFormat &&
            partOptions.dayOrder == DayOrder::Unknown) {
            return false;
        }
        if (outcome.encodingDecidedAt != 0) {
            if (decided && *decided != outcome.encoding) {
                return false;
            }
            decided = outcome.encoding;
        }
        // One thread would not yet have finished the symbol before the bad row: its result,
        // and what is said of it, would come after (or, stopped, never).
        if (outcome.badRowFirst && i > 0 && (!options.skipBad || outcomes[i - 1].endSaid)) {
            return false;
        }
        for (const NameHash& symbol : outcome.symbols) {
            if (seen.Contains(symbol)) {
                return false;
            }
            seen.Insert(symbol);
        }
        return true;
    };

    // The notes of the header, said once before the rows' reports.
    auto sayHeaderNotes = [&] {
        for (const ReaderNote& note : header.TakeNotes()) {
            Say(NoteText(note));
        }
    };
    ParallelRun run(parts.size(), jobs);
    // Without scratch files the parts' output is held for the end, and one thread reads the
    // file when it finds no room.
    const std::optional<uintmax_t> start = OutputThatCanBeCut();
    if (start && ScratchFilesCanBeMade()) {
        // Each part's output is written as soon as the parts before it are, while the others
        // are still read; their reports wait for the end. A part that one thread would have
        // read otherwise cuts the output back to where it began, and one thread reads it all.
        std::vector<std::unique_ptr<HeldText>> said;
        for (size_t i = 0; i < parts.size(); ++i) {
            said.push_back(std::make_unique<HeldText>(64 << 10));
        }
        size_t checked = 0;
        bool agreed = true;
        auto sayAll = [&] {
            sayHeaderNotes();
            for (size_t i = 0; i < checked; ++i) {
                said[i]->WriteTo(stderr);
            }
        };
        const auto work = [&](size_t i, Output& out, Reports&, TaskEnd& end) {
            Reports reports(out, *said[i]);
            readPart(i, out, reports, end);
        };
        const auto check = [&](size_t i, const TaskEnd& end, std::exception_ptr&) {
            if (end.textLost || said[i]->Failed() || !readAsOneThread(i)) {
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
            CutOutputBackTo(*start);
            return std::nullopt;
        }
        sayAll();
    } else {
        if (!run.RunAll(readPart)) {
            return std::nullopt;
        }
        size_t symbols = 0;
        for (const ReadOutcome& outcome : outcomes) {
            symbols += outcome.symbols.size();
        }
        seen.Reserve(symbols);
        for (size_t i = 0; i < parts.size(); ++i) {
            if (!readAsOneThread(i)) {
                return std::nullopt;
            }
            if (run.Ends()[i].stop) {
                break;  // what comes after is never read by one thread either
            }
        }
        sayHeaderNotes();
        Phrasing(options, [&] { run.WriteAll(); });
    }
    if (settings.screen.sortByDistance) {
        WriteNearestFirst(settings.screen, format, layout.name.has_value(), kept);
    }
    ReadOutcome total;
    for (const ReadOutcome& outcome : outcomes) {
        total.Add(outcome);
    }
    return EndStatus(in.name, total);
}

}  // namespace

int RunHistory(const Options& options, const RatioList& ratios) {
    // The arguments are checked before any reading.
    const HistorySettings settings = HistorySettingsFrom(options);
    JobsOption(options);
    if (options.historyPaths.size() > 1 || IsFolder(*options.history) ||
        IsArchiveOfMany(*options.history)) {
        return RunMarket(options, settings, ratios);
    }
    if (const std::optional<int> status = RunOnThreads(options, settings, ratios)) {
        return *status;
    }
    return RunOnOneThread(options, settings, ratios);
}

}  // namespace kestova::cli
