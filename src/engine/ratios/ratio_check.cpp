// SPDX-License-Identifier: GPL-3.0-or-later
// The settings panel's character check, the program's one use of PCRE2, in a file of its own:
// a program that never checks a typed list (kestova-levels) links no PCRE2 at all.
#include "ratios/ratio_list.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string>

#include "base/error.h"

namespace kestova {

bool HasRefusedRatioCharacters(std::string_view text) {
    struct CodeDeleter {
        void operator()(pcre2_code* c) const { pcre2_code_free(c); }
    };
    struct MatchDataDeleter {
        void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
    };
    // Byte-wise, so that any byte of a multi-byte character counts as refused and text that
    // is not valid UTF-8 is refused rather than failing the search.
    static const std::unique_ptr<pcre2_code, CodeDeleter> pattern = [] {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // None of the list's characters is special inside a class but for a leading "^".
        const std::string source = "[^" + std::string(kRatioCharacters) + "]+";
        return std::unique_ptr<pcre2_code, CodeDeleter>(
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), 0, &errorCode,
                          &errorOffset, nullptr));
    }();
    if (!pattern) {
        throw Error("the ratio character check could not be compiled");
    }
    const std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
        pcre2_match_data_create_from_pattern(pattern.get(), nullptr));
    const int rc = pcre2_match(pattern.get(), reinterpret_cast<PCRE2_SPTR>(text.data()),
                               text.size(), 0, 0, match.get(), nullptr);
    return rc > 0;
}

}  // namespace kestova
