// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "file_parts.h"
#include "input.h"
#include "numbers/number_reading.h"
#include "output.h"
#include "ratios/levels.h"
#include "text/batch_input.h"
#include "text/delimited_text.h"
#include "text/line_reader.h"
#include "text/text_check.h"

namespace kestova::cli {
namespace {

// What is the same on every row, formatted once.
struct BatchJob {
    BatchJob(const Options& options, const RatioList& list)
        : ratios(list),
          modes(options.modes),
          csv(*options.format == Format::Csv),
          skipBad(options.skipBad),
          defaultOffset(options.offset ? ReadNumber(*options.offset) : 0),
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
    bool skipBad;
    double defaultOffset;
    Scale scale;
    std::string jsonLabels;
    std::vector<std::string> csvLabels;
    std::string header;              // of CSV output
    std::vector<std::string> names;  // of the modes' columns
};

// What writing the rows of the input, or of one part of it, came to.
struct BatchOutcome {
    long skipped = 0;
    bool wroteRow = false;
    std::vector<std::string> reports;  // kept for standard error, when a part is read apart
    std::optional<std::string> stop;   // the error that ended the part
};

// Writes the levels of every row of `rows`. Reports of skipped rows go to standard error at
// once, or into the outcome when `keepReports`.
void WriteRows(const BatchJob& job, BatchInput& rows, Output& out, bool keepReports,
               BatchOutcome& outcome) {
    const size_t n = job.ratios.values.size();
    std::vector<std::vector<double>> columns(job.modes.size(), std::vector<double>(n));
    BatchRow row;
    for (;;) {
        try {
            if (!rows.Next(row)) {
                break;
            }
            const double offset = row.offset.value_or(job.defaultOffset);
            try {
                for (size_t c = 0; c < job.modes.size(); ++c) {
                    BarValuesInto(job.modes[c], job.ratios.values, row.low, row.high, offset,
                                  columns[c], job.scale);
                }
            } catch (const Error& e) {
                throw BadRow{rows.Line(), e.Message()};
            }
            if (job.csv) {
                // The CSV header comes with the first row (or at the very end): an input that
                // cannot be read at all leaves no output behind.
                if (!outcome.wroteRow) {
                    out << job.header;
                }
                const std::string symbol = CsvField(row.symbol);
                for (size_t i = 0; i < n; ++i) {
                    out << symbol << ',' << job.csvLabels[i];
                    for (size_t c = 0; c < job.modes.size(); ++c) {
                        out << ',';
                        out.Number(columns[c][i]);
                    }
                    out << '\n';
                }
            } else {
                out << "{\"symbol\":" << JsonString(row.symbol) << ',';
                WriteJsonLevels(out, row.low, row.high, offset, job.jsonLabels, job.names, columns);
                out << "}\n";
            }
            outcome.wroteRow = true;
        } catch (const BadRow& bad) {
            out.Flush();
            if (!job.skipBad) {
                throw Error("line " + std::to_string(bad.line) + ": " +
                            WithFinalPeriod(bad.message) + " Stopped here; the rows before line " +
                            std::to_string(bad.line) + " were written");
            }
            ++outcome.skipped;
            std::string report = SkippedRowLine(bad.line, bad.message);
            if (keepReports) {
                outcome.reports.push_back(std::move(report));
            } else {
                std::fwrite(report.data(), 1, report.size(), stderr);
            }
        }
    }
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

// The file split at line starts, each part on its own thread, written out in the file's order:
// the same bytes as one thread writes. Nothing for a pipe or a small file without --jobs.
std::optional<int> RunOnThreads(const Options& options, const BatchJob& job) {
    const std::string& path = *options.batch;
    const int jobs = std::min(JobsOption(options).value_or(ProcessorCount()), 64);
    // A file in UTF-16 and the like is converted as a stream: its lines are found only then.
    if (jobs < 2 || path == "-" || (options.encoding && IsWideEncoding(*options.encoding))) {
        return std::nullopt;
    }
    const Input in = OpenInput(path);
    struct stat st {};
    if (::fstat(::fileno(in.file.get()), &st) != 0 || !S_ISREG(st.st_mode) ||
        (!options.jobs && st.st_size < (1 << 20))) {
        return std::nullopt;
    }
    const auto [start, firstLine] = FirstRow(in.file.get(), in.name, options.encoding);
    const int fd = ::fileno(in.file.get());
    const std::vector<FilePart> parts =
        SplitFile(fd, in.name, start, firstLine, jobs,
                  [](std::string_view, std::string_view) { return true; });
    if (parts.size() < 2) {
        return std::nullopt;
    }
    // The first part writes straight to the output, as one thread would; the others to
    // scratch files, copied after it.
    struct Part {
        FileHandle output;
        BatchOutcome outcome;
    };
    std::vector<Part> done(parts.size());
    try {
        for (size_t i = 1; i < done.size(); ++i) {
            done[i].output = ScratchFile();
        }
    } catch (const Error&) {
        return std::nullopt;  // no room for scratch files: one thread needs none
    }
    RunInParallel(parts.size(), [&](size_t i) {
        Part& part = done[i];
        const FileHandle file = ReadAt(fd, parts[i].begin);
        BatchInput rows(file.get(), in.name, options.encoding, parts[i].end - parts[i].begin,
                        parts[i].firstLine);
        Output out(i == 0 ? stdout : part.output.get(), i == 0 ? "the output" : ScratchFileName());
        try {
            WriteRows(job, rows, out, i != 0, part.outcome);
        } catch (const Error& e) {
            part.outcome.stop = e.Message();
        }
        out.Finish();
    });
    long skipped = 0;
    // A CSV part that wrote a row begins with the header, which only the first such part keeps;
    // JSON lines have none.
    bool headerWritten = !job.csv;
    for (size_t i = 0; i < done.size(); ++i) {
        Part& part = done[i];
        if (i > 0) {
            CopyFile(part.output.get(), stdout,
                     job.csv && headerWritten && part.outcome.wroteRow ? job.header.size() : 0);
            for (const std::string& line : part.outcome.reports) {
                std::fwrite(line.data(), 1, line.size(), stderr);
            }
        }
        headerWritten = headerWritten || part.outcome.wroteRow;
        if (part.outcome.stop) {
            throw Error(*part.outcome.stop);
        }
        skipped += part.outcome.skipped;
    }
    Output out(stdout);
    if (!headerWritten) {
        out << job.header;
    }
    out.Finish();
    return skipped > 0 ? 1 : 0;
}

}  // namespace

int RunBatch(const Options& options, const RatioList& ratios) {
    JobsOption(options);  // checked before any reading
    const BatchJob job(options, ratios);
    if (const std::optional<int> status = RunOnThreads(options, job)) {
        return *status;
    }
    const Input in = OpenInput(*options.batch);
    BatchInput rows(in.file.get(), in.name, options.encoding);
    Output out(stdout);
    BatchOutcome outcome;
    WriteRows(job, rows, out, false, outcome);
    if (job.csv && !outcome.wroteRow) {
        out << job.header;
    }
    out.Finish();
    return outcome.skipped > 0 ? 1 : 0;
}

}  // namespace kestova::cli
