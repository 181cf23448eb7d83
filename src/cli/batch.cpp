#include "batch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "levels.h"
#include "number_reading.h"
#include "output.h"

namespace kestova::cli {
namespace {

// Splits one CSV line into `fields`; a field may be double-quoted.
void SplitCsv(std::string_view line, std::vector<std::string>& fields) {
    fields.clear();
    size_t p = 0;
    for (;;) {
        std::string& field = fields.emplace_back();
        if (p < line.size() && line[p] == '"') {
            ++p;
            while (p < line.size()) {
                if (line[p] == '"') {
                    if (p + 1 < line.size() && line[p + 1] == '"') {
                        field += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field += line[p++];
            }
            const size_t comma = line.find(',', p);
            p = comma == std::string_view::npos ? line.size() : comma;
        } else {
            const size_t comma = line.find(',', p);
            const size_t end = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(p, end - p));
            p = end;
        }
        if (p >= line.size()) {
            return;
        }
        ++p;  // the comma
    }
}

bool IsNumber(std::string_view text) {
    try {
        StrToExtended(text);
        return true;
    } catch (const Error&) {
        return false;
    }
}

// The line buffer getline grows as it needs; freed however the run ends.
struct LineBuffer {
    LineBuffer() = default;
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;
    ~LineBuffer() { std::free(data); }
    char* data = nullptr;
    size_t capacity = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f != stdin) {
            std::fclose(f);
        }
    }
};

}  // namespace

int RunBatch(const Options& options, const RatioList& ratios) {
    std::unique_ptr<std::FILE, FileCloser> in(
        *options.batch == "-" ? stdin : std::fopen(options.batch->c_str(), "rb"));
    if (!in) {
        throw Error("Cannot open " + *options.batch + ": " + std::strerror(errno));
    }
    std::setvbuf(in.get(), nullptr, _IOFBF, 1 << 20);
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
    if (csv) {
        out << "symbol,ratio";
        for (const Mode mode : modes) {
            out << ',' << ModeName(mode);
        }
        out << '\n';
    }

    std::vector<std::vector<double>> columns(modes.size(), std::vector<double>(n));
    std::vector<std::string> fields;
    LineBuffer line;
    ssize_t length = 0;
    long lineNumber = 0;
    bool firstRow = true;
    long skipped = 0;
    while ((length = ::getline(&line.data, &line.capacity, in.get())) >= 0) {
        ++lineNumber;
        std::string_view text(line.data, static_cast<size_t>(length));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.remove_suffix(1);
        }
        if (text.empty()) {
            continue;
        }
        SplitCsv(text, fields);
        const bool header = firstRow && fields.size() >= 2 && !IsNumber(fields[1]);
        firstRow = false;
        if (header) {
            continue;
        }
        try {
            if (fields.size() < 3 || fields.size() > 4) {
                throw Error("expected symbol,low,high[,offset] but found " +
                            std::to_string(fields.size()) + " field" +
                            (fields.size() == 1 ? "" : "s"));
            }
            const double low = StrToFloat(fields[1]);
            const double high = StrToFloat(fields[2]);
            const double offset =
                fields.size() == 4 && !fields[3].empty() ? StrToFloat(fields[3]) : defaultOffset;
            for (size_t c = 0; c < modes.size(); ++c) {
                BarValuesInto(modes[c], ratios.values, low, high, offset, columns[c]);
            }
            if (csv) {
                const std::string symbol = CsvField(fields[0]);
                for (size_t i = 0; i < n; ++i) {
                    out << symbol << ',' << csvLabels[i];
                    for (size_t c = 0; c < modes.size(); ++c) {
                        out << ',';
                        out.Number(columns[c][i]);
                    }
                    out << '\n';
                }
            } else {
                out << "{\"symbol\":" << JsonString(fields[0]) << ',';
                WriteJsonLevels(out, low, high, offset, jsonLabels, modes, columns);
                out << "}\n";
            }
        } catch (const Error& e) {
            const std::string where = "line " + std::to_string(lineNumber) + ": ";
            if (!options.skipBad) {
                out.Flush();
                throw Error(where + WithFinalPeriod(e.what()) +
                            " Stopped here; the rows before line " + std::to_string(lineNumber) +
                            " were written");
            }
            ++skipped;
            out.Flush();
            std::fprintf(stderr, "kestova-levels: %s%s\n", where.c_str(),
                         WithFinalPeriod(e.what()).c_str());
        }
    }
    out.Flush();
    return skipped > 0 ? 1 : 0;
}

}  // namespace kestova::cli
