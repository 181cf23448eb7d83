// SPDX-License-Identifier: GPL-3.0-or-later
#include "ratios/alerts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestova {
namespace {

std::vector<PriceBarShown> Closes(const std::vector<double>& closes) {
    std::vector<PriceBarShown> bars;
    for (size_t i = 0; i < closes.size(); ++i) {
        bars.push_back({std::string("2024-01-1").append(std::to_string(i)), closes[i], closes[i],
                        closes[i], closes[i]});
    }
    return bars;
}

// Each crossing fires once, on the bar whose close crossed, from the close before the new
// bars; nearness fires when a close comes within the percent after one that was not.
TEST(FiredBy, EachCrossingAndEachApproachFiresOnce) {
    const std::vector<std::string> labels{"0.382", "0.618"};
    const std::vector<double> levels{16.18, 13.82};
    const std::vector<LevelAlert> alerts{{"0.382", AlertKind::CrossUp},
                                         {"0.382", AlertKind::CrossDown},
                                         {"0.618", AlertKind::Near, 1},
                                         {"2", AlertKind::CrossUp}};  // no longer in the list
    // From 15: up through 16.18, down through it, up again; near 13.82 once on the way down.
    const std::vector<FiredAlert> fired =
        FiredBy(alerts, labels, levels, 15, Closes({16.5, 16.6, 16, 13.9, 13.85, 16.2}));
    std::vector<std::string> said;
    for (const FiredAlert& f : fired) {
        said.push_back(AlertText(f.alert) + " " + f.date);
    }
    EXPECT_EQ(said, (std::vector<std::string>{"0.382 up 2024-01-10", "0.382 down 2024-01-12",
                                              "0.618 near 1 2024-01-13", "0.382 up 2024-01-15"}));
    EXPECT_DOUBLE_EQ(fired[0].level, 16.18);
    EXPECT_DOUBLE_EQ(fired[0].close, 16.5);
    EXPECT_TRUE(FiredBy(alerts, labels, levels, 16.5, Closes({16.6, 17})).empty())
        << "no bar crossed";
}

TEST(ParseAlert, ReadsWhatAlertTextWrites) {
    for (const LevelAlert& alert :
         {LevelAlert{"0.618", AlertKind::CrossUp}, LevelAlert{"1/3", AlertKind::CrossDown},
          LevelAlert{"0.5", AlertKind::Near, 1.5}}) {
        EXPECT_EQ(ParseAlert(AlertText(alert)), alert) << AlertText(alert);
    }
    for (const char* bad : {"", "0.5", "0.5 sideways", "0.5 near", "0.5 near -1", " up"}) {
        EXPECT_FALSE(ParseAlert(bad)) << bad;
    }
}

}  // namespace
}  // namespace kestova
