// SPDX-License-Identifier: GPL-3.0-or-later
// One run of kestova-levels: its options read, the ratio list loaded, and the move, the batch
// or the history it names written.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/text_check.h"
#include "batch.h"
#include "history.h"
#include "input.h"
#include "levels_output.h"
#include "messages.h"
#include "numbers/number_format.h"
#include "numbers/number_reading.h"
#include "option_table.h"
#include "options.h"
#include "output.h"
#include "output_file.h"
#include "ratios/levels.h"
#include "ratios/price_position.h"
#include "run.h"
#include "settings/ratio_store.h"
#include "version.h"
#include "watch.h"

namespace kestova::cli {
namespace {

// Before the options, which the table of options describes.
constexpr const char* kUsageStart =
    "Usage:\n"
    "  kestova-levels --low L --high H [--offset A] [--mode M] [--ratios TEXT]\n"
    "                 [--ini PATH] [--price P] [--scale linear|log] [--from C]\n"
    "                 [--format F] [--decimals N]\n"
    "  kestova-levels --batch FILE|- [--offset A] [--mode M] [--ratios TEXT]\n"
    "                 [--ini PATH] [--format F] [--decimals N] [--skip-bad]\n"
    "                 [--encoding NAME] [--jobs N] [--bom]\n"
    "  kestova-levels --history FILE...|DIR|- [--lookback N | --swing P] [--mode M]\n"
    "                 [--price P] [--offset A] [--ratios TEXT] [--ini PATH]\n"
    "                 [--scale linear|log] [--from C] [--format F] [--decimals N]\n"
    "                 [--skip-bad] [--encoding NAME] [--date-format FORMAT]\n"
    "                 [--columns LIST] [--jobs N] [--bom] [--as-of DATE]\n"
    "                 [--plot OUT.svg [--symbol NAME]]\n"
    "                 [--near P [--sort distance] | --crossed N]\n"
    "  kestova-levels --where [--ini PATH]\n"
    "  kestova-levels --help | --version\n"
    "\n"
    "Prints the golden-section price levels of the move from L to H: one row per\n"
    "ratio, each level plus the offset A, exactly as the Kestova window shows them.\n";

// After the options.
constexpr const char* kUsageEnd =
    "\n"
    "Numbers are read strictly: an optional sign, digits, \".\" and an exponent.\n"
    "Exit status: 0 done, 1 rows were skipped, 2 error; a closed pipe ends it\n"
    "quietly (status 141).\n";

RatioList LoadRatioList(const Options& options) {
    if (options.ratios) {
        return ParseRatioList(RatioTextInEffect(*options.ratios, kDefaultRatioText));
    }
    const std::filesystem::path ini =
        options.ini ? std::filesystem::path(*options.ini) : RatioStorePath();
    if (options.ini) {
        RequireReadableFile(ini.string());
    }
    LoadedRatios loaded;
    try {
        loaded = LoadRatios(ini, kDefaultRatioText);
    } catch (const NulInStoredList&) {
        throw;
    } catch (const Error& e) {
        throw Error(ini.string() + ": " + e.Message());  // which file holds the list
    }
    if (options.ini && !loaded.stored) {
        // A file named on purpose that holds no list (a wrong file, a binary one) is said so.
        SayNote(ini.string() + " holds no list ([molv] num=...); the built-in list is used");
    }
    return std::move(loaded.list);
}

int RunSingle(const Options& options) {
    const double low = NumberOption(*options.low, "--low");
    const double high = NumberOption(*options.high, "--high");
    const double offset = options.offset ? NumberOption(*options.offset, "--offset") : 0;
    const std::optional<double> price = PriceOption(options);
    const RatioList list = LoadRatioList(options);
    // Projected from a third price: both ways, the rise's first (a price is placed among it).
    const SingleResult result =
        options.from
            ? ComputeProjection(list, low, high, offset, NumberOption(*options.from, "--from"),
                                {true, false}, price)
            : ComputeLevels(list, options.modes, low, high, offset, price, std::nullopt,
                            options.scale);
    Output out(stdout, StyleOf(options));
    WriteLevels(out, result, *options.format);
    out.Finish();
    return 0;
}

// The message on standard error, whole and with its control characters escaped: a NUL byte
// does not cut it, an escape sequence does not reach the terminal.
void Fail(const std::string& message, bool usage) {
    // A question ("did you mean ...?") ends as it is.
    std::string text = LineToSay(message.ends_with('?') ? message : WithFinalPeriod(message));
    if (usage) {
        text += "Try 'kestova-levels --help' for more information.\n";
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void Print(std::string_view text) {
    Output out(stdout, PrintStyle{});
    out << text;
    out.Finish();
}

}  // namespace

int Run(int argc, char** argv) {
    // A reader that goes away (`| head`) ends the program quietly, by the signal, as any
    // tool of a pipe ends (the shell says 141); other failed writes (a full disk) are errors.
    // Set here: a parent may have left the signal ignored.
    std::signal(SIGPIPE, SIG_DFL);
    try {
        const Options options = ParseOptions(argc, argv);
        SetQuiet(options.quiet);
        if (options.help) {
            Print(std::string(kUsageStart) + OptionsHelp() + kUsageEnd);
            return 0;
        }
        if (options.where) {
            Print((options.ini ? std::filesystem::path(*options.ini) : kestova::RatioStorePath())
                      .string() +
                  "\n");
            return 0;
        }
        if (options.version) {
            Print(std::string("kestova-levels ") + kestova::kVersion + "\n");
            return 0;
        }
        DecimalsOption(options);  // checked before anything is written
        if (options.tsv && options.format != Format::Csv) {
            throw UsageError("tsv is for rows written as csv; this run writes other output");
        }
        std::optional<OutputFile> file;
        if (options.output) {
            if (options.watch || (options.plot && *options.plot == "-")) {
                throw UsageError(options.watch ? "--watch prints as it goes; it takes no --output"
                                               : "--plot - writes the picture to standard output; "
                                                 "--output takes the levels of another run");
            }
            std::vector<std::string> inputs = options.historyPaths;
            if (options.batch) {
                inputs.push_back(*options.batch);
            }
            if (options.ini) {
                inputs.push_back(*options.ini);
            }
            file.emplace(*options.output, inputs);
        }
        if (options.bom) {
            // Spreadsheets take a CSV file without it for the locale's code page.
            Print(kestova::kUtf8Bom);
        }
        const int status = options.batch     ? RunBatch(options, LoadRatioList(options))
                           : options.watch   ? RunWatch(options, LoadRatioList(options))
                           : options.history ? RunHistory(options, LoadRatioList(options))
                                             : RunSingle(options);
        // A write that failed on the way (a full disk) is an error, whichever part wrote it.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            throw Error(std::string("cannot write the output: ") +
                        std::strerror(errno != 0 ? errno : EIO));
        }
        if (file) {
            file->Commit();  // whole: the run ended, rows skipped or not
        }
        return status;
    } catch (const UsageError& e) {
        Fail(e.Message(), true);
    } catch (const kestova::Error& e) {
        Fail(WithRemedy(e), false);
    } catch (const std::exception& e) {
        Fail(e.what(), false);
    }
    return 2;
}

}  // namespace kestova::cli
