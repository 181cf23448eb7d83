// SPDX-License-Identifier: GPL-3.0-or-later
// The strict decimal and integer conversions: never crash, and what they accept reads back.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/error.h"
#include "numbers/number_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const double value = kestova::StrToFloat(text);
        if (!std::isfinite(value)) {
            std::abort();  // overflow must be an error, never an infinite value
        }
        char printed[40];
        std::snprintf(printed, sizeof printed, "%.17g", value);
        if (kestova::StrToFloat(printed) != value) {
            std::abort();
        }
    } catch (const kestova::Error&) {
    }
    try {
        const int value = kestova::StrToInt(text);
        if (kestova::StrToInt(std::to_string(value)) != value) {
            std::abort();
        }
    } catch (const kestova::Error&) {
    }
    return 0;
}
