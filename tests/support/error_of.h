// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The message of an error the program would show, caught; apart from test_support.h, so that
// only the tests that catch errors build on the error header.

#include <optional>
#include <string>

#include "base/error.h"

namespace kestova::testing_support {

// The message of the Error that `f` throws, or nothing when it returns.
template <typename F>
std::optional<std::string> ErrorOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

}  // namespace kestova::testing_support
