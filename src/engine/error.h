// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kestova {

// The one exception type of the program. Its message is the exact text the user sees
// (the error box adds the final "." where the rule asks for one).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole message: what() ends at a NUL byte the message may hold.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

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
