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
#include "options.h"
#include "output.h"
#include "ratios/levels.h"
#include "ratios/price_position.h"
#include "run.h"
#include "settings/ratio_store.h"
#include "version.h"

namespace kestova::cli {
namespace {

constexpr const char* kUsage =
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
    "ratio, each level plus the offset A, exactly as the Kestova window shows them.\n"
    "\n"
    "  --mode M         rise, fall, rebound, pullback (or 0-3), or all (the default)\n"
    "  --ratios TEXT    the ratio list, e.g. \"0.382,0.5,0.618,1/3\"; else the list the\n"
    "                   window keeps in data.ini (or the one --ini PATH names), else\n"
    "                   the built-in list\n"
    "  --price P        a current price (with one --mode): the distance from P to\n"
    "                   each level, and the support and resistance around P\n"
    "  --scale S        linear (default) or log: rebound and pullback levels spaced\n"
    "                   by ratio of price, low x (high/low)^r, high x (low/high)^r\n"
    "  --from C         targets projected from C after the move: C + (high - low) x r\n"
    "                   up and C - (high - low) x r down (a history's own direction)\n"
    "  --format F       table (the default for one move), csv, tsv, json or jsonl:\n"
    "                   those that fit the output (a batch or a market: no table)\n"
    "  --decimals N     numbers printed with at most N decimals (0 to 17)\n"
    "\n"
    "  --batch FILE     CSV rows symbol,low,high[,offset] from FILE or - (standard\n"
    "                   input); a first line naming those columns is a header\n"
    "  --skip-bad       report bad rows (and, of a market, files) and go on (exit\n"
    "                   status 1)\n"
    "  --encoding NAME  the input's encoding (GB18030, UTF-16LE: any name iconv\n"
    "                   knows); without it UTF-8, or for a history GB18030 where the\n"
    "                   text shows it (said on standard error)\n"
    "  --jobs N         threads (default: one per processor, for inputs of 1 MiB or\n"
    "                   more); the output is that of --jobs 1\n"
    "  --bom            a UTF-8 byte-order mark first, for spreadsheets\n"
    "\n"
    "  --history FILE   a price history as exports write it: a header naming date\n"
    "                   and close (and high, low, open, symbol) in any of many\n"
    "                   languages, or bars by position; title lines, notes and a\n"
    "                   closing line passed over and said. Several files, a folder\n"
    "                   of exports (one file a symbol), a .gz file or a .zip archive\n"
    "                   are read as one market. Prints the latest move with its\n"
    "                   levels: rebound and pullback after a rise, rebound after a\n"
    "                   fall, and where the last close (or --price) stands; one\n"
    "                   result per symbol of a market\n"
    "  --lookback N     the move between the lowest low and the highest high of the\n"
    "                   last N bars (default: 60; all: the whole history); a cut move\n"
    "                   is followed back to where it began\n"
    "  --swing P        the last leg that turned back by at least P % (zigzag); each\n"
    "                   end says the bar it was confirmed on\n"
    "  --date-format F  the dates' strptime-style format, e.g. %d/%m/%Y (the common\n"
    "                   forms are read without it)\n"
    "  --columns LIST   the columns by position, e.g. date,time,open,high,low,close;\n"
    "                   - or skip for a column to pass over\n"
    "  --as-of DATE     the bars up to DATE alone, as if the file ended there\n"
    "  --plot OUT.svg   draws the move on its last bars as SVG (- for standard\n"
    "                   output): of a file of many symbols the first, or --symbol's\n"
    "  --symbol NAME    the symbol --plot draws\n"
    "  --near P         a screen: each symbol whose price lies within P % of a level\n"
    "                   of its move, with the nearest level and the distance\n"
    "  --sort distance  the rows of --near, nearest first\n"
    "  --crossed N      a screen: each symbol whose close crossed a level in its\n"
    "                   last N bars, with the level, the date and the way\n"
    "\n"
    "  --where          prints where the list is kept: data.ini beside the program\n"
    "                   when one is there or that folder is writable, else\n"
    "                   $XDG_CONFIG_HOME/kestova/data.ini (~/.config/kestova/...)\n"
    "  --help, --version\n"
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
        Say(ini.string() + " holds no list ([molv] num=...); the built-in list is used");
    }
    return std::move(loaded.list);
}

int RunSingle(const Options& options) {
    const double low = ReadNumber(*options.low);
    const double high = ReadNumber(*options.high);
    const double offset = options.offset ? ReadNumber(*options.offset) : 0;
    const std::optional<double> price = PriceOption(options);
    const RatioList list = LoadRatioList(options);
    // Projected from a third price: both ways, the rise's first (a price is placed among it).
    const SingleResult result =
        options.from ? ComputeProjection(list, low, high, offset, ReadNumber(*options.from),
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
    std::string text = LineToSay(WithFinalPeriod(message));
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
            Print(std::string("kestova-levels ") + kestova::kVersion + "\n");
            return 0;
        }
        DecimalsOption(options);  // checked before anything is written
        if (options.tsv && options.format != Format::Csv) {
            throw UsageError("tsv is for rows written as csv; this run writes other output");
        }
        if (options.bom) {
            // Spreadsheets take a CSV file without it for the locale's code page.
            Print(kestova::kUtf8Bom);
        }
        const int status = options.batch     ? RunBatch(options, LoadRatioList(options))
                           : options.history ? RunHistory(options, LoadRatioList(options))
                                             : RunSingle(options);
        // A write that failed on the way (a full disk) is an error, whichever part wrote it.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            throw Error(std::string("cannot write the output: ") +
                        std::strerror(errno != 0 ? errno : EIO));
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
