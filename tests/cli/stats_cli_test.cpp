// SPDX-License-Identifier: GPL-3.0-or-later
// --legs and --stats: the zigzag's last legs, and how price met each level in its past
// retracements.
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

// A symbol's daily rows walking straight between pivots, 20 bars a leg, from 2020-01-01 on.
std::string Walk(const std::string& symbol, const std::vector<double>& pivots, int& day) {
    std::string rows;
    for (size_t i = 0; i + 1 < pivots.size(); ++i) {
        for (int step = i == 0 ? 0 : 1; step <= 20; ++step, ++day) {
            const double p = pivots[i] + (pivots[i + 1] - pivots[i]) * step / 20.0;
            char row[96];
            std::snprintf(row, sizeof row, "%s,%04d-%02d-%02d,%.4f,%.4f,%.4f\n", symbol.c_str(),
                          2020 + day / 336, day / 28 % 12 + 1, day % 28 + 1, p, p, p);
            rows += row;
        }
    }
    return rows;
}

// Two symbols whose pullbacks are built at and beside 0.618: each symbol's block, then the
// market's total, and --as-of gives the statistics of the file cut on that date.
TEST_F(CliTest, StatsCountTheRetracementsOfEachSymbolAndTheMarket) {
    int day = 0;
    // A: rises of 100 and pullbacks of 61.8 (held), 70 (broken), 50 (short); B: one held.
    std::string csv = "symbol,date,high,low,close\n" +
                      Walk("A", {100, 200, 138.2, 238.2, 168.2, 268.2, 218.2, 300, 250}, day);
    day = 0;
    csv += Walk("B", {100, 200, 138.2, 238.2, 150}, day);
    const std::string market = Write("market.csv", csv).string();
    const Result r =
        Run({"--history", market, "--swing", "10", "--stats", "--ratios", "0.618", "--after", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A's pairs: 0.618 (held), 1.618, 0.7, 1.4286, 0.5 (short of it), 1.636; the fall to 250
    // is in progress. B's: 0.618 (held) and 1.618; its fall to 150 is in progress. Each close
    // 5 bars after the pullback that held: the rise confirmed at 153.2 went on to 178.2.
    EXPECT_EQ(r.out,
              "symbol,ratio,reached,held,broken,held_share,median_after\n"
              "A,0.618,5,1,4,0.2,16.318537859007833\n"
              "B,0.618,2,1,1,0.5,16.318537859007833\n"
              "*,0.618,7,2,5,0.2857142857142857,16.318537859007833\n");

    const Result json = Run({"--history", market, "--swing", "10", "--stats", "--ratios", "0.618",
                             "--format", "jsonl"});
    EXPECT_NE(json.out.find("{\"symbol\":\"B\",\"stats\":{\"pairs\":2,\"tolerance\":0.02,"
                            "\"after\":10,\"quartiles\":[0.868"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\n{\"symbol\":\"*\",\"stats\":{\"pairs\":8,"), std::string::npos);

    // As of a date: the file cut there.
    const std::string cut = csv.substr(0, csv.find("A,2020-05-"));
    const Result asOf = Run({"--history", Write("cut.csv", cut).string(), "--swing", "10",
                             "--stats", "--ratios", "0.5,0.618"});
    const Result before = Run({"--history", market, "--swing", "10", "--stats", "--ratios",
                               "0.5,0.618", "--as-of", "2020-04-28"});
    ASSERT_EQ(before.status, 0) << before.err;
    const auto linesOfA = [](const std::string& out) {
        std::string a;
        for (size_t at = 0; at < out.size();) {
            const size_t end = out.find('\n', at);
            if (out.compare(at, 2, "A,") == 0) {
                a += out.substr(at, end - at + 1);
            }
            at = end + 1;
        }
        return a;
    };
    EXPECT_FALSE(linesOfA(asOf.out).empty());
    EXPECT_EQ(linesOfA(before.out), linesOfA(asOf.out));
}

// The last legs, oldest first, in the table and in JSON; the options go with --swing alone.
TEST_F(CliTest, LegsListTheLastCompletedLegsAndNeedTheZigzag) {
    int day = 0;
    const std::string file =
        Write("legs.csv",
              "symbol,date,high,low,close\n" + Walk("A", {100, 200, 150, 250, 200, 300, 280}, day))
            .string();
    const Result json =
        Run({"--history", file, "--swing", "10", "--legs", "2", "--format", "jsonl"});
    ASSERT_EQ(json.status, 0) << json.err;
    // Four legs completed; the rise to 300 is in progress (the fall to 280 is less than 10 %).
    const size_t legs = json.out.find("\"legs\":[{\"direction\":\"up\",\"low\":150,");
    ASSERT_NE(legs, std::string::npos) << json.out;
    EXPECT_NE(json.out.find("},{\"direction\":\"down\",\"low\":200,", legs), std::string::npos);
    EXPECT_EQ(json.out.find("\"direction\":\"down\",\"low\":150"), std::string::npos)
        << "only the last two";

    // The legs' levels meet: the rise from 150 to 250 (its pullback 0.5 at 200) and the fall
    // from 250 to 200 (its rebound 0 at 200, 0.382 at 219.1) with the rise 100-200's 0.191
    // at 180.9: a zone at 200 of two legs, within 0.5 %.
    const Result zones = Run({"--history", file, "--swing", "10", "--legs", "3", "--confluence",
                              "0.5", "--ratios", "0,0.5", "--format", "jsonl"});
    ASSERT_EQ(zones.status, 0) << zones.err;
    EXPECT_NE(zones.out.find("\"zones\":[{\"low\":200,\"high\":200,\"legs\":2,\"levels\":["
                             "{\"leg\":2,\"ratio\":\"0.5\",\"price\":200},{\"leg\":3,"
                             "\"ratio\":\"0\",\"price\":200}]}"),
              std::string::npos)
        << zones.out;
    // A screen of the zones: 280 stands 40 % above the zone at 200, within 50 %.
    const Result near = Run({"--history", file, "--swing", "10", "--legs", "3", "--confluence",
                             "0.5", "--ratios", "0,0.5", "--near", "50"});
    ASSERT_EQ(near.status, 0) << near.err;
    EXPECT_NE(near.out.find(",zone 200-200,200,280,"), std::string::npos) << near.out;
    for (const auto& [args, error] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--history", file, "--legs", "2"}, "--legs takes the zigzag's legs"},
             {{"--history", file, "--stats"}, "--stats takes the zigzag's legs"},
             {{"--history", file, "--swing", "5", "--after", "3"}, "--after goes with --stats"},
             {{"--history", file, "--swing", "5", "--stats", "--tolerance", "2"},
              "--tolerance takes a part of the move from 0 to 1"},
             {{"--low", "1", "--high", "2", "--stats"}, "--stats goes with --history"},
             {{"--history", file, "--swing", "5", "--confluence", "1"},
              "--confluence finds where the levels of --legs meet"},
             {{"--history", file, "--swing", "5", "--legs", "2", "--confluence", "1", "--crossed",
               "3"},
              "--confluence screens with --near"}}) {
        const Result r = Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(error), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace kestova::cli_testing
