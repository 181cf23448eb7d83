// SPDX-License-Identifier: GPL-3.0-or-later
// A market's symbols at a glance: the last price, its change, and the nearest level of the
// move, by hand for a rise and a fall, alike from a file of many symbols and a folder of one
// file each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ratios/ratio_list.h"
#include "session/market_summary.h"
#include "test_support.h"

namespace kestova {
namespace {

TEST(MarketSummary, EachSymbolsPriceChangeAndNearestLevel) {
    testing_support::ScratchDir dir;
    // A: up from 10 to 20, last 18; pullbacks 15 (0.5) and 13.82 (0.618): 15 is 16.67 % below.
    const std::string a = "2024-01-01,10,10,10\n2024-01-02,20,10,20\n2024-01-03,20,17,18\n";
    // B: down from 50 to 30 newest first, last 32; rebounds 40 and 42.36: 40 is 25 % above.
    const std::string b = "2024-01-03,33,30,32\n2024-01-02,50,30,30\n2024-01-01,50,50,50\n";
    std::string many = "symbol,date,high,low,close\n";
    for (const auto& [symbol, rows] : {std::pair{"A", a}, std::pair{"B", b}}) {
        for (size_t at = 0; at < rows.size();) {
            const size_t end = rows.find('\n', at);
            many += std::string(symbol) + "," + rows.substr(at, end - at + 1);
            at = end + 1;
        }
    }
    const auto file = dir.Write("market.csv", many);
    dir.Write("folder/A.csv", "date,high,low,close\n" + a);
    dir.Write("folder/B.csv", "date,high,low,close\n" + b);
    const RatioList ratios = ParseRatioList("0.5,0.618");
    for (const auto& path : {file, dir.Path() / "folder"}) {
        SCOPED_TRACE(path.string());
        const std::vector<SymbolSummary> summaries = SummariesOf(path.string(), {}, ratios);
        ASSERT_EQ(summaries.size(), 2u);
        EXPECT_EQ(summaries[0].symbol, "A");
        EXPECT_EQ(summaries[0].lastClose, 18);
        EXPECT_DOUBLE_EQ(summaries[0].changePercent, -10);
        EXPECT_EQ(summaries[0].nearestRatio, "0.5");
        EXPECT_NEAR(summaries[0].nearestPercent, -100.0 / 6, 1e-9);
        EXPECT_EQ(summaries[1].symbol, "B");
        EXPECT_EQ(summaries[1].lastClose, 32);
        EXPECT_NEAR(summaries[1].changePercent, 100.0 * 2 / 30, 1e-9);
        EXPECT_EQ(summaries[1].nearestRatio, "0.5");
        EXPECT_NEAR(summaries[1].nearestPercent, 25, 1e-9);
    }
}

}  // namespace
}  // namespace kestova
