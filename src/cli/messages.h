// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// What the command line says on standard error: the engine's errors in English, with the
// option or the edit that mends each where there is one.
namespace kestova::cli {

// What the user gave that changes the remedy of an error.
struct Given {
    bool dateFormat = false;  // --date-format
    bool columns = false;     // --columns
    bool encoding = false;    // --encoding
};

// The error's message and its remedy, "; " between them, where the command line has one.
std::string WithRemedy(const Error& error, const Given& given = {});

// A bad row that stopped the run: "<file>, line N, column C: <why>. Stopped here" and its
// remedy.
std::string StoppedAt(const BadRow& bad, const Given& given);

// A bad row passed over: "<file>, line N, column C: <why>.".
std::string PassedOver(const BadRow& bad);

// `text` as a line of standard error: "kestova-levels: " before it, its control characters
// escaped, so a NUL byte does not cut it and an escape sequence does not reach the terminal.
std::string LineToSay(std::string_view text);
// Writes LineToSay(text) to standard error.
void Say(std::string_view text);
// A note, not a problem (lines passed over, an encoding guessed, rows without prices): said as
// Say says it, unless --quiet asked for none.
void SayNote(std::string_view text);
void SetQuiet(bool quiet);
bool Quiet();

}  // namespace kestova::cli
