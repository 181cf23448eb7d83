// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_reader.h"
#include "swing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "error.h"
#include "test_support.h"

namespace kestova {
namespace {

// Bars of one symbol from (low, high) pairs, dated day 1, 2, ...; each closes at its high.
std::vector<PriceBar> Bars(std::initializer_list<std::pair<double, double>> ranges) {
    std::vector<PriceBar> bars;
    int day = 1;
    for (const auto& [low, high] : ranges) {
        std::string date = "d";
        date.append(std::to_string(day++));
        bars.push_back({"", date, day, high, low, high, 0});
    }
    return bars;
}

struct Expected {
    double low;
    long lowBar;
    double high;
    long highBar;
    Direction direction;
};

void ExpectSwing(const Swing& swing, const Expected& e) {
    EXPECT_EQ(swing.low.price, e.low);
    EXPECT_EQ(swing.low.bar, e.lowBar);
    std::string lowDate = "d";
    lowDate.append(std::to_string(e.lowBar + 1));
    EXPECT_EQ(swing.low.date, lowDate);
    EXPECT_EQ(swing.high.price, e.high);
    EXPECT_EQ(swing.high.bar, e.highBar);
    EXPECT_EQ(swing.direction, e.direction);
}

TEST(LookbackSwing, RunsFromWhicheverExtremeCameFirst) {
    struct Case {
        const char* name;
        long count;
        std::vector<PriceBar> bars;
        Expected move;
    } const cases[] = {
        {"up move", 0, Bars({{10, 11}, {9, 10}, {12, 15}, {13, 14}}), {9, 1, 15, 2, Direction::Up}},
        {"down move",
         0,
         Bars({{12, 15}, {11, 13}, {8, 10}, {9, 11}}),
         {8, 2, 15, 0, Direction::Down}},
        {"the later of equal extremes",
         0,
         Bars({{9, 15}, {10, 12}, {9, 15}, {11, 13}}),
         {9, 2, 15, 2, Direction::Up}},
        {"one bar", 0, Bars({{9, 11}}), {9, 0, 11, 0, Direction::Up}},
        {"the last three bars",
         3,
         Bars({{5, 20}, {10, 11}, {9, 10}, {12, 15}}),
         {9, 2, 15, 3, Direction::Up}},
        {"a lookback longer than the file",
         100,
         Bars({{12, 15}, {8, 10}}),
         {8, 1, 15, 0, Direction::Down}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LookbackSwing swing(c.count);
        for (const PriceBar& bar : c.bars) {
            swing.Add(bar);
        }
        const auto result = swing.Result();
        ASSERT_TRUE(result.has_value());
        ExpectSwing(result->move, c.move);
        EXPECT_EQ(result->lastClose, c.bars.back().close);
        EXPECT_EQ(result->bars, static_cast<long>(c.bars.size()));
    }
    EXPECT_FALSE(LookbackSwing(5).Result().has_value()) << "no bars, no move";
}

TEST(ZigzagSwing, TheLastCompletedLegAndTheOneInProgress) {
    ZigzagSwing swing(10);
    // Up from 10 to 20, back down 20 % to 16 (completing the up leg) and on to 15, then up to
    // 16.4, not 10 % from 15: the down leg is still in progress.
    for (const PriceBar& bar :
         Bars({{10, 11}, {12, 16}, {18, 20}, {16, 19}, {15, 16}, {15.5, 16.4}})) {
        swing.Add(bar);
    }
    const auto result = swing.Result();
    ASSERT_TRUE(result.has_value());
    ExpectSwing(result->move, {10, 0, 20, 2, Direction::Up});
    ASSERT_TRUE(result->inProgress.has_value());
    ExpectSwing(*result->inProgress, {15, 4, 20, 2, Direction::Down});

    // A turn of 10 % from 15 completes the down leg: it becomes the move.
    swing.Add({"", "d7", 7, 16.5, 16, 16.5, 0});
    ExpectSwing(swing.Result()->move, {15, 4, 20, 2, Direction::Down});
    ExpectSwing(*swing.Result()->inProgress, {15, 4, 16.5, 6, Direction::Up});
}

TEST(ZigzagSwing, NoCompletedLegNoMove) {
    ZigzagSwing swing(10);
    for (const PriceBar& bar : Bars({{10, 10.5}, {10.2, 10.8}, {10.1, 10.9}})) {
        swing.Add(bar);
    }
    EXPECT_FALSE(swing.Result().has_value());
    swing.Add({"", "d4", 4, 12.5, 11, 12, 0});  // 25 % up from 10: a leg starts, none completed
    EXPECT_FALSE(swing.Result().has_value());
}

class HistoryReaderTest : public testing::Test {
protected:
    // Every bar of `csv`, and the bad rows as "line N: message".
    std::pair<std::vector<PriceBar>, std::vector<std::string>> ReadAll(const std::string& csv) {
        const auto path = scratch_.Write("history.csv", csv);
        std::FILE* in = std::fopen(path.c_str(), "rb");
        std::vector<PriceBar> bars;
        std::vector<std::string> bad;
        {
            HistoryReader reader(in, "history.csv");
            PriceBar bar;
            for (;;) {
                try {
                    if (!reader.Next(bar)) {
                        break;
                    }
                    bars.push_back(bar);
                } catch (const BadRow& row) {
                    std::string report = "line ";
                    report.append(std::to_string(row.line)).append(": ").append(row.message);
                    bad.push_back(report);
                }
            }
        }
        std::fclose(in);
        return {bars, bad};
    }
    testing_support::ScratchDir scratch_;
};

TEST_F(HistoryReaderTest, FindsTheColumnsByNameInEachDialect) {
    struct Case {
        const char* name;
        std::string csv;
    } const cases[] = {
        {"English", "Date,Open,High,Low,Close,Volume\n2024-01-02,10,11,9,10.5,100\n"},
        {"Chinese export, BOM, CRLF",
         "\xEF\xBB\xBF日期,开盘,最高,最低,收盘,成交量\r\n2024-01-02,10,11,9,10.5,100\r\n"},
        {"tab separated", "date\topen\thigh\tlow\tclose\n2024-01-02\t10\t11\t9\t10.5\n"},
        {"columns in another order", "close,low,high,date,adj close\n10.5,9,11,2024-01-02,1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [bars, bad] = ReadAll(c.csv);
        ASSERT_EQ(bars.size(), 1u);
        EXPECT_TRUE(bad.empty());
        EXPECT_EQ(bars[0].date, "2024-01-02");
        EXPECT_EQ(bars[0].high, 11);
        EXPECT_EQ(bars[0].low, 9);
        EXPECT_EQ(bars[0].close, 10.5);
        EXPECT_EQ(bars[0].line, 2);
    }
}

TEST_F(HistoryReaderTest, ReportsBadRowsWithTheirLinesAndGoesOn) {
    const auto [bars, bad] = ReadAll(
        "symbol,date,high,low,close\n"
        "A,2024-01-02,11,9,10\n"
        "A,2024-01-03,1x,9,10\n"
        "A,2024-01-04,9,11,10\n"
        "A,2024-01-02,11,9,10\n"
        "B,2024-01-02,21,19,20\n"
        "A,2024-01-05,11,9,10\n"
        "B,2024-01-03,22,20,21\n");
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].symbol, "A");
    EXPECT_EQ(bars[2].symbol, "B");
    EXPECT_EQ(bars[2].line, 8);
    EXPECT_EQ(bad, (std::vector<std::string>{
                       "line 3: '1x' is not a valid floating point value",
                       "line 4: the high is below the low",
                       "line 5: 2024-01-02 repeats the date of the bar before it",
                       "line 7: the rows of A must come together; sort the file by symbol and date",
                   }));
}

TEST_F(HistoryReaderTest, AFileWithoutTheColumnsIsRefused) {
    const auto path = scratch_.Write("bad.csv", "symbol,low,high\nA,1,2\n");
    std::FILE* in = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(testing_support::ErrorOf([&] { HistoryReader reader(in, "bad.csv"); }),
              "bad.csv: the header line must name the columns date, high, low and close, or date "
              "and close");
    std::fclose(in);
}

}  // namespace
}  // namespace kestova
