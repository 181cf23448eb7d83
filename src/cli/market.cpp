// SPDX-License-Identifier: GPL-3.0-or-later
#include "market.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "history/history_reader.h"
#include "history/market_files.h"
#include "messages.h"
#include "parallel_run.h"
#include "screen.h"
#include "symbol_reading.h"
#include "text/keyed_hash.h"

namespace kestova::cli {
namespace {

// The exports one task reads: a file, or the members of one zip archive in the archive's
// order (read one after the other from the archive).
struct Task {
    std::vector<const ExportFile*> files;
};

std::vector<Task> TasksOf(const std::vector<ExportFile>& exports) {
    std::vector<Task> tasks;
    for (const ExportFile& file : exports) {
        const bool sameArchive = !tasks.empty() && !file.member.empty() &&
                                 tasks.back().files.back()->path == file.path &&
                                 !tasks.back().files.back()->member.empty();
        if (sameArchive) {
            tasks.back().files.push_back(&file);
        } else {
            tasks.push_back({{&file}});
        }
    }
    return tasks;
}

// Gives a file's reader its symbol where the file has no column of them: the code its title
// line starts with, else its name's stem.
void NameFileSymbol(HistoryReader& reader, const ExportFile& file) {
    if (!reader.HasSymbols()) {
        const HistoryLayout& layout = reader.Layout();
        reader.SetFileSymbol(layout.titleCode.empty() ? file.Stem() : layout.titleCode,
                             layout.titleCode.empty() ? std::string() : layout.titleName);
    }
}

// What the files' readers passed over or decided, said once for the market.
void SayNotes(const std::array<long, 3>& notes, size_t files) {
    const auto count = [](long n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (const long lines = notes[static_cast<size_t>(ReaderNote::Kind::PassedOver)]) {
        Say(count(lines, "line", "lines") +
            " of the files that are no rows (title, notes and closing lines) passed over");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::Positions)]) {
        Say(count(n, "file has", "files have") +
            " no header line: their columns are taken by position (--columns names them "
            "otherwise)");
    }
    if (const long n = notes[static_cast<size_t>(ReaderNote::Kind::Encoding)]) {
        Say(count(n, "file", "files") + " of " + std::to_string(files) +
            " not UTF-8 text: read as GB18030 (--encoding names another)");
    }
}

}  // namespace

bool IsFolder(const std::string& path) {
    struct stat st {};
    return path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsArchiveOfMany(const std::string& path) {
    struct stat st {};
    if (path == "-" || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    try {
        return PackingOf(path) == Packing::Zip && ZipReader(path).Members().size() > 1;
    } catch (const Error&) {
        return false;  // said when it is read
    }
}

int RunMarket(const Options& options, const HistorySettings& settings, const RatioList& ratios) {
    if (options.plot) {
        throw UsageError("--plot draws the move of one file; name that file");
    }
    const std::vector<ExportFile> exports =
        Phrasing(options, [&] { return ExportsOf(options.historyPaths); });
    const std::string market = options.historyPaths.size() == 1
                                   ? options.historyPaths.front()
                                   : std::to_string(options.historyPaths.size()) + " paths";
    if (exports.empty()) {
        throw Error(ErrorKind::NoBars, market + " holds no file to read", {.file = market});
    }
    const Format format = FormatFor(options, true);
    const std::vector<Task> tasks = TasksOf(exports);
    // The files of one client's export share their layout: it is found once.
    LayoutMemo layouts;
    HistoryOptions readerOptions = ReaderOptions(options, settings, false);
    readerOptions.layouts = &layouts;
    // Screens give names beside the codes where the market's files have them: as its first
    // file has, so that every row has the same fields.
    bool names = false;
    try {
        const FileHandle first = exports.front().member.empty()
                                     ? OpenExportFile(exports.front())
                                     : ZipReader(exports.front().path).Open(0);
        const HistoryReader reader(first.get(), exports.front().Name(), readerOptions);
        names = reader.Layout().name.has_value() || !reader.Layout().titleName.empty();
    } catch (const Error&) {
        // Said when the file is read.
    }

    std::vector<ReadOutcome> outcomes(tasks.size());
    std::vector<std::vector<NearRow>> kept(tasks.size());  // --sort distance: written at the end
    NameHashSet seen;
    ReadOutcome total;
    total.countNotes = true;
    ParallelRun run(tasks.size(), ThreadsFor(JobsOption(options)));
    const auto work = [&](size_t i, Output& out, Reports& reports, TaskEnd& end) {
        SymbolResults results(options, settings, ratios, format, true);
        results.SetNames(names);
        ReadOutcome& outcome = outcomes[i];
        std::unique_ptr<ZipReader> zip;
        for (size_t k = 0; k < tasks[i].files.size(); ++k) {
            const ExportFile& file = *tasks[i].files[k];
            ReadOutcome one;
            one.countNotes = true;
            one.listSymbols = true;
            try {
                FileHandle in;
                if (file.member.empty()) {
                    in = OpenExportFile(file);
                } else {
                    if (!zip) {
                        zip = std::make_unique<ZipReader>(file.path);
                    }
                    in = zip->Open(k);
                }
                HistoryReader reader(in.get(), file.Name(), readerOptions);
                NameFileSymbol(reader, file);
                ReadSymbols(options, reader, results, out, reports, one);
            } catch (const BadRow&) {
                end.stop = std::current_exception();  // said as the run stops there
            } catch (const Error& e) {
                // A file that is no export (no header, no text) is said by name; the others go
                // on where the user asked to pass such files over.
                if (!options.skipBad) {
                    end.stop = std::current_exception();
                } else {
                    out.Flush();
                    reports.Say(WithRemedy(e, GivenBy(options)));
                    ++one.skipped;
                }
            }
            outcome.Add(one);
            outcome.symbols.insert(outcome.symbols.end(), one.symbols.begin(), one.symbols.end());
            if (end.stop) {
                break;
            }
        }
        if (ScreenRows* screen = results.Screen()) {
            kept[i] = screen->TakeKept();
        }
        end.headerBytes = results.HeaderBytes();
        end.wroteOutput = results.WroteResult();
    };
    // A symbol is one file's: where two files hold it, the market's rows of it would come apart.
    const auto check = [&](size_t i, const TaskEnd&, std::exception_ptr& error) {
        for (const NameHash& symbol : outcomes[i].symbols) {
            if (seen.Contains(symbol)) {
                const std::string message =
                    tasks[i].files.front()->Name() +
                    " holds a symbol a file before it holds: a symbol's rows come from one file "
                    "of a market";
                if (!options.skipBad) {
                    error = std::make_exception_ptr(Error(message));
                    return ParallelRun::Turn::Stop;
                }
                Say(WithFinalPeriod(message) + " Passed over.");
                ++total.skipped;
                kept[i].clear();
                return ParallelRun::Turn::Skip;
            }
        }
        for (const NameHash& symbol : outcomes[i].symbols) {
            seen.Insert(symbol);
        }
        return ParallelRun::Turn::Write;
    };
    Phrasing(options, [&] { run.RunStreaming(work, check); });
    if (settings.screen.sortByDistance) {
        WriteNearestFirst(settings.screen, format, names, kept);
    }
    for (const ReadOutcome& outcome : outcomes) {
        total.Add(outcome);
    }
    SayNotes(total.notes, exports.size());
    return EndStatus(market, total);
}

}  // namespace kestova::cli
