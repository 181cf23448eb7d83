// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch_input.h"
#include "error.h"
#include "input.h"
#include "levels.h"
#include "number_reading.h"
#include "output.h"
#include "text_check.h"

namespace kestova::cli {

int RunBatch(const Options& options, const RatioList& ratios) {
    const Input in = OpenInput(*options.batch);
    BatchInput rows(in.file.get(), in.name, options.encoding);
    const double defaultOffset = options.offset ? StrToFloat(*options.offset) : 0;
    const size_t n = ratios.values.size();
    const std::vector<Mode>& modes = options.modes;
    const bool csv = *options.format == Format::Csv;

    // Everything that is the same on every row is formatted once.
    std::vector<std::string> csvLabels;
    for (const std::string& label : ratios.labels) {
        csvLabels.push_back(CsvField(label));
    }
    const std::string jsonLabels = JsonStringArray(ratios.labels);

    Output out(stdout);
    // The CSV header comes with the first row, or at the end: an input that cannot be read at
    // all leaves no output behind.
    bool headerWritten = !csv;
    auto writeHeader = [&] {
        if (!headerWritten) {
            out << "symbol,ratio";
            for (const Mode mode : modes) {
                out << ',' << ModeName(mode);
            }
            out << '\n';
            headerWritten = true;
        }
    };

    std::vector<std::vector<double>> columns(modes.size(), std::vector<double>(n));
    BatchRow row;
    long skipped = 0;
    for (;;) {
        try {
            if (!rows.Next(row)) {
                break;
            }
            const double offset = row.offset.value_or(defaultOffset);
            try {
                for (size_t c = 0; c < modes.size(); ++c) {
                    BarValuesInto(modes[c], ratios.values, row.low, row.high, offset, columns[c]);
                }
            } catch (const Error& e) {
                throw BadRow{rows.Line(), e.Message()};
            }
            writeHeader();
            if (csv) {
                const std::string symbol = CsvField(row.symbol);
                for (size_t i = 0; i < n; ++i) {
                    out << symbol << ',' << csvLabels[i];
                    for (size_t c = 0; c < modes.size(); ++c) {
                        out << ',';
                        out.Number(columns[c][i]);
                    }
                    out << '\n';
                }
            } else {
                out << "{\"symbol\":" << JsonString(row.symbol) << ',';
                WriteJsonLevels(out, row.low, row.high, offset, jsonLabels, modes, columns);
                out << "}\n";
            }
        } catch (const BadRow& bad) {
            out.Flush();
            if (!options.skipBad) {
                throw Error("line " + std::to_string(bad.line) + ": " +
                            WithFinalPeriod(bad.message) + " Stopped here; the rows before line " +
                            std::to_string(bad.line) + " were written");
            }
            ++skipped;
            ReportSkippedRow(bad.line, bad.message);
        }
    }
    writeHeader();
    out.Finish();
    return skipped > 0 ? 1 : 0;
}

}  // namespace kestova::cli
