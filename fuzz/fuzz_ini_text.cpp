// SPDX-License-Identifier: GPL-3.0-or-later
// The INI layer: after writing num, reading returns the value, and every byte outside that
// one line is as it was. The first line of the input is the value, the rest the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/ini_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    if (newline == std::string_view::npos) {
        return 0;
    }
    std::string value(input.substr(0, newline));
    const std::string_view content = input.substr(newline + 1);
    for (char& c : value) {
        if (c == '\r' || c == '\0') {
            c = ' ';  // no INI line can carry these; the writer refuses them
        }
    }
    (void)kestova::FindIniValue(content, "molv", "num");
    const std::string updated = kestova::SetIniValue(content, "molv", "num", value);
    if (kestova::FindIniValue(updated, "molv", "num") != value) {
        std::abort();
    }
    if (kestova::SetIniValue(updated, "molv", "num", value) != updated) {
        std::abort();  // writing the stored value again changes nothing
    }
    // What the write took away from the file lies within one line.
    size_t prefix = 0;
    while (prefix < content.size() && prefix < updated.size() &&
           content[prefix] == updated[prefix]) {
        ++prefix;
    }
    size_t suffix = 0;
    while (suffix < content.size() - prefix && suffix < updated.size() - prefix &&
           content[content.size() - 1 - suffix] == updated[updated.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::string_view removed = content.substr(prefix, content.size() - prefix - suffix);
    if (removed.find_first_of("\r\n") != std::string_view::npos) {
        std::abort();
    }
    return 0;
}
