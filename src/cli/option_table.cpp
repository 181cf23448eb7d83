// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_table.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace kestova::cli {
namespace {

std::vector<Mode> ParseModes(std::string_view text) {
    if (text == "all") {
        return {kAllModes.begin(), kAllModes.end()};
    }
    for (const Mode mode : kAllModes) {
        if (text == ModeName(mode) ||
            (text.size() == 1 && text[0] - '0' == static_cast<int>(mode))) {
            return {mode};
        }
    }
    throw UsageError("unknown mode '" + std::string(text) +
                     "' (rise, fall, rebound, pullback, 0-3 or all)");
}

Format ParseFormat(std::string_view text) {
    static constexpr std::pair<std::string_view, Format> kFormats[] = {{"table", Format::Table},
                                                                       {"csv", Format::Csv},
                                                                       {"json", Format::Json},
                                                                       {"jsonl", Format::Jsonl}};
    for (const auto& [name, format] : kFormats) {
        if (text == name) {
            return format;
        }
    }
    throw UsageError("unknown format '" + std::string(text) + "' (table, csv, tsv, json or jsonl)");
}

// An option whose value is kept as text, read later by the run that needs it.
template <std::optional<std::string> Options::*member>
void Keep(Options& options, std::string value) {
    options.*member = std::move(value);
}

template <bool Options::*member>
void Set(Options& options, std::string) {
    options.*member = true;
}

void TakeMode(Options& options, std::string value) {
    options.modes = ParseModes(value);
    options.modesGiven = true;
}

void TakeFormat(Options& options, std::string value) {
    // TSV is CSV with tabs: the same rows, written apart by tabs.
    options.tsv = value == "tsv";
    options.format = ParseFormat(options.tsv ? "csv" : value);
}

void TakeScale(Options& options, std::string value) {
    if (value != "linear" && value != "log") {
        throw UsageError("unknown scale '" + value + "' (linear or log)");
    }
    options.scale = value == "log" ? Scale::Log : Scale::Linear;
}

void TakeHistory(Options& options, std::string value) {
    options.history = value;
    options.historyPaths.push_back(std::move(value));
}

// In the order of the help.
const OptionSpec kOptions[] = {
    {"--low", "L", Keep<&Options::low>},
    {"--high", "H", Keep<&Options::high>},
    {"--offset", "A", Keep<&Options::offset>},
    {"--ini", "PATH", Keep<&Options::ini>, {}, {}, kFiles},
    {"--mode", "M", TakeMode, "--mode M",
     "rise, fall, rebound, pullback (or 0-3), or all (the default)",
     "rise fall rebound pullback all", true},
    {"--ratios", "TEXT", Keep<&Options::ratios>, "--ratios TEXT",
     "the ratio list, e.g. \"0.382,0.5,0.618,1/3\"; else the list the\n"
     "window keeps in data.ini (or the one --ini PATH names), else\n"
     "the built-in list"},
    {"--price", "P", Keep<&Options::price>, "--price P",
     "a current price (with one --mode): the distance from P to\n"
     "each level, and the support and resistance around P"},
    {"--scale", "S", TakeScale, "--scale S",
     "linear (default) or log: rebound and pullback levels spaced\n"
     "by ratio of price, low x (high/low)^r, high x (low/high)^r",
     "linear log"},
    {"--from", "C", Keep<&Options::from>, "--from C",
     "targets projected from C after the move: C + (high - low) x r\n"
     "up and C - (high - low) x r down (a history's own direction)"},
    {"--format", "F", TakeFormat, "--format F",
     "table (the default for one move), csv, tsv, json or jsonl:\n"
     "those that fit the output (a batch or a market: no table)",
     "table csv tsv json jsonl"},
    {"--decimals", "N", Keep<&Options::decimals>, "--decimals N",
     "numbers printed with at most N decimals (0 to 17)"},

    {"--batch", "FILE", Keep<&Options::batch>, "--batch FILE",
     "CSV rows symbol,low,high[,offset] from FILE or - (standard\n"
     "input); a first line naming those columns is a header",
     kFiles, true},
    {"--skip-bad", "", Set<&Options::skipBad>, "--skip-bad",
     "report bad rows (and, of a market, files) and go on (exit\n"
     "status 1)"},
    {"--encoding", "NAME", Keep<&Options::encoding>, "--encoding NAME",
     "the input's encoding (GB18030, UTF-16LE: any name iconv\n"
     "knows); without it UTF-8, or for a history the one its text\n"
     "shows, GB18030 or a code page (said on standard error)",
     kEncodings},
    {"--jobs", "N", Keep<&Options::jobs>, "--jobs N",
     "threads (default: one per processor, for inputs of 1 MiB or\n"
     "more); the output is that of --jobs 1"},
    {"--bom", "", Set<&Options::bom>, "--bom", "a UTF-8 byte-order mark first, for spreadsheets"},

    {"--history", "FILE", TakeHistory, "--history FILE",
     "a price history as exports write it: a header naming date\n"
     "and close (and high, low, open, symbol) in any of many\n"
     "languages, or bars by position; title lines, notes and a\n"
     "closing line passed over and said. Several files, a folder\n"
     "of exports (one file a symbol), a .gz file or a .zip archive\n"
     "are read as one market. Prints the latest move with its\n"
     "levels: rebound and pullback after a rise, rebound after a\n"
     "fall, and where the last close (or --price) stands; one\n"
     "result per symbol of a market",
     kFiles, true},
    {"--lookback", "N", Keep<&Options::lookback>, "--lookback N",
     "the move between the lowest low and the highest high of the\n"
     "last N bars (default: 60; all: the whole history); a cut move\n"
     "is followed back to where it began",
     "60 all"},
    {"--swing", "P", Keep<&Options::swing>, "--swing P",
     "the last leg that turned back by at least P % (zigzag); each\n"
     "end says the bar it was confirmed on"},
    {"--date-format", "F", Keep<&Options::dateFormat>, "--date-format F",
     "the dates' strptime-style format, e.g. %d/%m/%Y (the common\n"
     "forms are read without it)"},
    {"--columns", "LIST", Keep<&Options::columns>, "--columns LIST",
     "the columns by position, e.g. date,time,open,high,low,close;\n"
     "- or skip for a column to pass over",
     "date,open,high,low,close,volume date,time,open,high,low,close,volume"},
    {"--as-of", "DATE", Keep<&Options::asOf>, "--as-of DATE",
     "the bars up to DATE alone, as if the file ended there"},
    {"--legs", "N", Keep<&Options::legs>, "--legs N",
     "with --swing: the last N completed legs, oldest first"},
    {"--watch", "", Set<&Options::watch>, "--watch",
     "with --near or --crossed: after the screen, each new event\n"
     "as the files are written again, until interrupted"},
    {"--notify", "", Set<&Options::notify>, "--notify",
     "with --watch: each new event also as a desktop notification"},
    {"--confluence", "W", Keep<&Options::confluence>, "--confluence W",
     "with --legs: the zones where their levels meet, each level\n"
     "within W % above the one below it"},
    {"--stats", "", Set<&Options::stats>, "--stats",
     "with --swing: how every retracement of two successive legs\n"
     "met each ratio (reached, held, broke), the depths'\n"
     "quartiles, and a market's total"},
    {"--tolerance", "T", Keep<&Options::tolerance>, "--tolerance T",
     "of --stats: a level held within T of its ratio (0.02)"},
    {"--after", "N", Keep<&Options::after>, "--after N",
     "of --stats: the close N bars after the turn (10)"},
    {"--period", "P", Keep<&Options::period>, "--period P",
     "the bars combined first into day, week, month, quarter,\n"
     "year or Nmin bars (5min, 60min... of intraday bars); the\n"
     "period still running is the last bar, said in progress",
     "day week month quarter year 5min 15min 30min 60min 120min"},
    {"--plot", "OUT.svg", Keep<&Options::plot>, "--plot OUT.svg",
     "draws the move on its last bars as SVG (- for standard\n"
     "output): of a file of many symbols the first, or --symbol's",
     kFiles},
    {"--symbol", "NAME", Keep<&Options::symbol>, "--symbol NAME", "the symbol --plot draws"},
    {"--near", "P", Keep<&Options::near>, "--near P",
     "a screen: each symbol whose price lies within P % of a level\n"
     "of its move, with the nearest level and the distance"},
    {"--sort", "distance", Keep<&Options::sort>, "--sort distance",
     "the rows of --near, nearest first", "distance"},
    {"--crossed", "N", Keep<&Options::crossed>, "--crossed N",
     "a screen: each symbol whose close crossed a level in its\n"
     "last N bars, with the level, the date and the way"},

    {"--output", "FILE", Keep<&Options::output>, "--output FILE",
     "the output written to FILE whole, renamed over it once done\n"
     "(never over a file the run reads)",
     kFiles},
    {"--quiet", "", Set<&Options::quiet>, "--quiet",
     "no notes on standard error (lines passed over, an encoding\n"
     "guessed); problems are still said"},
    {"--where",
     "",
     Set<&Options::where>,
     "--where",
     "prints where the list is kept: data.ini beside the program\n"
     "when one is there or that folder is writable, else\n"
     "$XDG_CONFIG_HOME/kestova/data.ini (~/.config/kestova/...)",
     {},
     true},
    {"--help", "", Set<&Options::help>, "--help, --version"},
    {"--version", "", Set<&Options::version>},
};

const OptionSpec kShortHelp = {"-h", "", Set<&Options::help>};

}  // namespace

