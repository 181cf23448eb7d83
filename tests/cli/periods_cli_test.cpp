// SPDX-License-Identifier: GPL-3.0-or-later
// --period: the bars combined into weeks, months or minutes before the move is found.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

std::string Slurped(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture's 25 days combined by hand: seven weeks (Monday to Sunday) and two months, each
// the first open, the highest high, the lowest low and the last close, dated by its last day.
TEST_F(CliTest, WeeksAndMonthsAreBuiltFromTheDailyBars) {
    const Result weeks = Run(
        {"--history", kHistory, "--period", "week", "--ratios", "0.5", "--as-of", "2024-10-16"});
    ASSERT_EQ(weeks.status, 0) << weeks.err;
    // Lows 1355 1335 1330 1375 1635 1600 1590; highs 1398 1366.6 1380 1650 1760 1910 1645.
    EXPECT_EQ(weeks.out.substr(0, weeks.out.find('\n')),
              "move: up from 1,330 (2024-09-20, bar 2) to 1,910 (2024-10-11, bar 5), 4 bars; 7 "
              "weekly bars read (the week in progress)");
    EXPECT_NE(weeks.out.find("price: 1,598 (the last close)"), std::string::npos);

    const Result months = Run(
        {"--history", kHistory, "--period", "month", "--format", "json", "--as-of", "2024-11-01"});
    ASSERT_EQ(months.status, 0) << months.err;
    EXPECT_EQ(months.out.substr(0, months.out.find(",\"low\":1330,\"high\"")),
              "{\"symbol\":\"600519\",\"move\":{\"direction\":\"up\",\"low\":1330,"
              "\"low_date\":\"2024-09-30\","
              "\"low_bar\":0,\"high\":1910,\"high_date\":\"2024-10-15\",\"high_bar\":1,"
              "\"bars\":2},\"bars\":2,\"breaks_at\":1330,\"extends_at\":1910,\"period\":\"month\","
              "\"period_in_progress\":false")
        << months.out;

    // Newest first, the same weeks.
    std::string text = Slurped(kHistory);
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at + 1));
        at = end + 1;
    }
    std::string reversed = lines.front();
    for (size_t i = lines.size(); i-- > 1;) {
        reversed += lines[i];
    }
    const Result newest = Run({"--history", Write("newest.csv", reversed).string(), "--period",
                               "week", "--ratios", "0.5", "--as-of", "2024-10-16"});
    EXPECT_EQ(newest.out, weeks.out);
}

// A period the bars cannot make, or one given without a history, is refused with the reason.
TEST_F(CliTest, APeriodFinerThanTheBarsOrWithoutAHistoryIsRefused) {
    const Result finer = Run({"--history", kHistory, "--period", "60min"});
    EXPECT_EQ(finer.status, 2);
    EXPECT_EQ(finer.out, "");
    EXPECT_EQ(finer.err,
              "kestova-levels: the bars are daily: --period 60min needs intraday bars.\n");
    const Result bad = Run({"--history", kHistory, "--period", "fortnight"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--period takes day, week, month, quarter, year or Nmin"),
              std::string::npos)
        << bad.err;
    const Result alone = Run({"--low", "10", "--high", "20", "--period", "week"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find("--period goes with --history"), std::string::npos) << alone.err;
}

}  // namespace
}  // namespace kestova::cli_testing
