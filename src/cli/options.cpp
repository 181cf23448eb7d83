// SPDX-License-Identifier: GPL-3.0-or-later
#include "options.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text_check.h"
#include "history/column_names.h"
#include "numbers/number_reading.h"
#include "option_table.h"
#include "ratios/price_position.h"
#include "reading/delimited_text.h"

namespace kestova::cli {

double NumberOption(const std::string& text, const char* option) {
    const auto underflow = [&] {
        return UsageError(std::string(option) + ": '" + text +
                          "' is too near 0 for a number here (an underflow)");
    };
    try {
        const double value = ReadNumber(text);
        // A subnormal double has lost digits on the way in: an underflow, said as such.
        if (value != 0 && std::fabs(value) < DBL_MIN) {
            throw underflow();
        }
        return value;
    } catch (const UsageError&) {
        throw;
    } catch (const Error& e) {
        // Out of range below: too near 0 for a double, not an overflow.
        const long double value = std::strtold(text.c_str(), nullptr);
        if (e.Message() == kOverflowMessage && std::fabs(value) < 1) {
            throw underflow();
        }
        throw UsageError(std::string(option) + ": " + e.Message());
    }
}

namespace {

// The option of the table nearest to a misspelt name, where one is near enough to mean.
std::optional<std::string_view> NearestOption(std::string_view name) {
    const auto distance = [](std::string_view a, std::string_view b) {
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j) {
            row[j] = j;
        }
        for (size_t i = 1; i <= a.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                const size_t above = row[j];
                row[j] = std::min(
                    {row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    std::optional<std::string_view> nearest;
    size_t best = 3;  // two edits at most
    for (const OptionSpec& option : OptionTable()) {
        if (const size_t d = distance(name, option.name); d < best) {
            best = d;
            nearest = option.name;
        }
    }
    return nearest;
}

// A percentage or a count of bars that must be above 0, or the option's usage error.
double PercentAbove0(const std::string& text, const char* option) {
    const double percent = NumberOption(text, option);
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with zero and negative numbers.
    if (!(percent > 0)) {
        throw UsageError(std::string(option) + " takes a percentage above 0");
    }
    return percent;
}

// The text in orElse ends the message for an option that takes a word besides numbers: --lookback
// passes ", or all", --crossed leaves it empty.
long BarsAbove0(const std::string& text, const char* option, const char* orElse = "") {
    long bars = 0;
    try {
        bars = ReadWholeNumber(text);
    } catch (const Error& e) {
        throw UsageError(std::string(option) + ": " + e.Message());
    }
    if (bars < 1) {
        throw UsageError(std::string(option) + " takes a number of bars above 0" + orElse);
    }
    return bars;
}

// --as-of DATE: the last moment a bar may have. A date without a time takes in its whole day.
std::optional<Moment> AsOfFrom(const Options& options) {
    if (!options.asOf) {
        return std::nullopt;
    }
    const std::string& text = *options.asOf;
    Moment moment = 0;
    if (DateReader().Read(text, {}, moment) != DateStatus::Read) {
        throw UsageError("--as-of takes a date such as 2024-09-30, not '" + text + "'");
    }
    // Digits alone can be a compact date or a longer number that holds a time as well, and the
    // length tells them apart below.
    const bool digits =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A colon means a time was given. So do nine or more digits and nothing else: 20240930 has
    // eight and counts as a whole day, while 1727654400 has ten and is taken as an exact moment.
    const bool exact = text.find(':') != std::string::npos || (digits && text.size() >= 9);
    // Moments are in milliseconds, so a plain date is moved on by 86,400,000 - 1 to the last
    // millisecond of its day. Without this, bars later on that day would fall outside the limit.
    return exact ? moment : moment + 24 * 3600 * 1000 - 1;
}

// --columns: the names of the columns by position.
std::optional<std::vector<std::string>> ColumnsFrom(const Options& options) {
    if (!options.columns) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    FieldSplitter splitter;
    for (const std::string_view name : splitter.Split(*options.columns)) {
        // Each name is trimmed and copied into a string of its own, so "date, close" gives "date"
        // and "close".
        names.emplace_back(Trimmed(name));
    }
    for (const std::string& name : names) {
        // "-" and "skip" are let through by their text, since they name no column. A row number is
        // refused although ColumnNamed knows it, because it is not among the columns this option
        // can assign.
        const Column column = ColumnNamed(name);
        if (name != "-" && name != "skip" &&
            (column == Column::Unknown || column == Column::RowNumber)) {
            throw UsageError("--columns: '" + name +
                             "' names no column; give date, time, open, high, low, close, "
                             "symbol, name, or - for a column to pass over");
        }
    }
    const auto named = [&](Column column) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return ColumnNamed(n) == column; });
    };
    // A last price serves in place of a close, but the date has no substitute. Thus "date,open" is
    // refused and "date,close" is enough.
    if (!named(Column::Date) || !(named(Column::Close) || named(Column::LastPrice))) {
        throw UsageError(
            "--columns names the columns by position and needs date and close, for "
            "example date,open,high,low,close,volume");
    }
    return names;
}

}  // namespace

HistorySettings HistorySettingsFrom(const Options& options) {
    HistorySettings settings;
    if (options.swing) {
        settings.rule.zigzagPercent = PercentAbove0(*options.swing, "--swing");
        if (options.legs) {
            settings.rule.legs = BarsAbove0(*options.legs, "--legs");
        }
        if (options.confluence) {
            settings.confluence = PercentAbove0(*options.confluence, "--confluence");
        }
        if (options.stats) {
            RetracementRule rule;  // the ratios are the list's
            if (options.tolerance) {
                rule.tolerance = NumberOption(*options.tolerance, "--tolerance");
                if (!(rule.tolerance >= 0) || rule.tolerance > 1) {
                    throw UsageError(
                        "--tolerance takes a part of the move from 0 to 1, such as "
                        "0.02");
                }
            }
            if (options.after) {
                rule.after = BarsAbove0(*options.after, "--after");
            }
            settings.rule.stats = rule;
        }
    } else if (options.lookback && *options.lookback == "all") {
        settings.rule.lookback = 0;
    } else if (options.lookback) {
        settings.rule.lookback = BarsAbove0(*options.lookback, "--lookback", ", or all");
    } else {
        settings.rule.lookback = kDefaultLookback;
    }
    if (options.near) {
        settings.screen.nearPercent = PercentAbove0(*options.near, "--near");
    }
    if (options.crossed) {
        settings.screen.crossedBars = BarsAbove0(*options.crossed, "--crossed");
    }
    settings.screen.sortByDistance = options.sort.has_value();
    settings.asOf = AsOfFrom(options);
    if (options.period) {
        settings.period = ParsePeriod(*options.period);
        if (!settings.period) {
            throw UsageError(
                "--period takes day, week, month, quarter, year or Nmin (5min, "
                "60min...), not '" +
                *options.period + "'");
        }
        settings.now = settings.asOf.value_or(WallClockNow());
    }
    settings.price = PriceOption(options);
    if (options.offset) {
        settings.offset = NumberOption(*options.offset, "--offset");
    }
    if (options.from) {
        const double from = NumberOption(*options.from, "--from");
        // A start so large that its distances in percent leave the double range is no price.
        if (!(from > 0) || !std::isfinite(from * 1e4)) {
            throw UsageError("--from takes a price above 0, the start of the projection");
        }
        settings.from = from;
    }
    settings.columns = ColumnsFrom(options);
    if (options.dateFormat) {
        try {
            DateReader check(options.dateFormat);
        } catch (const Error& e) {
            throw UsageError(e.Message());  // "the date format '%q' holds..."
        }
    }
    return settings;
}

namespace {

// The arguments as they are given: each option's value, with no check of how they go together.
Options ReadArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::optional<std::string> inlineValue;
        if (arg == "--") {
            // The options end here; the program takes no other arguments (files come with
            // --history and --batch).
            if (i + 1 < argc) {
                throw UsageError("unexpected argument '" + std::string(argv[i + 1]) +
                                 "' (files are read with --history FILE or --batch FILE)");
            }
            break;
        }
        if (arg.starts_with("--")) {
            if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
                inlineValue = std::string(arg.substr(eq + 1));
                arg = arg.substr(0, eq);
            }
        }
        // The next argument is the value even when it starts with "-": prices may be negative.
        auto value = [&]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= argc) {
                throw UsageError("option " + std::string(arg) + " needs a value");
            }
            return argv[++i];
        };
        auto flag = [&] {
            if (inlineValue) {
                throw UsageError("option " + std::string(arg) + " takes no value");
            }
        };
        const OptionSpec* option = FindOption(arg);
        if (!option) {
            if (!arg.starts_with("--")) {
                throw UsageError("unknown argument '" + std::string(arg) + "'");
            }
            const std::optional<std::string_view> meant = NearestOption(arg);
            throw UsageError("unknown option '" + std::string(arg) + "'" +
                             (meant ? "; did you mean '" + std::string(*meant) + "'?" : ""));
        }
        if (option->placeholder.empty()) {
            flag();
            option->take(options, {});
            continue;
        }
        if (arg == "--history" && !inlineValue && i + 1 < argc &&
            std::string_view(argv[i + 1]) == "--") {
            // --history -- FILE...: every argument after is a file, whatever it starts with.
            for (i += 2; i < argc; ++i) {
                if (!options.history) {
                    option->take(options, argv[i]);
                } else {
                    options.historyPaths.emplace_back(argv[i]);
                }
            }
            if (!options.history) {
                throw UsageError("option --history needs a value");
            }
            break;
        }
        option->take(options, value());
        if (arg == "--history") {
            // The files of a market, as a shell's glob gives them: every argument up to the
            // next option.
            while (!inlineValue && i + 1 < argc &&
                   !std::string_view(argv[i + 1]).starts_with("--")) {
                options.historyPaths.emplace_back(argv[++i]);
            }
        }
    }
    return options;
}

