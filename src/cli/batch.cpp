// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/text_check.h"
#include "batch_input.h"
#include "file_parts.h"
#include "input.h"
#include "messages.h"
#include "numbers/number_reading.h"
#include "output.h"
#include "parallel_run.h"
#include "ratios/levels.h"
#include "reading/delimited_text.h"
#include "reading/line_reader.h"

namespace kestova::cli {
namespace {

// What is the same on every row, formatted once.
struct BatchJob {
    BatchJob(const Options& options, const RatioList& list)
        : ratios(list),
          modes(options.modes),
          csv(*options.format == Format::Csv),
          array(*options.format == Format::Json),
          skipBad(options.skipBad),
          defaultOffset(options.offset ? NumberOption(*options.offset, "--offset") : 0),
          scale(options.scale),
          jsonLabels(JsonStringArray(list.labels)) {
        for (const std::string& label : list.labels) {
            csvLabels.push_back(CsvField(label));
        }
        header = "symbol,ratio";
        for (const Mode mode : modes) {
            names.emplace_back(ModeName(mode));
            header += ',';
            header += ModeName(mode);
        }
        header += '\n';
    }

    const RatioList& ratios;
    const std::vector<Mode>& modes;
    bool csv;
    bool array;  // JSON: one array of the rows' objects, rather than an object a line
    bool skipBad;
    double defaultOffset;
    Scale scale;
    std::string jsonLabels;
    std::vector<std::string> csvLabels;
    std::string header;              // of CSV output
    std::vector<std::string> names;  // of the modes' columns
};

// Writes the levels of every row of `rows`; says each row passed over. Returns the rows
// passed over; a bad row that is not passed over ends it (thrown as it is).
long WriteRows(const BatchJob& job, BatchInput& rows, Output& out, Reports& reports,
               bool& wroteRow) {
    const size_t n = job.ratios.values.size();
    std::vector<std::vector<double>> columns(job.modes.size(), std::vector<double>(n));
    long skipped = 0;
    BatchRow row;
    for (;;) {
        try {
            if (!rows.Next(row)) {
                break;
            }
            const double offset = row.offset.value_or(job.defaultOffset);
            try {
                for (size_t c = 0; c < job.modes.size(); ++c) {
                    LevelValuesInto(job.modes[c], job.ratios.values, row.low, row.high, offset,
                                    columns[c], job.scale);
                }
            } catch (const Error& e) {
                throw BadRow(rows.Line(), e.Message());
            }
            if (job.csv) {
                // The CSV header comes with the first row (or at the very end): an input that
                // cannot be read at all leaves no output behind.
                if (!wroteRow) {
                    out << job.header;
                }
                const std::string symbol = CsvField(row.symbol) + ',';
                const size_t numbers = job.modes.size() * (1 + Output::kLongestNumber) + 1;
                for (size_t i = 0; i < n; ++i) {
                    out << symbol << job.csvLabels[i];
                    // The numbers in one piece of the buffer: its thousands of lines are most
                    // of a batch's output.
                    char* at = out.Room(numbers);
                    for (size_t c = 0; c < job.modes.size(); ++c) {
                        *at++ = ',';
                        at = out.NumberAt(at, columns[c][i]);
                    }
                    *at++ = '\n';
                    out.Wrote(at);
                }
            } else {
                if (job.array) {
                    out << (wroteRow ? ",\n" : "[\n");
                }
                out << "{\"symbol\":" << JsonString(row.symbol) << ',';
                WriteJsonLevels(out, row.low, row.high, offset, job.jsonLabels, job.names, columns);
                out << (job.array ? "}" : "}\n");
            }
            wroteRow = true;
        } catch (const BadRow& thrown) {
            const BadRow bad = thrown.At(rows.FileLine(thrown.Line()), rows.Name());
            if (!job.skipBad) {
                throw bad;
            }
            ++skipped;
            reports.Say(PassedOver(bad));
        }
    }
    return skipped;
}

// A bad row that stopped a batch, as the command line says it.
[[noreturn]] void StopAt(const BadRow& bad, const Given& given) {
    throw Error(StoppedAt(bad, given) + "; the rows before line " + std::to_string(bad.Line()) +
                " were written");
}

// Where the rows of a file start: after a first line that names the columns, else at the
// first line that is not blank. Its offset and line number.
std::pair<uintmax_t, long> FirstRow(std::FILE* in, const std::string& name,
                                    const std::optional<std::string>& encoding) {
    LineReader lines(in, name, encoding);
    FieldSplitter splitter;
    for (;;) {
        const uintmax_t before = lines.Offset();
        bool more = false;
        try {
            more = lines.Next();
        } catch (const BadRow&) {
            return {before, lines.Number()};  // a row, bad: the part that reads it says so
        }
        if (!more) {
            return {before, lines.Number() + 1};
        }
        if (lines.Text().empty()) {
            continue;
        }
        if (!lines.Overlong() && IsBatchHeader(splitter.Split(lines.Text()))) {
            return {lines.Offset(), lines.Number() + 1};
        }
        return {before, lines.Number()};
    }
}

// About how many bytes a row gives: a line per ratio (CSV) or a few bytes per level (JSON),
// some 20 bytes a level.
uintmax_t OutputPerRow(const BatchJob& job) {
    return 20 * (1 + job.ratios.values.size() * job.modes.size()) + 16;
}

constexpr uintmax_t kRowBytes = 24;  // "S000001,12.34,15.67,0.5"
constexpr uintmax_t kLeastPart = 4 << 10;

// How many bytes of rows a part takes: about half a megabyte of output each, whatever the
// ratio list's length, so that the parts under way stay in memory.
uintmax_t PartBytes(const BatchJob& job) {
    constexpr uintmax_t kOutputPerPart = 512 << 10;
    return std::clamp<uintmax_t>(kOutputPerPart * kRowBytes / OutputPerRow(job), kLeastPart,
                                 1 << 20);
}

// The file split at line starts into small parts read on several threads, each part's text
// written as soon as those before it are: the same bytes as one thread writes, held no longer
// than a few parts. Nothing for a pipe or a small file without --jobs.
std::optional<int> RunOnThreads(const Options& options, const BatchJob& job) {
    const std::string& path = *options.batch;
    const int jobs = ThreadsFor(JobsOption(options));
    if (!MaySplit(path, jobs, options)) {
        return std::nullopt;
    }
    const Input in = OpenInput(path);
    const std::optional<uintmax_t> size = SizeToSplit(in, options);
    if (!size) {
        return std::nullopt;
    }
    // A long list makes more text of the least part than memory holds: it waits in a scratch
    // file, and where none can be made one thread does the work.
    if (OutputPerRow(job) * (kLeastPart / kRowBytes) > kStreamedTextInMemory &&
        !ScratchFilesCanBeMade()) {
        return std::nullopt;
    }
    const auto [start, firstLine] = FirstRow(in.file.get(), in.name, options.encoding);
    const int fd = ::fileno(in.file.get());
    const uintmax_t rows = *size - std::min<uintmax_t>(start, *size);
    const auto count = static_cast<int>(
        std::clamp<uintmax_t>(rows / PartBytes(job), static_cast<uintmax_t>(jobs), 1 << 20));
    const std::vector<FilePart> parts = SplitFile(
        fd, in.name, start, count, [](std::string_view, std::string_view) { return true; });
    if (parts.size() < 2) {
        return std::nullopt;
    }
    PartLines lines(fd, in.name, parts, firstLine);
    std::atomic<long> skipped{0};
    std::atomic<bool> wroteRow{false};
    ParallelRun run(parts.size(), jobs, StyleOf(options));
    try {
        run.RunStreaming([&](size_t i, Output& out, Reports& reports, TaskEnd& end) {
            BatchInput part(lines.Range(i), in.name, options.encoding);
            end.headerBytes = job.csv ? job.header.size() : 0;
            skipped += WriteRows(job, part, out, reports, end.wroteOutput);
            if (end.wroteOutput) {
                wroteRow = true;
            }
        });
    } catch (const BadRow& bad) {
        StopAt(bad, Given{.encoding = options.encoding.has_value()});
    }
    // A CSV without a single row still has its header.
    Output out(stdout, StyleOf(options));
    if (job.csv && !wroteRow) {
        out << job.header;
    }
    out.Finish();
    return skipped > 0 ? 1 : 0;
}

}  // namespace

int RunBatch(const Options& options, const RatioList& ratios) {
    JobsOption(options);  // checked before any reading
    const BatchJob job(options, ratios);
    // One array is written by one thread.
    if (!job.array) {
        if (const std::optional<int> status = RunOnThreads(options, job)) {
            return *status;
        }
    }
    const Input in = OpenInput(*options.batch);
    BatchInput rows(in.file.get(), in.name, options.encoding);
    Output out(stdout, StyleOf(options));
    Reports reports(out);
    bool wroteRow = false;
    long skipped = 0;
    try {
        skipped = WriteRows(job, rows, out, reports, wroteRow);
    } catch (const BadRow& bad) {
        // What was written stays one JSON document.
        if (job.array) {
            out << (wroteRow ? "\n]\n" : "[]\n");
        }
        out.Flush();
        StopAt(bad, Given{.encoding = options.encoding.has_value()});
    }
    if (job.csv && !wroteRow) {
        out << job.header;
    }
    if (job.array) {
        out << (wroteRow ? "\n]\n" : "[]\n");
    }
    out.Finish();
    return skipped > 0 ? 1 : 0;
}

}  // namespace kestova::cli
