// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels: the golden-section levels of a price move on the command line, with the
// same ratio list, formulas and messages as the window.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "error.h"
#include "levels.h"
#include "number_format.h"
#include "number_reading.h"
#include "options.h"
#include "output.h"
#include "price_position.h"
#include "ratio_store.h"
#include "text_check.h"

namespace kestova::cli {
namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  kestova-levels --low L --high H [--offset A] [--mode M] [--ratios TEXT] [--ini PATH]\n"
    "                 [--price P] [--format table|csv|json]\n"
    "  kestova-levels --batch FILE|- [--offset A] [--mode M] [--ratios TEXT] [--ini PATH]\n"
    "                 [--format csv|jsonl] [--skip-bad] [--encoding NAME]\n"
    "  kestova-levels --where [--ini PATH]\n"
    "  kestova-levels --help | --version\n"
    "\n"
    "Prints the golden-section price levels of the move from L to H: one row per ratio,\n"
    "each level plus the offset A, exactly as the Kestova window shows them.\n"
    "\n"
    "  --mode M       rise, fall, rebound, pullback (or 0-3), or all (the default)\n"
    "  --ratios TEXT  the ratio list, e.g. \"0.382,0.5,0.618,1/3\"; otherwise the list\n"
    "                 the window keeps in data.ini (or the one --ini PATH names),\n"
    "                 otherwise the built-in list\n"
    "  --price P      a current price (with a single --mode): adds the distance from P to\n"
    "                 each level and marks the support and resistance around P\n"
    "  --format F     table (default), csv or json; with --batch csv (default) or jsonl\n"
    "  --batch FILE   CSV rows symbol,low,high[,offset] from FILE or - (standard input);\n"
    "                 a first line symbol,low,high[,offset] (any case) is a header;\n"
    "                 a line may be 1 MiB long\n"
    "  --skip-bad     with --batch: report bad rows and go on (exit status 1)\n"
    "  --encoding N   with --batch: the input's encoding (GB18030, for example; any name\n"
    "                 iconv knows); UTF-8 without it\n"
    "\n"
    "  --where        prints where the list is kept: data.ini beside the program when one\n"
    "                 is there or that folder is writable, else\n"
    "                 $XDG_CONFIG_HOME/kestova/data.ini (~/.config/kestova/data.ini)\n"
    "\n"
    "Numbers are read strictly: an optional sign, digits, \".\" and an exponent.\n"
    "Exit status: 0 done, 1 rows were skipped, 2 error.\n";

// A file named on the command line must be there and readable: a missing or unreadable one
// is an error, never the built-in list.
void RequireReadableFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    const int error = fd < 0 ? errno : ::fstat(fd, &st) != 0 ? errno : 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (error != 0 || S_ISDIR(st.st_mode)) {
        throw Error("Cannot read " + path.string() + ": " + std::strerror(error ? error : EISDIR));
    }
}

RatioList LoadRatioList(const Options& options) {
    if (options.ratios) {
        return ParseRatioList(RatioTextInEffect(*options.ratios, kDefaultRatioText));
    }
    const std::filesystem::path ini =
        options.ini ? std::filesystem::path(*options.ini) : RatioStorePath();
    if (options.ini) {
        RequireReadableFile(ini);
    }
    return LoadRatios(ini, kDefaultRatioText).list;
}

// Code points, for aligning labels that hold multi-byte characters.
size_t DisplayWidth(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void WriteAligned(Output& out, const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    }
    std::string line;
    for (const auto& row : rows) {
        line.clear();
        for (size_t c = 0; c < row.size(); ++c) {
            line.append(widths[c] - DisplayWidth(row[c]) + (c ? 2 : 0), ' ');
            line += row[c];
        }
        line.erase(line.find_last_not_of(' ') + 1);  // an empty last cell leaves no blanks
        out << line << '\n';
    }
}

// The levels of one move: one column per mode shown, and where the price stands among the
// first column when a price was given.
struct SingleResult {
    double low = 0;
    double high = 0;
    double offset = 0;
    const RatioList& list;
    const std::vector<Mode>& modes;
    std::vector<std::vector<double>> columns;
    std::optional<PricePosition> position;
};

const char* Role(const PricePosition& position, size_t i) {
    if (position.support == i) {
        return "support";
    }
    return position.resistance == i ? "resistance" : "";
}

