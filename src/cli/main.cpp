// kestova-levels: the golden-section levels of a price move on the command line, with the
// same ratio list, formulas and messages as the window.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch.h"
#include "error.h"
#include "levels.h"
#include "number_text.h"
#include "options.h"
#include "output.h"
#include "ratio_list.h"

namespace kestova::cli {
namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  kestova-levels --low L --high H [--offset A] [--mode M] [--ratios TEXT] [--ini PATH]\n"
    "                 [--price P] [--format table|csv|json]\n"
    "  kestova-levels --batch FILE|- [--offset A] [--mode M] [--ratios TEXT] [--ini PATH]\n"
    "                 [--format csv|jsonl] [--skip-bad]\n"
    "  kestova-levels --help | --version\n"
    "\n"
    "Prints the golden-section price levels of the move from L to H: one row per ratio,\n"
    "each level plus the offset A, exactly as the Kestova window shows them.\n"
    "\n"
    "  --mode M       rise, fall, rebound, pullback (or 0-3), or all (the default)\n"
    "  --ratios TEXT  the ratio list, e.g. \"0.382,0.5,0.618,1/3\"; otherwise the list\n"
    "                 stored in data.ini (--ini PATH, or beside this program), otherwise\n"
    "                 the built-in list\n"
    "  --price P      a current price (with a single --mode): adds the distance from P to\n"
    "                 each level and marks the support and resistance around P\n"
    "  --format F     table (default), csv or json; with --batch csv (default) or jsonl\n"
    "  --batch FILE   CSV rows symbol,low,high[,offset] from FILE or - (standard input);\n"
    "                 a first line that is not a number in the low column is a header\n"
    "  --skip-bad     with --batch: report bad rows and go on (exit status 1)\n"
    "\n"
    "Numbers are read strictly: an optional sign, digits, \".\" and an exponent.\n"
    "Exit status: 0 done, 1 rows were skipped, 2 error.\n";

std::filesystem::path BesideExecutable() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path("data.ini") : exe.parent_path() / "data.ini";
}

RatioList LoadRatios(const Options& options) {
    std::string text;
    if (options.ratios) {
        text = *options.ratios;
    } else {
        const std::filesystem::path ini =
            options.ini ? std::filesystem::path(*options.ini) : BesideExecutable();
        if (options.ini && ::access(ini.c_str(), R_OK) != 0) {
            throw Error("Cannot read " + ini.string());
        }
        text = ReadStoredRatioText(ini).value_or("");
    }
    return ParseRatioList(RatioTextOrDefault(text));
}

// Code points, for aligning labels that hold multi-byte characters.
size_t DisplayWidth(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void WriteTable(Output& out, const std::vector<std::vector<std::string>>& rows) {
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

struct PriceView {
    double price = 0;
    std::vector<double> distance;
    std::vector<double> percent;
    std::optional<size_t> support;     // nearest level at or below the price
    std::optional<size_t> resistance;  // nearest level above it
};

PriceView AroundPrice(double price, const std::vector<double>& levels) {
    PriceView view;
    view.price = price;
    for (size_t i = 0; i < levels.size(); ++i) {
        const double d = ToDouble(static_cast<long double>(levels[i]) - price);
        view.distance.push_back(d);
        view.percent.push_back(ToDouble(static_cast<long double>(d) / price * 100));
        if (levels[i] <= price && (!view.support || levels[i] > levels[*view.support])) {
            view.support = i;
        }
        if (levels[i] > price && (!view.resistance || levels[i] < levels[*view.resistance])) {
            view.resistance = i;
        }
    }
    return view;
}

const char* Role(const PriceView& view, size_t i) {
    if (view.support == i) {
        return "support";
    }
    return view.resistance == i ? "resistance" : "";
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
    const RatioList list = LoadRatios(options);
    std::vector<std::vector<double>> columns;
    for (const int mode : options.modes) {
        columns.push_back(BarValues(mode, list.values, low, high, offset));
    }
    std::optional<PriceView> view;
    if (price) {
        view = AroundPrice(*price, columns.front());
    }

    Output out(stdout);
    const size_t n = list.labels.size();
    switch (*options.format) {
        case Format::Table: {
            std::vector<std::vector<std::string>> rows(1, {"ratio"});
            for (const int mode : options.modes) {
                rows[0].push_back(kModeNames[mode]);
            }
            if (view) {
                rows[0].insert(rows[0].end(), {"distance", "distance%", "role"});
            }
            for (size_t i = 0; i < n; ++i) {
                std::vector<std::string> row{list.labels[i]};
                for (const auto& column : columns) {
                    row.push_back(FormatLevel(column[i]));
                }
                if (view) {
                    row.push_back(FormatLevel(view->distance[i]));
                    row.push_back(FormatLevel(view->percent[i]) + "%");
                    row.push_back(Role(*view, i));
                }
                rows.push_back(std::move(row));
            }
            WriteTable(out, rows);
            break;
        }
        case Format::Csv:
            out << "ratio";
            for (const int mode : options.modes) {
                out << ',' << kModeNames[mode];
            }
            out << (view ? ",distance,distance_pct,role\n" : "\n");
            for (size_t i = 0; i < n; ++i) {
                out << CsvField(list.labels[i]);
                for (const auto& column : columns) {
                    out << ',';
                    out.Number(column[i]);
                }
                if (view) {
                    out << ',';
                    out.Number(view->distance[i]);
                    out << ',';
                    out.Number(view->percent[i]);
                    out << ',' << Role(*view, i);
                }
                out << '\n';
            }
            break;
        case Format::Json: {
            out << '{';
            WriteJsonLevels(out, low, high, offset, JsonStringArray(list.labels), options.modes,
                            columns);
            if (view) {
                out << ",\"price\":";
                out.Number(view->price);
                out << ",\"distance\":";
                out.Numbers(view->distance);
                out << ",\"distance_pct\":";
                out.Numbers(view->percent);
                auto index = [&](const std::optional<size_t>& i) {
                    out << (i ? std::to_string(*i) : std::string("null"));
                };
                out << ",\"support\":";
                index(view->support);
                out << ",\"resistance\":";
                index(view->resistance);
            }
            out << "}\n";
            break;
        }
        case Format::Jsonl:
            break;
    }
    return 0;
}

void Fail(const std::string& message, bool usage) {
    std::fprintf(stderr, "kestova-levels: %s\n", WithFinalPeriod(message).c_str());
    if (usage) {
        std::fprintf(stderr, "Try 'kestova-levels --help' for more information.\n");
    }
}

}  // namespace
}  // namespace kestova::cli

int main(int argc, char** argv) {
    using namespace kestova::cli;
    try {
        const Options options = ParseOptions(argc, argv);
        if (options.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options.version) {
            std::puts("kestova-levels 1.5");
            return 0;
        }
        if (options.batch) {
            return RunBatch(options, LoadRatios(options));
        }
        return RunSingle(options);
    } catch (const UsageError& e) {
        Fail(e.message, true);
    } catch (const std::exception& e) {
        Fail(e.what(), false);
    }
    return 2;
}