// The checks of options every run shares.
void CheckCommonOptions(const Options& options) {
    if (options.encoding && options.encoding->empty()) {
        throw UsageError("--encoding takes the name of an encoding, GB18030 for example");
    }
    if (options.dateFormat && options.dateFormat->empty()) {
        throw UsageError("--date-format takes a format, %d/%m/%Y for example");
    }
    if (options.from && (options.batch || options.modesGiven || options.scale == Scale::Log ||
                         options.near || options.crossed || options.plot)) {
        throw UsageError(
            "--from projects the move from a third price; it takes no --batch, --mode, "
            "--scale log, screen or --plot");
    }
}

// A history's options: the format's default is left to the file's columns.
void CheckHistoryOptions(Options& options) {
    if (options.low || options.high || options.batch) {
        throw UsageError(
            "--history finds the low and the high; it takes no --low, --high "
            "or --batch");
    }
    if (options.historyPaths.size() > 1 &&
        std::find(options.historyPaths.begin(), options.historyPaths.end(), "-") !=
            options.historyPaths.end()) {
        throw UsageError("standard input (-) is read alone, not among the files of a market");
    }
    if (options.lookback && options.swing) {
        throw UsageError("--lookback and --swing are two rules; give one");
    }
    if ((options.legs || options.stats) && !options.swing) {
        throw UsageError(std::string(options.legs ? "--legs" : "--stats") +
                         " takes the zigzag's legs: give --swing P too");
    }
    if (options.notify && !options.watch) {
        throw UsageError("--notify goes with --watch: it shows the events as they come");
    }
    if (options.watch && !options.near && !options.crossed) {
        throw UsageError("--watch keeps a screen: give --near P or --crossed N too");
    }
    if (options.watch &&
        (options.plot || std::find(options.historyPaths.begin(), options.historyPaths.end(), "-") !=
                             options.historyPaths.end())) {
        throw UsageError(options.plot
                             ? "--watch prints events; it draws no --plot"
                             : "--watch follows files; standard input cannot be read again");
    }
    if (options.confluence && options.crossed) {
        throw UsageError("--confluence screens with --near, the distance to the nearest zone");
    }
    if (options.confluence && !options.legs) {
        throw UsageError("--confluence finds where the levels of --legs meet: give --legs N too");
    }
    if ((options.tolerance || options.after) && !options.stats) {
        throw UsageError(std::string(options.tolerance ? "--tolerance" : "--after") +
                         " goes with --stats");
    }
    if (options.stats && (options.near || options.crossed || options.plot || options.legs)) {
        throw UsageError("--stats prints the retracements alone; it takes no " +
                         std::string(options.near      ? "--near"
                                     : options.crossed ? "--crossed"
                                     : options.plot    ? "--plot"
                                                       : "--legs"));
    }
    if (options.symbol && !options.plot) {
        throw UsageError("--symbol chooses what --plot draws; give --plot too");
    }
    if (options.near && options.crossed) {
        throw UsageError("--near and --crossed are two screens; give one");
    }
    if ((options.near || options.crossed) && options.plot) {
        throw UsageError("a screen (--near, --crossed) draws no picture; --plot goes alone");
    }
    if ((options.near || options.crossed) && options.format && *options.format != Format::Csv &&
        *options.format != Format::Jsonl) {
        throw UsageError("a screen (--near, --crossed) writes a row per symbol: csv, tsv or jsonl");
    }
    if (options.sort && (*options.sort != "distance" || !options.near)) {
        throw UsageError(*options.sort == "distance"
                             ? std::string("--sort distance orders the rows of --near")
                             : "unknown order '" + *options.sort + "' (distance)");
    }
    if (options.near || options.crossed) {
        options.format = options.format.value_or(Format::Csv);
        if (options.modesGiven && options.modes.size() != 1) {
            throw UsageError("a screen takes one --mode (or the one that fits each move)");
        }
    }
}

