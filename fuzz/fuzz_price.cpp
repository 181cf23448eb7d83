// SPDX-License-Identifier: GPL-3.0-or-later
// The price fields: reading never fails, and the two-decimal display of a value reads back
// as the same two-decimal value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "numbers/number_format.h"
#include "numbers/number_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string_view separator : {".", ","}) {
        const long double value = kestova::ReadPriceText(text, separator);
        if (!std::isfinite(value)) {
            std::abort();
        }
        const std::string shown = kestova::FormatPrice(value, separator);
        const long double again = kestova::ReadPriceText(shown, separator);
        if (kestova::FormatPrice(again, separator) != shown) {
            std::abort();
        }
    }
    return 0;
}