void WriteTable(Output& out, const SingleResult& r) {
    std::vector<std::vector<std::string>> rows(1, {"ratio"});
    for (const Mode mode : r.modes) {
        rows[0].emplace_back(ModeName(mode));
    }
    if (r.position) {
        rows[0].insert(rows[0].end(), {"distance", "distance%", "role"});
    }
    for (size_t i = 0; i < r.list.labels.size(); ++i) {
        std::vector<std::string> row{r.list.labels[i]};
        for (const auto& column : r.columns) {
            row.push_back(FormatLevel(column[i]));
        }
        if (r.position) {
            row.push_back(FormatLevel(r.position->distance[i]));
            row.push_back(FormatLevel(r.position->percent[i]) + "%");
            row.push_back(Role(*r.position, i));
        }
        rows.push_back(std::move(row));
    }
    WriteAligned(out, rows);
}

void WriteCsv(Output& out, const SingleResult& r) {
    out << "ratio";
    for (const Mode mode : r.modes) {
        out << ',' << ModeName(mode);
    }
    out << (r.position ? ",distance,distance_pct,role\n" : "\n");
    for (size_t i = 0; i < r.list.labels.size(); ++i) {
        out << CsvField(r.list.labels[i]);
        for (const auto& column : r.columns) {
            out << ',';
            out.Number(column[i]);
        }
        if (r.position) {
            out << ',';
            out.Number(r.position->distance[i]);
            out << ',';
            out.Number(r.position->percent[i]);
            out << ',' << Role(*r.position, i);
        }
        out << '\n';
    }
}

void WriteJson(Output& out, const SingleResult& r) {
    out << '{';
    WriteJsonLevels(out, r.low, r.high, r.offset, JsonStringArray(r.list.labels), r.modes,
                    r.columns);
    if (r.position) {
        auto index = [&](const std::optional<size_t>& i) {
            out << (i ? std::to_string(*i) : std::string("null"));
        };
        out << ",\"price\":";
        out.Number(r.position->price);
        out << ",\"distance\":";
        out.Numbers(r.position->distance);
        out << ",\"distance_pct\":";
        out.Numbers(r.position->percent);
        out << ",\"support\":";
        index(r.position->support);
        out << ",\"resistance\":";
        index(r.position->resistance);
    }
    out << "}\n";
}

int RunSingle(const Options& options) {
    const double low = StrToFloat(*options.low);
    const double high = StrToFloat(*options.high);
    const double offset = options.offset ? StrToFloat(*options.offset) : 0;
    std::optional<double> price;
    if (options.price) {
        price = StrToFloat(*options.price);
        if (*price == 0) {
            throw UsageError{"--price must not be 0: distances are given in percent of it"};
        }
    }
    const RatioList list = LoadRatioList(options);
    SingleResult result{low, high, offset, list, options.modes, {}, {}};
    for (const Mode mode : options.modes) {
        result.columns.push_back(BarValues(mode, list.values, low, high, offset));
    }
    if (price) {
        result.position = AroundPrice(*price, result.columns.front());
    }

    // The options allow only these formats without --batch.
    static constexpr std::pair<Format, void (*)(Output&, const SingleResult&)> kWriters[] = {
        {Format::Table, WriteTable}, {Format::Csv, WriteCsv}, {Format::Json, WriteJson}};
    Output out(stdout);
    for (const auto& [format, write] : kWriters) {
        if (format == *options.format) {
            write(out, result);
        }
    }
    out.Finish();
    return 0;
}

// The message on standard error, whole and with its control characters escaped: a NUL byte
// does not cut it, an escape sequence does not reach the terminal.
void Fail(const std::string& message, bool usage) {
    std::string text = "kestova-levels: " + EscapeControls(WithFinalPeriod(message)) + "\n";
    if (usage) {
        text += "Try 'kestova-levels --help' for more information.\n";
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void Print(std::string_view text) {
    Output out(stdout);
    out << text;
    out.Finish();
}

}  // namespace
}  // namespace kestova::cli

int main(int argc, char** argv) {
    using namespace kestova::cli;
    try {
        const Options options = ParseOptions(argc, argv);
        if (options.help) {
            Print(kUsage);
            return 0;
        }
        if (options.where) {
            Print((options.ini ? std::filesystem::path(*options.ini) : kestova::RatioStorePath())
                      .string() +
                  "\n");
            return 0;
        }
        if (options.version) {
            Print("kestova-levels 1.5\n");
            return 0;
        }
        if (options.batch) {
            return RunBatch(options, LoadRatioList(options));
        }
        return RunSingle(options);
    } catch (const UsageError& e) {
        Fail(e.message, true);
    } catch (const kestova::Error& e) {
        Fail(e.Message(), false);
    } catch (const std::exception& e) {
        Fail(e.what(), false);
    }
    return 2;
}