std::span<const OptionSpec> OptionTable() {
    return kOptions;
}

const OptionSpec* FindOption(std::string_view name) {
    if (name == kShortHelp.name) {
        return &kShortHelp;
    }
    const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                     [&](const OptionSpec& o) { return o.name == name; });
    return found == std::end(kOptions) ? nullptr : found;
}

std::string OptionsHelp() {
    constexpr size_t kLabelWidth = 17;
    std::string text;
    for (const OptionSpec& option : kOptions) {
        if (option.label.empty()) {
            continue;
        }
        if (option.startsGroup) {
            text += '\n';
        }
        text.append("  ").append(option.label);
        std::string_view help = option.help;
        bool first = true;
        while (!help.empty()) {
            const size_t end = std::min(help.find('\n'), help.size());
            if (first) {
                text.append(
                    option.label.size() < kLabelWidth ? kLabelWidth - option.label.size() : 1, ' ');
            } else {
                text.append(2 + kLabelWidth, ' ');
            }
            text.append(help.substr(0, end)).append("\n");
            help.remove_prefix(std::min(end + 1, help.size()));
            first = false;
        }
        if (first) {
            text += '\n';
        }
    }
    return text;
}

std::string BashCompletion() {
    std::string names;
    for (const OptionSpec& option : kOptions) {
        names.append(names.empty() ? "" : " ").append(option.name);
    }
    // The options by what their values complete to, in the table's order.
    std::vector<std::string_view> kinds;
    std::map<std::string_view, std::string> byKind;
    std::string bare;  // options whose value has nothing to offer
    for (const OptionSpec& option : kOptions) {
        if (option.placeholder.empty()) {
            continue;
        }
        if (option.complete.empty()) {
            bare.append(bare.empty() ? "" : "|").append(option.name);
            continue;
        }
        std::string& group = byKind[option.complete];
        if (group.empty()) {
            kinds.push_back(option.complete);
        }
        group.append(group.empty() ? "" : "|").append(option.name);
    }
    std::string cases;
    for (const std::string_view kind : kinds) {
        cases.append("        ").append(byKind[kind]).append(")\n");
        if (kind == kFiles) {
            cases.append(
                "            # Paths with blanks, folders to go into: bash-completion's own "
                "helper\n"
                "            # where it is.\n"
                "            if declare -F _filedir >/dev/null && [ -z \"$prefix\" ]; then\n"
                "                _filedir\n"
                "            else\n"
                "                local IFS=$'\\n'\n"
                "                mapfile -t COMPREPLY < <(compgen -P \"$prefix\" -f -- \"$cur\")\n"
                "            fi\n");
        } else if (kind == kEncodings) {
            cases.append(
                "            local encodings=\"UTF-8 GB18030 GBK BIG5 UTF-16 UTF-16LE UTF-16BE\"\n"
                "            mapfile -t COMPREPLY < <(compgen -P \"$prefix\" -W \"$encodings\" -- "
                "\"${cur^^}\")\n");
        } else {
            cases.append("            mapfile -t COMPREPLY < <(compgen -P \"$prefix\" -W \"")
                .append(kind)
                .append("\" -- \"$cur\")\n");
        }
        cases.append("            return 0 ;;\n");
    }
    cases.append("        ")
        .append(bare)
        .append(")\n            COMPREPLY=()\n            return 0 ;;\n");
    return "# SPDX-License-Identifier: GPL-3.0-or-later\n"
           "# bash completion for kestova-levels, made from its table of options\n"
           "_kestova_levels() {\n"
           "    local cur prev\n"
           "    cur=${COMP_WORDS[COMP_CWORD]}\n"
           "    prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    # --opt=value: the value completes as the option's argument would. bash breaks "
           "the\n"
           "    # word at the '=' (it is in COMP_WORDBREAKS): the '=' is a word of its own, and "
           "the\n"
           "    # option the word before it.\n"
           "    local prefix= valued=\n"
           "    if [[ $cur == --*=* ]]; then\n"
           "        prev=${cur%%=*}\n"
           "        prefix=$prev=\n"
           "        cur=${cur#*=}\n"
           "        valued=1\n"
           "    elif [[ $cur == = ]]; then\n"
           "        prefix==\n"
           "        cur=\n"
           "        valued=1\n"
           "    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "        valued=1\n"
           "    fi\n"
           "    if _kestova_values \"$prev\" \"$cur\" || [ -n \"$valued\" ]; then\n"
           "        return 0\n"
           "    fi\n"
           "    # A word that is no option: another file of --history's market.\n"
           "    if [[ $cur != -* ]]; then\n"
           "        _kestova_values --history \"$cur\"\n"
           "        return 0\n"
           "    fi\n"
           "    mapfile -t COMPREPLY < <(compgen -W \"" +
           names +
           "\" -- \"$cur\")\n"
           "}\n"
           "\n"
           "# Completes the value of option $1 from $2 into COMPREPLY (with $prefix before each, "
           "for the\n"
           "# --opt=value form); returns 1 where $1 takes no value to complete.\n"
           "_kestova_values() {\n"
           "    local option=$1 cur=$2\n"
           "    case $option in\n" +
           cases +
           "    esac\n"
           "    return 1\n"
           "}\n"
           "complete -F _kestova_levels kestova-levels\n";
}

