// SPDX-License-Identifier: GPL-3.0-or-later
#include "market.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/keyed_hash.h"
#include "history/history_reader.h"
#include "history/market_files.h"
#include "messages.h"
#include "parallel_run.h"
#include "screen.h"
#include "symbol_reading.h"

namespace kestova::cli {
namespace {

// The archives a market's members are read from, open: the task of a member takes a reader
// of its archive and gives it back, so that an archive's list of members is read about once a
// thread, not once a member. A few are kept; each holds its archive open.
class OpenArchives {
public:
    explicit OpenArchives(size_t most) : most_(most) {}

    std::unique_ptr<ZipReader> Take(const std::string& path) {
        {
            const std::lock_guard lock(mutex_);
            for (auto it = free_.begin(); it != free_.end(); ++it) {
                if ((*it)->Path() == path) {
                    std::unique_ptr<ZipReader> zip = std::move(*it);
                    free_.erase(it);
                    return zip;
                }
            }
        }
        return std::make_unique<ZipReader>(path);
    }
    void Give(std::unique_ptr<ZipReader> zip) {
        const std::lock_guard lock(mutex_);
        free_.push_back(std::move(zip));
        if (free_.size() > most_) {
            free_.erase(free_.begin());  // the one given back longest ago
        }
    }

private:
    size_t most_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<ZipReader>> free_;
};

// Gives a file's reader its symbol where the file has no column of them.
void NameFileSymbol(HistoryReader& reader, const ExportFile& file) {
    if (!reader.HasSymbols()) {
        SymbolName symbol = SymbolOfFile(reader.Layout(), file);
        reader.SetFileSymbol(std::move(symbol.symbol), std::move(symbol.name));
    }
}

// What the files' readers passed over or decided, said once for the market.
void SayNotes(const std::array<long, ReaderNote::kKinds>& notes, size_t files) {
    const auto count = [](long n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (const long lines = notes[static_cast<size_t>(ReaderNote::Kind::PassedOver)]) {
        SayNote(count(lines, "line", "lines") +
                " of the files that are no rows (title, notes and closing lines) passed over");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::Positions)]) {
        SayNote(count(n, "file has", "files have") +
                " no header line: their columns are taken by position (--columns names them "
                "otherwise)");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::UnknownColumns)]) {
        SayNote(count(n, "file has", "files have") +
                " columns whose names look like prices this program does not know: passed over");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::AdjustedPrices)]) {
        SayNote(count(n, "adjusted price column", "adjusted price columns") +
                " (Adj Close and the like) of the files read where a file has no plain one, else "
                "passed over");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::SideCells)]) {
        SayNote(count(n, "file has", "files have") +
                " cells right of their header's columns: passed over");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::CodePage)]) {
        SayNote(count(n, "file", "files") + " of " + std::to_string(files) +
                " not UTF-8 text: read in the code page their text shows (--encoding names "
                "another)");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::Encoding)]) {
        SayNote(count(n, "file", "files") + " of " + std::to_string(files) +
                " not UTF-8 text: read as GB18030 (--encoding names another)");
    }
}

// Whether the stream holds no byte at all (what it holds is read on as before).
bool IsEmpty(std::FILE* in) {
    const int first = std::getc(in);
    if (first == EOF) {
        return !std::ferror(in);
    }
    std::ungetc(first, in);
    return false;
}

// What a folder of the market holds that is no export: it stops the market, or with --skip-bad
// each is said and passed over (and counted).
long SayListingProblems(const Options& options, const std::vector<Error>& problems) {
    if (problems.empty()) {
        return 0;
    }
    if (!options.skipBad) {
        throw Error(problems.front().Kind(),
                    problems.front().Message() + " (--skip-bad passes over such files)",
                    problems.front().Facts());
    }
    for (const Error& problem : problems) {
        Say(WithFinalPeriod(problem.Message()) + " Passed over.");
    }
    return static_cast<long>(problems.size());
}

}  // namespace

namespace {

// Whether the market's rows give names beside the codes: as its first file does, so that every
// row of a screen has the same fields.
bool NamesBesideCodes(const ExportFile& first, const HistoryOptions& readerOptions) {
    try {
        std::unique_ptr<ZipReader> zip;
        const FileHandle in = OpenExportFile(first, zip);
        const HistoryReader reader(in.get(), first.Name(), readerOptions);
        return reader.Layout().name.has_value() || !reader.Layout().titleName.empty();
    } catch (const Error&) {
        return false;  // said when the file is read
    }
}

// The files of a market as the threads read them, one task a file (a zip archive's member,
// too), and what each read.
class MarketFilesRead {
public:
    MarketFilesRead(const Options& options, const HistorySettings& settings,
                    const RatioList& ratios, const std::vector<ExportFile>& exports, Format format,
                    const HistoryOptions& readerOptions, int threads)
        : options_(options),
          settings_(settings),
          ratios_(ratios),
          exports_(exports),
          format_(format),
          readerOptions_(readerOptions),
          names_(NamesBesideCodes(exports.front(), readerOptions)),
          outcomes_(exports.size()),
          kept_(exports.size()),
          archives_(2 * static_cast<size_t>(threads)) {}

    bool Names() const { return names_; }
    std::vector<ReadOutcome>& Outcomes() { return outcomes_; }
    std::vector<std::vector<NearRow>>& Kept() { return kept_; }

