// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/ratio_list.h"

#include "base/error.h"
#include "numbers/number_reading.h"
#include "reading/delimited_text.h"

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
    // The first slash splits the item, so "1/2/3" hands "2/3" to StrToInt as the denominator.
    const size_t slash = item.find('/');
    if (slash == std::string_view::npos) {
        return StrToFloat(item, kRatioDecimalSeparator);
    }
    const long double numerator = StrToInt(item.substr(0, slash));
    const long double denominator = StrToInt(item.substr(slash + 1));
    // Floating-point division by 0 would quietly give infinity or NaN, so it is caught here; 0/0
    // gets a different message from 1/0.
    if (denominator == 0) {
        throw Error(numerator == 0 ? kInvalidOperationMessage : kDivisionByZeroMessage);
    }
    // Both parts are long double, so "1/3" is not cut to 0 as integer division would do.
    return static_cast<double>(numerator / denominator);
}

RatioList ParseRatioList(std::string_view text) {
    RatioList list;
    list.labels = SplitRatioText(text);
    list.values.reserve(list.labels.size());
    for (const std::string& label : list.labels) {
        // Same order as the labels, so values[i] belongs to labels[i].
        list.values.push_back(ParseRatio(label));
    }
    return list;
}

}  // namespace kestova