namespace {

// The encodings offered, as the bash completion offers them.
constexpr std::string_view kEncodingNames = "UTF-8 GB18030 GBK BIG5 UTF-16 UTF-16LE UTF-16BE";

// The first line of an option's help, its quotes and brackets left out, for a shell's listing.
std::string ShortHelp(const OptionSpec& option) {
    std::string help(option.help.substr(0, option.help.find('\n')));
    std::erase_if(help, [](char c) { return c == '\'' || c == '"' || c == '[' || c == ']'; });
    return help;
}

}  // namespace

std::string ZshCompletion() {
    std::string text =
        "#compdef kestova-levels\n"
        "# SPDX-License-Identifier: GPL-3.0-or-later\n"
        "# zsh completion for kestova-levels, made from its table of options\n"
        "_arguments -s \\\n";
    for (const OptionSpec& option : kOptions) {
        text.append("    '").append(option.name);
        if (!option.placeholder.empty()) {
            text.append("=");
        }
        text.append("[").append(ShortHelp(option)).append("]");
        if (!option.placeholder.empty()) {
            text.append(":").append(option.placeholder).append(":");
            if (option.complete == kFiles) {
                text.append("_files");
            } else if (option.complete == kEncodings) {
                text.append("(").append(kEncodingNames).append(")");
            } else if (!option.complete.empty()) {
                text.append("(").append(option.complete).append(")");
            }
        }
        text.append("' \\\n");
    }
    return text.append("    '*:file:_files'\n");
}

std::string FishCompletion() {
    std::string text =
        "# SPDX-License-Identifier: GPL-3.0-or-later\n"
        "# fish completion for kestova-levels, made from its table of options\n";
    for (const OptionSpec& option : kOptions) {
        if (option.name.size() < 3 || !option.name.starts_with("--")) {
            continue;
        }
        text.append("complete -c kestova-levels -l ").append(option.name.substr(2));
        if (!option.placeholder.empty()) {
            if (option.complete == kFiles) {
                text.append(" -r -F");
            } else if (option.complete == kEncodings) {
                text.append(" -x -a '").append(kEncodingNames).append("'");
            } else if (!option.complete.empty()) {
                text.append(" -x -a '").append(option.complete).append("'");
            } else {
                text.append(" -x");
            }
        }
        if (!option.help.empty()) {
            text.append(" -d '").append(ShortHelp(option)).append("'");
        }
        text.append("\n");
    }
    return text;
}

}  // namespace kestova::cli
