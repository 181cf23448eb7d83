// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages.h"

#include <cstdio>
#include <vector>

#include "base/text_check.h"
#include "reading/date_reading.h"

namespace kestova::cli {
namespace {

// The --encoding that reads the file's start right, where the reader tried one; where two do,
// both, for the user to say which.
std::string EncodingRemedy(const ErrorFacts& facts) {
    if (facts.names.size() == 1) {
        return "--encoding " + facts.names[0] + " reads it";
    }
    if (facts.names.size() == 2) {
        return "it reads as --encoding " + facts.names[0] + " and as --encoding " + facts.names[1] +
               ": give the one it is in";
    }
    return "give the file's encoding with --encoding";
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        // The comma goes in once there is text before it: "date" and "close" give "date,close".
        text.append(text.empty() ? "" : ",").append(part);
    }
    return text;
}

std::string RowRemedy(const Error& bad, const Given& given) {
    switch (bad.Facts().problem) {
        case RowProblem::TooManyFields:
        case RowProblem::RepeatedDate:
        case RowProblem::CloseOutsideRange:
            return "--skip-bad passes over such rows";
        case RowProblem::NotADate:
            if (given.dateFormat) {
                return "";
            }
            // Offered only where it reads this date and those of the rows read ahead.
            return bad.Facts().detail.empty()
                       ? "--date-format names the dates' format, in strptime's terms"
                       : "--date-format " + bad.Facts().detail + " reads the file's dates";
        case RowProblem::NotInEncoding:
            return "give the file's encoding with --encoding, or --skip-bad passes over such rows";
        default:
            return "";
    }
}

std::string Remedy(const Error& error, const Given& given) {
    const ErrorFacts& facts = error.Facts();
    switch (error.Kind()) {
        case ErrorKind::Encoding:
            return EncodingRemedy(facts);
        case ErrorKind::NoHeader:
            if (facts.roles.empty()) {
                return "";
            }
            return "name the columns by position with --columns, for example --columns " +
                   Joined(facts.roles);
        case ErrorKind::UnknownColumns:
            // The prices guessed from their names and places, where they read the file's start
            // right: the user says whether they are.
            if (facts.roles.empty()) {
                return "";
            }
            return "if the columns hold these, --columns " + Joined(facts.roles) + " reads them";
        case ErrorKind::SwappedColumns:
            if (facts.roles.empty()) {
                return "";  // no order of the columns reads the file's start right
            }
            return "if the file holds them so, --columns " + Joined(facts.roles) + " reads it so";
        case ErrorKind::SeveralSeries:
            return "save each series in a file of its own" +
                   (facts.roles.empty()
                        ? std::string()
                        : ", or read the first alone with --columns " + Joined(facts.roles));
        case ErrorKind::DayOrderUnknown:
            return "say which with --date-format %m/%d/%Y or --date-format %d/%m/%Y";
        case ErrorKind::BadRow:
            return RowRemedy(error, given);
        default:
            return "";
    }
}

// Where a bad row stands: its file, line and column.
std::string PlaceOf(const BadRow& bad) {
    const ErrorFacts& facts = bad.Facts();
    std::string place;
    if (!facts.file.empty()) {
        place = facts.file + ", ";
    }
    place += "line " + std::to_string(bad.Line());
    if (!facts.column.empty()) {
        place += ", column " + facts.column;
    }
    return place;
}

}  // namespace

std::string WithRemedy(const Error& error, const Given& given) {
    const std::string remedy = Remedy(error, given);
    return remedy.empty() ? error.Message() : error.Message() + "; " + remedy;
}

std::string StoppedAt(const BadRow& bad, const Given& given) {
    // The type already says this is a row error, so RowRemedy is asked directly instead of through
    // Remedy.
    const std::string remedy = RowRemedy(bad, given);
    return PlaceOf(bad) + ": " + WithFinalPeriod(bad.Message()) + " Stopped here" +
           (remedy.empty() ? "" : "; " + remedy);
}

std::string PassedOver(const BadRow& bad) {
    return PlaceOf(bad) + ": " + WithFinalPeriod(bad.Message());
}

std::string LineToSay(std::string_view text) {
    return "kestova-levels: " + EscapeControls(text) + "\n";
}

void Say(std::string_view text) {
    // The line goes out in a single fwrite, which locks the stream, so lines said by several
    // threads do not mix.
    const std::string line = LineToSay(text);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

namespace {
// Set once, from the options, before any thread starts.
bool quiet = false;
}  // namespace

void SetQuiet(bool on) {
    quiet = on;
}

bool Quiet() {
    return quiet;
}

void SayNote(std::string_view text) {
    if (!quiet) {
        Say(text);
    }
}

}  // namespace kestova::cli
