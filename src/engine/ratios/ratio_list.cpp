// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/ratio_list.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "error.h"
#include "numbers/number_reading.h"
#include "text/delimited_text.h"

namespace kestova {
std::vector<std::string> SplitRatioText(std::string_view text) {
    // The stored value is a C string: a NUL byte ends it.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    FieldSplitter splitter(',', Blanks::Separate);
    const auto& items = splitter.Split(text);
    return {items.begin(), items.end()};
}

double ParseRatio(std::string_view item) {
    const size_t slash = item.find('/');
    if (slash == std::string_view::npos) {
        return StrToFloat(item, kRatioDecimalSeparator);
    }
    const long double numerator = StrToInt(item.substr(0, slash));
    const long double denominator = StrToInt(item.substr(slash + 1));
    if (denominator == 0) {
        throw Error(numerator == 0 ? kInvalidOperationMessage : kDivisionByZeroMessage);
    }
    return static_cast<double>(numerator / denominator);
}

RatioList ParseRatioList(std::string_view text) {
    RatioList list;
    list.labels = SplitRatioText(text);
    list.values.reserve(list.labels.size());
    for (const std::string& label : list.labels) {
        list.values.push_back(ParseRatio(label));
    }
    return list;
}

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
