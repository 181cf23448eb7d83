// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/side_by_side.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/text_check.h"

namespace kestova {
namespace {

bool IsSeriesRole(Column c) {
    return c == Column::Date || c == Column::Time || c == Column::Open || c == Column::High ||
           c == Column::Low || c == Column::Close;
}

bool IsPrice(Column c) {
    return c == Column::Open || c == Column::High || c == Column::Low || c == Column::Close;
}

size_t CloseCount(const std::vector<SideSeries>& series) {
    return static_cast<size_t>(std::count_if(series.begin(), series.end(), [](const SideSeries& s) {
        return std::find(s.roles.begin(), s.roles.end(), Column::Close) != s.roles.end();
    }));
}

// Whether two columns hold the same text in every row of the sample.
bool SameColumn(const std::vector<std::vector<std::string>>& sample, size_t a, size_t b) {
    return !sample.empty() &&
           std::all_of(sample.begin(), sample.end(), [&](const std::vector<std::string>& row) {
               return a < row.size() && b < row.size() && Trimmed(row[a]) == Trimmed(row[b]);
           });
}

// The same roles named again: a new series begins at each role the one before already has.
// The name over a series' columns on the line above the header is its name.
std::vector<SideSeries> SeriesOfRepeatedRoles(const std::vector<Column>& roles,
                                              const std::vector<std::string>& above) {
    std::vector<SideSeries> series;
    std::vector<size_t> starts;
    for (size_t k = 0; k < roles.size(); ++k) {
        if (!IsSeriesRole(roles[k])) {
            continue;
        }
        if (series.empty() || std::find(series.back().roles.begin(), series.back().roles.end(),
                                        roles[k]) != series.back().roles.end()) {
            series.push_back({{}, std::vector<Column>(roles.size(), Column::Ignored)});
            starts.push_back(series.size() == 1 ? 0 : k);
        }
        series.back().roles[k] = roles[k];
    }
    // The dates of the first series are every series' where the others have none.
    for (size_t s = 1; s < series.size(); ++s) {
        const bool dated =
            std::any_of(series[s].roles.begin(), series[s].roles.end(),
                        [](Column c) { return c == Column::Date || c == Column::Time; });
        for (size_t k = 0; !dated && k < roles.size(); ++k) {
            if (series[0].roles[k] == Column::Date || series[0].roles[k] == Column::Time) {
                series[s].roles[k] = series[0].roles[k];
            }
        }
    }
    for (size_t s = 0; s < series.size(); ++s) {
        const size_t end = s + 1 < starts.size() ? starts[s + 1] : roles.size();
        for (size_t k = starts[s]; k < end && k < above.size(); ++k) {
            if (!Trimmed(above[k]).empty()) {
                series[s].name.assign(Trimmed(above[k]));
                break;
            }
        }
    }
    return series;
}

// A name made of a price's word and a series' name ("EURUSD Close", "close_AAPL"): the price
// and the series' name, where it is one.
std::optional<std::pair<Column, std::string>> PriceOfSeries(std::string_view name) {
    static constexpr std::string_view kBetween = " _-.:/()[]";
    std::vector<std::string_view> words;
    for (size_t at = 0; at < name.size();) {
        const size_t start = name.find_first_not_of(kBetween, at);
        if (start == std::string_view::npos) {
            break;
        }
        const size_t end = std::min(name.find_first_of(kBetween, start), name.size());
        words.push_back(name.substr(start, end - start));
        at = end;
    }
    if (words.size() < 2) {
        return std::nullopt;
    }
    for (const size_t w : {words.size() - 1, size_t{0}}) {
        const Column price = ColumnNamed(words[w]);
        if (!IsPrice(price)) {
            continue;
        }
        const std::string_view first = w == 0 ? words[1] : words.front();
        const std::string_view last = w == 0 ? words.back() : words[words.size() - 2];
        const size_t from = static_cast<size_t>(first.data() - name.data());
        const size_t to = static_cast<size_t>(last.data() - name.data()) + last.size();
        return std::make_pair(price, std::string(name.substr(from, to - from)));
    }
    return std::nullopt;
}

std::vector<SideSeries> SeriesOfNames(const std::vector<Column>& roles,
                                      const std::vector<std::string>& names) {
    std::vector<SideSeries> series;
    if (std::find(roles.begin(), roles.end(), Column::Close) != roles.end()) {
        return series;
    }
    for (size_t k = 0; k < roles.size() && k < names.size(); ++k) {
        if (roles[k] != Column::Unknown) {
            continue;
        }
        const auto priced = PriceOfSeries(names[k]);
        if (!priced) {
            continue;
        }
        auto it = std::find_if(series.begin(), series.end(),
                               [&](const SideSeries& s) { return s.name == priced->second; });
        if (it == series.end()) {
            std::vector<Column> own(roles.size(), Column::Ignored);
            for (size_t d = 0; d < roles.size(); ++d) {
                if (roles[d] == Column::Date || roles[d] == Column::Time) {
                    own[d] = roles[d];
                }
            }
            series.push_back({priced->second, std::move(own)});
            it = series.end() - 1;
        }
        if (std::find(it->roles.begin(), it->roles.end(), priced->first) == it->roles.end()) {
            it->roles[k] = priced->first;
        }
    }
    return series;
}

}  // namespace

std::vector<SideSeries> SeriesSideBySide(const std::vector<Column>& roles,
                                         const std::vector<std::string>& names,
                                         const std::vector<std::string>& above,
                                         const std::vector<std::vector<std::string>>& sample) {
    std::vector<SideSeries> series = SeriesOfRepeatedRoles(roles, above);
    if (CloseCount(series) >= 2) {
        const auto first = std::find(series[0].roles.begin(), series[0].roles.end(), Column::Close);
        const size_t firstClose = static_cast<size_t>(first - series[0].roles.begin());
        const bool copies = std::all_of(series.begin() + 1, series.end(), [&](const SideSeries& s) {
            const auto close = std::find(s.roles.begin(), s.roles.end(), Column::Close);
            return close == s.roles.end() ||
                   SameColumn(sample, firstClose, static_cast<size_t>(close - s.roles.begin()));
        });
        return copies ? std::vector<SideSeries>{} : series;
    }
    series = SeriesOfNames(roles, names);
    return CloseCount(series) >= 2 ? series : std::vector<SideSeries>{};
}

}  // namespace kestova
