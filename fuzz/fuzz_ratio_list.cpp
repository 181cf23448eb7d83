// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting and converting a whole ratio text: a list either converts whole, one value per
// item, or fails with a message; and the character check agrees with a plain byte scan.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/error.h"
#include "ratios/ratio_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto items = kestova::SplitRatioText(text);
    try {
        const kestova::RatioList list = kestova::ParseRatioList(text);
        if (list.labels != items || list.values.size() != items.size()) {
            std::abort();
        }
        for (const double v : list.values) {
            if (!std::isfinite(v)) {
                std::abort();
            }
        }
    } catch (const kestova::Error& e) {
        if (std::string_view(e.what()).empty()) {
            std::abort();
        }
    }
    bool refused = false;
    for (const char c : text) {
        refused = refused || !((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '/');
    }
    if (kestova::HasRefusedRatioCharacters(text) != refused) {
        std::abort();
    }
    return 0;
}
