// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// What went wrong, for a front end that says it in its own words; the message is the command
// line's English.
enum class ErrorKind {
    Other,            // the message says it all
    CannotRead,       // details: the file, the system's reason
    NoBars,           // details: the file
    BadRow,           // details: the file, the line's number, what is wrong with it (English)
    DayOrderUnknown,  // details: the file, the first date that reads either way
    NoHeader,         // details: the file, the line, the separator's name, the fields found
    LogNeedsPrices,   // log levels of a low or a high at or below 0
};

// The one exception type of the program. Its message is the exact text the user sees
// (the error box adds the final "." where the rule asks for one).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
    Error(ErrorKind kind, const std::string& message, std::vector<std::string> details)
        : std::runtime_error(message),
          message_(message),
          kind_(kind),
          details_(std::move(details)) {}
    // The whole message: what() ends at a NUL byte the message may hold.
    const std::string& Message() const { return message_; }
    ErrorKind Kind() const { return kind_; }
    const std::vector<std::string>& Details() const { return details_; }

private:
    std::string message_;
    ErrorKind kind_ = ErrorKind::Other;
    std::vector<std::string> details_;
};

// "Cannot read <file>: <reason>": a file that could not be opened or read.
inline Error CannotRead(const std::string& file, const std::string& reason) {
    return Error(ErrorKind::CannotRead, "Cannot read " + file + ": " + reason, {file, reason});
}

inline constexpr const char* kOverflowMessage = "Floating point overflow";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";

// A message as the error box shows it: one "." is appended when its last character sorts
// after "." (a letter, a digit, any non-ASCII character), none after ".", ")" or a blank.
inline std::string WithFinalPeriod(std::string_view message) {
    std::string shown(message);
    size_t last = shown.size();
    while (last > 0 && (static_cast<unsigned char>(shown[last - 1]) & 0xC0) == 0x80) {
        --last;  // back to the first byte of a UTF-8 sequence
    }
    if (last > 0 && static_cast<unsigned char>(shown[last - 1]) > '.') {
        shown += '.';
    }
    return shown;
}

}  // namespace kestova
