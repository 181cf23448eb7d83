#pragma once

#include <stdexcept>
#include <string>

namespace kestova {

// The one exception type of the program. Its message is the exact text the user sees
// (the error box adds the final "." where the rule asks for one).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kOverflowMessage = "Floating point overflow";
inline constexpr const char* kDivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* kInvalidOperationMessage = "Invalid floating point operation";

}  // namespace kestova
