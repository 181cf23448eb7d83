// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "options.h"

// The options of kestova-levels in one table: what each is called and takes, how it is stored,
// how --help describes it and what the shell completes for its value. The parser, --help and
// the shell's completion are made from it, and the manual page is held to it by a test.
namespace kestova::cli {

struct OptionSpec {
    std::string_view name;         // "--low"
    std::string_view placeholder;  // its value in the help ("L"); empty for a flag
    // Stores the value (empty for a flag) in the options; throws UsageError for a value the
    // option never takes (an unknown mode).
    void (*take)(Options& options, std::string value);
    // The help's left column ("--mode M"); empty where the help names it only in the synopsis.
    std::string_view label = {};
    std::string_view help = {};  // its lines, apart by '\n'
    // What the shell offers for its value: words apart by blanks, kFiles for paths, kEncodings
    // for the encodings' names (in capitals), empty for nothing to offer.
    std::string_view complete = {};
    // A blank line goes before it in the help: it starts a group (a batch's, a history's).
    bool startsGroup = false;
};
inline constexpr std::string_view kFiles = "<files>";
inline constexpr std::string_view kEncodings = "<encodings>";

std::span<const OptionSpec> OptionTable();
// The option called `name` ("--low", or "-h"), or nothing.
const OptionSpec* FindOption(std::string_view name);

// The help's lines on the options, each group after a blank line.
std::string OptionsHelp();
// The bash completion of kestova-levels.
std::string BashCompletion();
// The zsh and fish completions, made from the same table.
std::string ZshCompletion();
std::string FishCompletion();

}  // namespace kestova::cli