    void Read(size_t i, Output& out, Reports& reports, TaskEnd& end) {
        SymbolResults results(options_, settings_, ratios_, format_, true);
        results.SetNames(names_);
        const ExportFile& file = exports_[i];
        ReadOutcome& outcome = outcomes_[i];
        outcome.countNotes = true;
        outcome.listSymbols = true;
        std::unique_ptr<ZipReader> zip;
        try {
            if (!file.member.empty()) {
                zip = archives_.Take(file.path);
            }
            ReadFile(file, zip, results, out, reports, outcome, end);
        } catch (const BadRow&) {
            end.stop = std::current_exception();  // said as the run stops there
        } catch (const Error& e) {
            // A file that is no export (no header, no text) is said by name; the others go on
            // where the user asked to pass such files over.
            if (!options_.skipBad) {
                end.stop = std::current_exception();
            } else {
                out.Flush();
                reports.Say(WithRemedy(e, GivenBy(options_)));
                ++outcome.skipped;
            }
        }
        if (zip) {
            archives_.Give(std::move(zip));  // its member's stream is closed
        }
        if (ScreenRows* screen = results.Screen()) {
            kept_[i] = screen->TakeKept();
        }
        end.headerBytes = results.HeaderBytes();
        end.wroteOutput = results.WroteResult();
    }

private:
    void ReadFile(const ExportFile& file, std::unique_ptr<ZipReader>& zip, SymbolResults& results,
                  Output& out, Reports& reports, ReadOutcome& outcome, TaskEnd& end) {
        const FileHandle in = OpenExportFile(file, zip);
        if (IsEmpty(in.get())) {
            // A symbol without bars: said, and the others go on.
            reports.Say(file.Name() + " is empty: no bars.");
            return;
        }
        HistoryReader reader(in.get(), file.Name(), readerOptions_);
        NameFileSymbol(reader, file);
        ReadSymbols(options_, reader, results, out, reports, outcome);
        if (format_ == Format::Json && results.HoldsOnlyResult()) {
            // An item of the market's array.
            out << ",\n";
            results.WriteOnlyResult(out, true);
            end.separatorBytes = 2;
        }
    }

    const Options& options_;
    const HistorySettings& settings_;
    const RatioList& ratios_;
    const std::vector<ExportFile>& exports_;
    const Format format_;
    const HistoryOptions& readerOptions_;
    const bool names_;
    std::vector<ReadOutcome> outcomes_;
    std::vector<std::vector<NearRow>> kept_;  // --sort distance: at the end
    OpenArchives archives_;
};

}  // namespace

int RunMarket(const Options& options, const HistorySettings& settings, const RatioList& ratios) {
    if (options.plot) {
        throw UsageError("--plot draws the move of one file; name that file");
    }
    MarketListing listing = Phrasing(options, [&] { return ListMarket(options.historyPaths); });
    const long passedOver = SayListingProblems(options, listing.problems);
    const std::vector<ExportFile> exports = std::move(listing.exports);
    const std::string market = options.historyPaths.size() == 1
                                   ? options.historyPaths.front()
                                   : std::to_string(options.historyPaths.size()) + " paths";
    if (exports.empty()) {
        throw Error(ErrorKind::NoBars, market + " holds no file to read", {.file = market});
    }
    const Format format = FormatFor(options, true);
    // The files of one client's export share their layout: it is found once.
    LayoutMemo layouts;
    HistoryOptions readerOptions = ReaderOptions(options, settings, false);
    readerOptions.layouts = &layouts;
    const int threads = ThreadsFor(JobsOption(options));
    MarketFilesRead files(options, settings, ratios, exports, format, readerOptions, threads);
    MarketSymbols symbols;
    ReadOutcome total;
    total.countNotes = true;
    total.skipped = passedOver;
    ParallelRun run(exports.size(), threads, StyleOf(options));
    const auto work = [&](size_t i, Output& out, Reports& reports, TaskEnd& end) {
        files.Read(i, out, reports, end);
    };
    // A symbol is one file's: where two files hold it, the market's rows of it would come apart.
    const auto check = [&](size_t i, const TaskEnd&, std::exception_ptr& error) {
        if (std::optional<Error> twice = symbols.Add(exports[i], files.Outcomes()[i].symbols)) {
            if (!options.skipBad) {
                error = std::make_exception_ptr(*twice);
                return ParallelRun::Turn::Stop;
            }
            Say(WithFinalPeriod(twice->Message()) + " Passed over.");
            ++total.skipped;
            files.Kept()[i].clear();
            return ParallelRun::Turn::Skip;
        }
        return ParallelRun::Turn::Write;
    };
    // As JSON the market is one document: an array of its symbols' objects, closed whatever
    // ends the run.
    const auto writeArray = [&](std::string_view text) {
        if (format == Format::Json) {
            Output out(stdout, PrintStyle{});
            out << text;
            out.Finish();
        }
    };
    writeArray("[\n");
    try {
        Phrasing(options, [&] { run.RunStreaming(work, check); });
    } catch (...) {
        writeArray(run.WroteOutput() ? "\n]\n" : "]\n");
        throw;
    }
    writeArray(run.WroteOutput() ? "\n]\n" : "]\n");
    if (settings.screen.sortByDistance) {
        WriteNearestFirst(settings.screen, format, StyleOf(options), files.Names(), files.Kept());
    }
    for (const ReadOutcome& outcome : files.Outcomes()) {
        total.Add(outcome);
    }
    SayNotes(total.notes, exports.size());
    return EndStatus(market, total);
}

}  // namespace kestova::cli