// Options that go with a history alone, given without one.
void RefuseHistoryOptions(const Options& options) {
    if (options.near || options.crossed || options.sort) {
        throw UsageError(std::string(options.near      ? "--near"
                                     : options.crossed ? "--crossed"
                                                       : "--sort") +
                         " screens a --history");
    }
    if (options.asOf || options.period || options.legs || options.stats || options.watch ||
        options.notify) {
        throw UsageError(std::string(options.asOf     ? "--as-of"
                                     : options.period ? "--period"
                                     : options.legs   ? "--legs"
                                     : options.stats  ? "--stats"
                                     : options.watch  ? "--watch"
                                                      : "--notify") +
                         " goes with --history");
    }
    if (options.lookback || options.swing || options.dateFormat || options.plot || options.symbol ||
        options.columns) {
        throw UsageError(std::string(options.lookback     ? "--lookback"
                                     : options.swing      ? "--swing"
                                     : options.dateFormat ? "--date-format"
                                     : options.plot       ? "--plot"
                                     : options.symbol     ? "--symbol"
                                                          : "--columns") +
                         " goes with --history");
    }
}

// A batch's options, or one move's.
void CheckBatchOrMoveOptions(Options& options) {
    if (options.batch) {
        if (options.low || options.high || options.price) {
            throw UsageError(
                "--batch takes low and high from its rows, not from --low, --high or --price");
        }
        const Format f = options.format.value_or(Format::Csv);
        if (f == Format::Table) {
            throw UsageError("--batch writes its rows as they come: csv, tsv, json or jsonl");
        }
        options.format = f;
    } else {
        if (!options.low || !options.high) {
            throw UsageError("--low and --high are required (or --batch)");
        }
        if (options.skipBad || options.encoding || options.jobs) {  // (--history returned above)
            throw UsageError(std::string(options.skipBad    ? "--skip-bad"
                                         : options.encoding ? "--encoding"
                                                            : "--jobs") +
                             " goes with --batch or --history");
        }
        // One move's levels: jsonl is its one object on one line, as json is.
        const Format f = options.format.value_or(Format::Table);
        options.format = f == Format::Jsonl ? Format::Json : f;
        if (options.price && options.modes.size() != 1 && !options.from) {
            throw UsageError("--price needs a single --mode");
        }
    }
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
    Options options = ReadArguments(argc, argv);
    if (options.modes.empty()) {
        options.modes.assign(kAllModes.begin(), kAllModes.end());
    }
    if (options.help || options.version || options.where) {
        return options;
    }
    CheckCommonOptions(options);
    if (options.history) {
        CheckHistoryOptions(options);
        return options;  // the format's default depends on the file's columns
    }
    RefuseHistoryOptions(options);
    CheckBatchOrMoveOptions(options);
    return options;
}

