// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels: the golden-section levels of a price move on the command line, with the
// same ratio list, formulas and messages as the window.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "error.h"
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
#include "ratios/ratio_store.h"
#include "text/text_check.h"
#include "version.h"

namespace kestova::cli {
namespace {

constexpr const char* kUsage =
    "Usage:\n"
    "  kestova-levels --low L --high H [--offset A] [--mode M] [--ratios TEXT] [--ini PATH]\n"
    "                 [--price P] [--scale linear|log] [--from C] [--format table|csv|json]\n"
    "  kestova-levels --batch FILE|- [--offset A] [--mode M] [--ratios TEXT] [--ini PATH]\n"
    "                 [--format csv|jsonl] [--skip-bad] [--encoding NAME] [--jobs N] [--bom]\n"
    "  kestova-levels --history FILE|- [--lookback N | --swing P] [--mode M] [--price P]\n"
    "                 [--offset A] [--ratios TEXT] [--ini PATH] [--format F] [--skip-bad]\n"
    "                 [--encoding NAME] [--date-format FORMAT] [--columns LIST]\n"
    "                 [--jobs N] [--plot OUT.svg [--symbol NAME]] [--as-of DATE]\n"
    "  kestova-levels --history MARKET (--near P [--sort distance] | --crossed N)\n"
    "                 [--lookback N | --swing P] [--mode M] [--price P] [--format csv|jsonl]\n"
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
    "  --scale S      linear (default) or log: rebound and pullback levels spaced by\n"
    "                 ratio of price, low x (high/low)^r and high x (low/high)^r, for long\n"
    "                 moves (a low above 0); rise and fall stay as they are\n"
    "  --batch FILE   CSV rows symbol,low,high[,offset] from FILE or - (standard input);\n"
    "                 a first line symbol,low,high[,offset] (any case) is a header;\n"
    "                 a line may be 1 MiB long\n"
    "  --skip-bad     with --batch or --history: report bad rows and go on (exit status 1)\n"
    "  --encoding N   with --batch or --history: the input's encoding (GB18030, UTF-16LE,\n"
    "                 any name iconv knows); without it UTF-8, and for a history file\n"
    "                 that is not UTF-8, GB18030 (said on standard error)\n"
    "\n"
    "  --history FILE daily (or any) bars as exports write them: a header naming date,\n"
    "                 high, low and close (日期, 最高, 最低, 收盘, <CLOSE> too), or date and\n"
    "                 close alone, and optionally symbol; title lines before it and a\n"
    "                 source line after the rows are passed over; without a header the\n"
    "                 columns are date[, time], open, high, low, close; separated by tabs,\n"
    "                 semicolons (decimal commas), commas or blanks. Finds the latest move\n"
    "                 and prints it with its levels: by default rebound and pullback after\n"
    "                 a rise, rebound after a fall, and where the last close (or --price)\n"
    "                 stands; with a symbol column, one result per symbol in csv (the\n"
    "                 default) or jsonl (json for a file of one symbol). Each symbol's rows\n"
    "                 together, oldest or newest first; rows of zeros are days without\n"
    "                 trading\n"
    "  --columns LIST with --history: the columns by position, for a file whose header is\n"
    "                 not understood, e.g. date,time,open,high,low,close,volume\n"
    "  --date-format F with --history: the dates' strptime-style format, e.g. %d/%m/%Y\n"
    "                 (the common formats are read without it)\n"
    "  --plot OUT.svg with --history: draws the move on its last bars (candles, or a\n"
    "                 line for closes alone), the levels of the mode that fits the move\n"
    "                 (or the one --mode gives), the last close and the levels around it;\n"
    "                 of a file of many symbols the first, or the one --symbol names;\n"
    "                 --plot - writes it to standard output instead of the levels\n"
    "  --jobs N       with --batch or --history of a file (not a pipe): read it on N\n"
    "                 threads (default: one per processor for files of 1 MiB or more);\n"
    "                 the output is the same as with --jobs 1\n"
    "  --lookback N   with --history: the move between the lowest low and the highest\n"
    "                 high of the last N bars (default: 60; all: the whole history); an\n"
    "                 end on the first of those bars is followed back to where it turned\n"
    "  --swing P      with --history: the last leg that turned back by at least P %\n"
    "                 (zigzag); the leg in progress is shown too. Each end says the bar\n"
    "                 it was confirmed on (the first that turned back by P % from it); the\n"
    "                 leg in progress ends unconfirmed\n"
    "  --as-of DATE   with --history: the bars up to DATE alone (a date without a time\n"
    "                 takes in its day), as if the file ended there: no look-ahead\n"
    "  --from C       with --low/--high or --history: targets projected from C after\n"
    "                 the move, C + (high - low) x r (up) and C - (high - low) x r (down);\n"
    "                 a history's move projects in its own direction\n"
    "  --near P       with --history: a screen, one row per symbol whose price (the last\n"
    "                 close, or --price) lies within P % of a level of its move (the mode\n"
    "                 that fits it, or --mode): the nearest level, the distance and the\n"
    "                 side the price stands on; --sort distance puts the nearest first\n"
    "  --crossed N    with --history: a screen, one row per symbol whose close crossed a\n"
    "                 level in its last N bars: the level last crossed, the date, the\n"
    "                 close and up or down\n"
    "  --bom          writes a UTF-8 byte-order mark first, so that spreadsheets (Excel,\n"
    "                 WPS) open Chinese symbols in CSV output right\n"
    "  --where        prints where the list is kept: data.ini beside the program when one\n"
    "                 is there or that folder is writable, else\n"
    "                 $XDG_CONFIG_HOME/kestova/data.ini (~/.config/kestova/data.ini)\n"
    "\n"
    "Numbers are read strictly: an optional sign, digits, \".\" and an exponent.\n"
    "Exit status: 0 done, 1 rows were skipped, 2 error.\n";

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
    Output out(stdout);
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
    Output out(stdout);
    out << text;
    out.Finish();
}

}  // namespace
}  // namespace kestova::cli

int main(int argc, char** argv) {
    using namespace kestova::cli;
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
        // The rows' style, set once before anything is written: tabs, and rounded numbers.
        RunPrintStyle() = {options.tsv, DecimalsOption(options)};
        if (options.tsv && options.format != Format::Csv) {
            throw UsageError("tsv is for rows written as csv; this run writes other output");
        }
        if (options.bom) {
            // Spreadsheets take a CSV file without it for the locale's code page.
            Print(kestova::kUtf8Bom);
        }
        if (options.batch) {
            return RunBatch(options, LoadRatioList(options));
        }
        if (options.history) {
            return RunHistory(options, LoadRatioList(options));
        }
        return RunSingle(options);
    } catch (const UsageError& e) {
        Fail(e.Message(), true);
    } catch (const kestova::Error& e) {
        Fail(WithRemedy(e), false);
    } catch (const std::exception& e) {
        Fail(e.what(), false);
    }
    return 2;
}