// An empty result means that --jobs was not given, which leaves the number to the caller; it does
// not mean one thread.
std::optional<int> JobsOption(const Options& options) {
    if (!options.jobs) {
        return std::nullopt;
    }
    int jobs = 0;
    try {
        jobs = ReadWholeNumber(*options.jobs);
    } catch (const Error& e) {
        throw UsageError("--jobs: " + e.Message());
    }
    if (jobs < 1) {
        throw UsageError("--jobs takes a number of threads above 0");
    }
    return jobs;
}

std::optional<int> DecimalsOption(const Options& options) {
    if (!options.decimals) {
        return std::nullopt;
    }
    int decimals = -1;
    try {
        decimals = ReadWholeNumber(*options.decimals);
    } catch (const Error& e) {
        throw UsageError("--decimals: " + e.Message());
    }
    if (decimals < 0 || decimals > 17) {
        throw UsageError("--decimals takes a number of decimals from 0 to 17");
    }
    return decimals;
}

std::optional<double> PriceOption(const Options& options) {
    if (!options.price) {
        return std::nullopt;
    }
    const double price = NumberOption(*options.price, "--price");
    // Whether a price can be placed among levels is decided here, before any levels are worked
    // out, and HistorySettingsFrom goes through the same test.
    if (!CanPlacePrice(price)) {
        throw UsageError(std::string("--price: ") + kZeroPriceMessage);
    }
    return price;
}

}  // namespace kestova::cli
