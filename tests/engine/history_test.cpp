// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/file_move.h"
#include "history/history_reader.h"
#include "reading/line_reader.h"
#include "swings/swing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <cstdio>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "base/error.h"
#include "error_of.h"
#include "reading/date_reading.h"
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
        // The braces follow PriceBar's own order, high before low, the reverse of the pairs passed
        // in. The day number doubles as the bar's moment, so the bars rise strictly in time.
        bars.push_back({"", date, day, high, low, high, 0});
    }
    return bars;
}

// The bar numbers are indexes from 0, while the dates made by Bars count from 1: bar 1 is dated
// "d2".
struct Expected {
    double low;
    long lowBar;
    double high;
    long highBar;
    Direction direction;
};

// Works only for bars dated the way Bars dates them, since the expected date of the low is worked
// out from its index. Prices are compared exactly, so a swing has to hand on the prices of its
// bars unchanged.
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
    // The direction follows from which extreme has the smaller index: a low at bar 1 and a high at
    // bar 2 make an up move, a high at bar 0 and a low at bar 2 a down move. When one bar holds
    // both, as in "one bar", the move is up. The cases with a count of 0 expect every bar given to
    // be compared.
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
        {"a fall cut by the window goes back to its top",
         2,
         Bars({{7, 9}, {14, 18}, {13, 16}, {12, 15}, {8, 10}}),
         {8, 4, 18, 1, Direction::Down}},
        {"a rise cut by the window goes back to its bottom",
         2,
         Bars({{20, 22}, {5, 8}, {7, 9}, {8, 10}, {12, 15}}),
         {5, 1, 15, 4, Direction::Up}},
        {"back no further than the prices last stood below the low",
         2,
         Bars({{30, 40}, {7, 9}, {14, 18}, {12, 15}, {8, 10}}),
         {8, 4, 18, 2, Direction::Down}},
        {"a first bar that turned stays",
         2,
         Bars({{8, 12}, {12, 15}, {8, 10}}),
         {8, 2, 15, 1, Direction::Down}},
        {"an earlier equal top is not taken",
         2,
         Bars({{14, 15}, {12, 15}, {8, 10}}),
         {8, 2, 15, 1, Direction::Down}},
    };
    // Where the window opens on one end of the move, that end is followed back past the window.
    // With a count of 2 and the bars 7-9, 14-18, 13-16, 12-15, 8-10, the window holds the last two
    // and its top is 15, on its first bar. Going back, 16 and then 18 are higher; the bar 7-9 is
    // below the low of 8 and ends the walk, so the top is 18 at bar 1.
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
        // Counts all bars added, not just those in the window: "the last three bars" looks back 3
        // but still expects 4.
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
    // The fall from 20 to 16 at bar 3 is what completes the up leg. Its top stays dated at bar 2,
    // where the price stood, not at the bar that confirmed it.
    ExpectSwing(result->move, {10, 0, 20, 2, Direction::Up});
    ASSERT_TRUE(result->inProgress.has_value());
    ExpectSwing(*result->inProgress, {15, 4, 20, 2, Direction::Down});

    // A turn of 10 % from 15 completes the down leg: it becomes the move.
    swing.Add({"", "d7", 7, 16.5, 16, 16.5, 0});
    // 16.5 is exactly 10 % above 15, so a turn equal to the threshold is enough. The two legs
    // share the low at bar 4: it ends the down leg and begins the new up leg.
    ExpectSwing(swing.Result()->move, {15, 4, 20, 2, Direction::Down});
    ExpectSwing(*swing.Result()->inProgress, {15, 4, 16.5, 6, Direction::Up});
}

TEST(ZigzagSwing, NoCompletedLegNoMove) {
    ZigzagSwing swing(10);
    // The widest rise here, from 10 to 10.9, is 9 % and stays below the threshold, so no leg has
    // even started.
    for (const PriceBar& bar : Bars({{10, 10.5}, {10.2, 10.8}, {10.1, 10.9}})) {
        swing.Add(bar);
    }
    EXPECT_FALSE(swing.Result().has_value());
    swing.Add({"", "d4", 4, 12.5, 11, 12, 0});  // 25 % up from 10: a leg starts, none completed
    EXPECT_FALSE(swing.Result().has_value());
}

// Every bar of `csv`, and the bad rows as "line N: message".
struct ReadResult {
    std::vector<PriceBar> bars;
    std::vector<std::string> bad;
    // Runs parallel to bars; a bad row adds an entry to neither.
    std::vector<TimeOrder> orders;  // the reader's order after each bar
    // Rows without a price are counted here and show up neither in bars nor in bad.
    long daysWithoutTrading = 0;
};

// A BadRow is caught inside the loop, so reading goes on with the next row. Any other error ends
// the read and reaches the caller, which is how the tests on whole-file errors see it through
// ErrorOf.
ReadResult ReadAll(const std::string& csv, const HistoryOptions& options = {}) {
    // The stream reads straight from the buffer of csv, so the string has to outlive it. fmemopen
    // takes a non-const pointer, hence the cast; the mode "rb" keeps the text from being written
    // to.
    std::FILE* in = fmemopen(const_cast<char*>(csv.data()), csv.size(), "rb");
    ReadResult result;
    {
        // The inner scope ends the reader before the stream it reads from is closed below.
        HistoryReader reader(in, "history.csv", options);
        PriceBar bar;
        for (;;) {
            try {
                if (!reader.Next(bar)) {
                    break;
                }
                result.bars.push_back(bar);
                // Asked after each bar because the answer changes on the way: a symbol's first bar
                // leaves it Unknown, and the second one settles it.
                result.orders.push_back(reader.Order());
            } catch (const BadRow& row) {
                std::string report = "line ";
                report.append(std::to_string(row.Line())).append(": ").append(row.Message());
                result.bad.push_back(report);
            }
        }
        // Taken after the loop, when the count covers the whole file, and before the reader goes
        // out of scope.
        result.daysWithoutTrading = reader.DaysWithoutTrading();
    }
    std::fclose(in);
    return result;
}

class HistoryReaderTest : public testing::Test {};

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
        // The binding names the fields of ReadResult in the order they are declared, so a field
        // added there has to be added here too.
        const auto [bars, bad, orders, days] = ReadAll(c.csv);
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
    const auto [bars, bad, orders, days] = ReadAll(
        "symbol,date,high,low,close\n"
        "A,2024-01-02,11,9,10\n"
        "A,2024-01-03,1x,9,10\n"
        "A,2024-01-04,9,11,10\n"
        "A,2024-01-02,11,9,10\n"
        "A,2024-01-04,11,9,12\n"
        "B,2024-01-02,21,19,20\n"
        "A,2024-01-05,11,9,10\n"
        "B,2024-01-03,22,20,21\n");
    // Line 6's close lies above its high: a data error of the source, read with the range
    // widened to take it in.
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_EQ(bars[0].symbol, "A");
    EXPECT_EQ(bars[1].line, 6);
    EXPECT_EQ(bars[1].high, 12);
    EXPECT_EQ(bars[1].low, 9);
    EXPECT_EQ(bars[3].symbol, "B");
    EXPECT_EQ(bars[3].line, 9);
    EXPECT_EQ(bad, (std::vector<std::string>{
                       "line 3: '1x' is not a number",
                       "line 4: the high is below the low",
                       "line 5: 2024-01-02 repeats the date of the bar before it",
                       "line 8: the rows of A must come together; sort the file by symbol and date",
                   }));
}

// The symbols whose rows have ended are known however many there are: a market of thousands,
// each seen again after all the others.
TEST_F(HistoryReaderTest, EverySymbolOfAMarketIsKnownOnceItsRowsHaveEnded) {
    std::string csv = "symbol,date,close\n";
    constexpr int kSymbols = 5000;
    for (int i = 0; i < kSymbols; ++i) {
        csv.append("S").append(std::to_string(i)).append(",2024-01-02,10\n");
    }
    for (int i = 0; i < kSymbols; i += 997) {
        csv.append("S").append(std::to_string(i)).append(",2024-01-03,10\n");
    }
    const auto [bars, bad, orders, days] = ReadAll(csv);
    EXPECT_EQ(bars.size(), static_cast<size_t>(kSymbols));
    ASSERT_EQ(bad.size(), 6u);
    EXPECT_EQ(bad.front(),
              "line 5002: the rows of S0 must come together; sort the file by symbol and date");
}

// Plain rows are read the short way, quoted ones the long way: a market of random rows, of
// good and bad cells alike, reads the same both ways, bar for bar and bad row for bad row.
TEST_F(HistoryReaderTest, TheShortWayReadsEveryRowAsTheLongWay) {
    std::mt19937 random(5);
    // Odd cells put in place of a good one now and then.
    const char* const odd[] = {"0",   "-1",  "",    "-",  "1e2", "abc", " 10", "10 ",
                               "1.5", "9.5", "12.", ".5", "7",   "200", "1,5", "0.0001"};
    const char* const symbols[] = {"A", "B", " C", "'D", "E"};
    std::vector<std::vector<std::string>> rows;
    for (int s = 0; s < 5; ++s) {
        for (int d = 1; d <= 28; ++d) {
            std::vector<std::string> row = {
                symbols[s], "2024-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d)};
            if (random() % 17 == 0) {
                row[1] = " " + row[1];
            }
            const double middle = 10 + static_cast<double>(random() % 400) / 100;
            for (const double price : {middle + 0.25, middle + 1, middle - 1, middle - 0.25}) {
                char text[32];
                std::snprintf(text, sizeof text, random() % 3 == 0 ? "%.0f" : "%.3f", price);
                row.emplace_back(text);
            }
            if (random() % 4 == 0) {
                row[2 + random() % 4] = odd[random() % std::size(odd)];
            }
            rows.push_back(row);
        }
    }
    std::string plain = "symbol,date,open,high,low,close\n";
    std::string quoted = plain;
    for (const std::vector<std::string>& row : rows) {
        for (size_t k = 0; k < row.size(); ++k) {
            plain.append(k ? "," : "").append(row[k]);
            quoted.append(k ? ",\"" : "\"").append(row[k]).append("\"");
        }
        plain += '\n';
        quoted += '\n';
    }
    HistoryOptions options;
    options.readOpen = true;
    const ReadResult shortWay = ReadAll(plain, options);
    const ReadResult longWay = ReadAll(quoted, options);
    ASSERT_EQ(shortWay.bars.size(), longWay.bars.size());
    EXPECT_GT(shortWay.bars.size(), 10u);
    for (size_t i = 0; i < shortWay.bars.size(); ++i) {
        const PriceBar& a = shortWay.bars[i];
        const PriceBar& b = longWay.bars[i];
        SCOPED_TRACE(testing::Message() << "line " << a.line);
        EXPECT_EQ(a.symbol, b.symbol);
        EXPECT_EQ(a.date, b.date);
        EXPECT_EQ(a.moment, b.moment);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.high, b.high);
        EXPECT_EQ(a.low, b.low);
        EXPECT_EQ(a.close, b.close);
        EXPECT_EQ(std::isnan(a.open), std::isnan(b.open));
        if (!std::isnan(a.open)) {
            EXPECT_EQ(a.open, b.open);
        }
    }
    EXPECT_EQ(shortWay.bad, longWay.bad);
    EXPECT_EQ(shortWay.daysWithoutTrading, longWay.daysWithoutTrading);
}

// The volume, asked for, is read from the column the header names so, the short way and the
// long; one that does not read costs its bar's volume, never the row; not asked for, none.
TEST_F(HistoryReaderTest, TheVolumeIsReadWhereAskedAndTheHeaderNamesIt) {
    struct Case {
        const char* header;
        const char* rows;
        std::vector<double> volumes;  // NaN: none
    } const cases[] = {
        {"日期,开盘,最高,最低,收盘,成交量",
         "2024-01-02,10,11,9,10.5,32000\n2024-01-03,10.5,12,10,11,\"28,100\"\n",
         {32000, 28100}},
        {"<DATE>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>",
         "20240102,10,11,9,10.5,5\n20240103,10.5,12,10,11,7\n",
         {5, 7}},
        {"t,o,h,l,c,v", "2024-01-02,10,11,9,10.5,1.5\n2024-01-03,10.5,12,10,11,2.5\n", {1.5, 2.5}},
        {"Date,Open,High,Low,Close,Vol.",
         "2024-01-02,10,11,9,10.5,10.2M\n2024-01-03,10.5,12,10,11,9\n",
         {std::nan(""), 9}},
        {"Date,Open,High,Low,Close,Turnover",
         "2024-01-02,10,11,9,10.5,5\n2024-01-03,10.5,12,10,11,7\n",
         {std::nan(""), std::nan("")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        HistoryOptions options;
        options.readVolume = true;
        const ReadResult read = ReadAll(std::string(c.header) + "\n" + c.rows, options);
        ASSERT_EQ(read.bars.size(), c.volumes.size());
        for (size_t i = 0; i < c.volumes.size(); ++i) {
            if (std::isnan(c.volumes[i])) {
                EXPECT_TRUE(std::isnan(read.bars[i].volume)) << read.bars[i].volume;
            } else {
                EXPECT_EQ(read.bars[i].volume, c.volumes[i]);
            }
        }
        const ReadResult unasked = ReadAll(std::string(c.header) + "\n" + c.rows, {});
        EXPECT_TRUE(std::isnan(unasked.bars.front().volume));
    }
}

TEST_F(HistoryReaderTest, AFileWithoutTheColumnsSaysWhatItFoundAndWhatToDo) {
    struct Case {
        const char* csv;
        const char* message;
    } const cases[] = {
        {"symbol,low,high\nA,1,2\n",
         "history.csv, line 1: the header names no date and no close column; it holds 'symbol', "
         "'low', 'high'"},
        {"日子;开;收\nx;1;2\n",
         "history.csv, line 1: no header names the date and close columns; the line read as one, "
         "separated by semicolons, holds '日子', '开', '收', of which '日子', '开', '收' are no "
         "column this program knows"},
        {"date,high,close\n2024-01-02,1,2\n",
         "history.csv: the header names a high but no low; name both, or neither for a file of "
         "closes"},
        {"date,close,hgih,low\n2024-01-02,1,2,0.5\n",
         "history.csv: the header names a low but no high ('hgih' is no column this program "
         "knows); name both, or neither for a file of closes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        EXPECT_EQ(testing_support::ErrorOf([&] { ReadAll(c.csv); }), c.message);
    }
}

TEST_F(HistoryReaderTest, ReadsOddRowsAsTradersFilesHaveThem) {
    struct Case {
        const char* name;
        std::string csv;
        std::vector<double> lows;  // of the bars read
        std::vector<double> highs;
        std::vector<std::string> bad;
        long daysWithoutTrading = 0;
    } const cases[] = {
        {"quoted thousands",
         "Date,High,Low,Close\n2024-01-02,\"10,015.00\",\"9,990.5\",10000\n",
         {9990.5},
         {10015},
         {}},
        {"an unquoted thousands separator shifts no column",
         "date,high,low,close\n2024-01-02,1,500,1400,1450\n",
         {},
         {},
         {"line 2: expected 4 fields but found 5; a number with a thousands separator must be "
          "quoted"}},
        {"a field quoted across lines, as a spreadsheet writes a note",
         "date,note,high,low,close\n2024-01-02,\"two\nlines, \"\"quoted\"\"\",11,9,10\n"
         "2024-01-03,x,12,10,11\n",
         {9, 10},
         {11, 12},
         {}},
        {"a bad row across lines is named by its first line",
         "date,high,low,close\n2024-01-02,11,9,10\n2024-01-03,\"1\n2\",10,11\n"
         "2024-01-04,13,11,12\n",
         {9, 11},
         {11, 13},
         {"line 3: '1\n2' is not a number"}},
        {"a trailing empty field is no column",
         "date,high,low,close\n2024-01-02,11,9,10,\n",
         {9},
         {11},
         {}},
        {"missing prices are days without a price",
         "date,high,low,close\n2024-01-02,11,.,10\n2024-01-03,-,9,10\n"
         "2024-01-04,11,9,null\n2024-01-05,11,NaN,10\n2024-01-06,--,9,10\n2024-01-07,11,,10\n"
         "2024-01-08,12,10,11\n",
         {10},
         {12},
         {},
         6},
        {"a day without trading",
         "date,open,high,low,close,volume\n2024-01-02,10,11,9,10,5\n"
         "2024-01-03,,,,,0\n2024-01-04,10,12,10,11,7\n",
         {9, 10},
         {11, 12},
         {},
         1},
        {"close only", "日期,收盘\n2024-01-02,10.5\n2024-01-03,11\n", {10.5, 11}, {10.5, 11}, {}},
        {"adjusted and turnover columns are ignored",
         "Date,Open,High,Low,Close,Adj Close,Volume,成交额\n2024-01-02,1,11,9,10,x,y,z\n",
         {9},
         {11},
         {}},
        {"a date that is no date",
         "date,high,low,close\n2024-02-30,11,9,10\n",
         {},
         {},
         {"line 2: '2024-02-30' is not a date"}},
        {"a name in GB18030 makes the file GB18030",
         "date,high,low,close,name\n2024-01-02,11,9,10,\xD6\xD0\n",
         {9},
         {11},
         {}},
        {"a stray byte in a file of UTF-8 is a bad row",
         "date,high,low,close,name\n2024-01-02,11,9,10,\xE4\xB8\xAD\n"
         "2024-01-03,12,10,11,\xFF\n2024-01-04,13,11,12,\xE4\xB8\xAD\n",
         {9, 11},
         {11, 13},
         {"line 3: the line is not valid UTF-8 text"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = ReadAll(c.csv);
        std::vector<double> lows;
        std::vector<double> highs;
        for (const PriceBar& bar : r.bars) {
            lows.push_back(bar.low);
            highs.push_back(bar.high);
        }
        EXPECT_EQ(lows, c.lows);
        EXPECT_EQ(highs, c.highs);
        EXPECT_EQ(r.bad, c.bad);
        EXPECT_EQ(r.daysWithoutTrading, c.daysWithoutTrading);
    }
}

// Past the rows read ahead to find the layout, a field quoted across lines joins its row too.
TEST_F(HistoryReaderTest, AFieldQuotedAcrossLinesIsOneRowAnywhereInTheFile) {
    std::string csv = "date,note,high,low,close\n";
    for (int i = 0; i < 900; ++i) {
        const int day = i % 28 + 1;
        const int month = i / 28 % 12 + 1;
        const int year = 1990 + i / (28 * 12);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        csv.append(date).append(i == 800 ? ",\"a note\nover \"\"two\"\" lines\"" : ",-");
        csv.append(",12,").append(i == 800 ? "7" : "10").append(",11\n");
    }
    const ReadResult r = ReadAll(csv);
    EXPECT_TRUE(r.bad.empty()) << r.bad.front();
    ASSERT_EQ(r.bars.size(), 900u);
    EXPECT_EQ(r.bars[800].low, 7);
    EXPECT_EQ(r.bars[801].low, 10);
}

// A reading asked to stop stops within a block, whatever its lines: here millions of blank
// lines after the rows, which the reader passes over without handing out a bar.
TEST_F(HistoryReaderTest, AStopAskedForEndsTheReadingAmongBlankLines) {
    std::string csv = "date,close\n2024-01-02,10\n2024-01-03,11\n";
    csv.append(8 << 20, '\n');
    csv.append("2024-01-04,12\n");
    std::FILE* in = fmemopen(csv.data(), csv.size(), "rb");
    std::stop_source stop;
    HistoryOptions options;
    options.stop = stop.get_token();
    HistoryReader reader(in, "blank.csv", options);
    PriceBar bar;
    ASSERT_TRUE(reader.Next(bar));
    ASSERT_TRUE(reader.Next(bar));
    stop.request_stop();
    try {
        reader.Next(bar);
        ADD_FAILURE() << "read on to " << bar.date;
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Cancelled) << e.Message();
    }
    std::fclose(in);
}

TEST_F(HistoryReaderTest, AcceptsDatesInTimeOrderEitherWayRound) {
    // Each list is in time order across a boundary that text order gets wrong.
    const std::vector<std::vector<std::string>> sequences = {
        {"9-Sep-03", "10-Sep-03", "1-Oct-03"},
        {"12/29/2023", "01/02/2024", "01/10/2024"},
        {"2024/1/9", "2024/1/10", "2024/2/1"},
        {"31-Dec-99", "3-Jan-00"},
        {"2024-01-02 11 AM", "2024-01-02 01 PM"},
        {"2024-11-03T01:30:00-04:00", "2024-11-03T01:10:00-05:00"},
        {"29.12.2023", "2.1.2024"},
        {"999999999", "1000000000"},
    };
    // The pair with offsets runs against its clock times: 01:30 at -04:00 is 05:30 UTC and 01:10
    // at -05:00 is 06:10 UTC, so the second is later. The pair 31-Dec-99 and 3-Jan-00 needs
    // two-digit years placed in the right century, and the last list needs its digits compared as
    // numbers.
    for (const auto& dates : sequences) {
        for (const bool newestFirst : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << dates.front() << (newestFirst ? " newest" : " oldest"));
            std::string csv = "date,high,low,close\n";
            for (size_t i = 0; i < dates.size(); ++i) {
                // The same dates are written from the back for a newest-first file, so both rounds
                // hold the same rows and differ only in direction.
                const std::string& date = newestFirst ? dates[dates.size() - 1 - i] : dates[i];
                csv.append("\"").append(date).append("\",11,9,10\n");
            }
            const ReadResult r = ReadAll(csv);
            EXPECT_EQ(r.bad, std::vector<std::string>{});
            ASSERT_EQ(r.bars.size(), dates.size());
            // The last entry is the one to check: the first bar alone cannot show a direction, and
            // each list has at least two dates.
            EXPECT_EQ(r.orders.back(),
                      newestFirst ? TimeOrder::NewestFirst : TimeOrder::OldestFirst);
            EXPECT_EQ(r.bars.front().date, newestFirst ? dates.back() : dates.front())
                << "the date as the file wrote it";
        }
    }
}

TEST_F(HistoryReaderTest, AFileThatCannotTellTheDayOrderAsksForIt) {
    // Both numbers before the year are 12 or less in both rows, so either could be the month and
    // nothing in the file decides it.
    const std::string csv = "date,high,low,close\n03/04/2024,11,9,10\n03/05/2024,11,9,10\n";
    EXPECT_EQ(testing_support::ErrorOf([&] { ReadAll(csv); }),
              "history.csv: the dates (03/04/2024 and those after it) could be month/day or "
              "day/month");
    const ReadResult dayFirst = ReadAll(csv, {{}, "%d/%m/%Y"});
    ASSERT_EQ(dayFirst.bars.size(), 2u);
    // Read day first, the rows are 3 April and 3 May, 30 days apart. Read month first they would
    // be 4 and 5 March, a single day, so a gap above 28 days proves that the given format was
    // used. Moments count milliseconds, 86,400,000 to a day.
    EXPECT_GT(dayFirst.bars[1].moment - dayFirst.bars[0].moment, 86'400'000L * 28);
    // A later date shows the order; the rows before it wait for it and keep their order.
    const ReadResult shown = ReadAll(std::string(csv).append("03/13/2024,11,9,10\n"));
    ASSERT_EQ(shown.bars.size(), 3u);
    // A row that had to wait still carries the line it was read from.
    EXPECT_EQ(shown.bars[0].line, 2);
    // 13 cannot be a month, so 03/13/2024 makes the file month/day, and the two waiting rows
    // become 4 and 5 March, one day apart.
    EXPECT_EQ(shown.bars[1].moment - shown.bars[0].moment, 86'400'000L);
    // The order the rows read ahead show is taken from the first row: a bad row among those
    // that would have waited is said in its place, after the rows above it.
    const ReadResult inPlace = ReadAll(
        "date,high,low,close\n01/02/2024,11,9,10\n01/02/2024,11,9,10\n02/02/2024,1x,9,10\n"
        "04/02/2024,11,9,10\n29/02/2024,11,9,10\n");
    ASSERT_EQ(inPlace.bars.size(), 3u);
    EXPECT_EQ(inPlace.bad,
              (std::vector<std::string>{"line 3: 01/02/2024 repeats the date of the bar before it",
                                        "line 4: '1x' is not a number"}));
    // 1 February to 4 February: the two bad rows between them leave no trace in the moments.
    EXPECT_EQ(inPlace.bars[1].moment - inPlace.bars[0].moment, 3 * 86'400'000L);
    // Rows read ahead that show both orders leave it to the rows, one by one.
    const ReadResult both = ReadAll(
        "date,high,low,close\n01/02/2024,11,9,10\n29/02/2024,11,9,10\n03/30/2024,11,9,10\n");
    EXPECT_EQ(both.bars.size(), 2u);
    EXPECT_EQ(both.bad, (std::vector<std::string>{"line 4: '03/30/2024' is not a date"}));
}

TEST_F(HistoryReaderTest, ASymbolStaysInOneTimeOrder) {
    const ReadResult r = ReadAll(
        "symbol,date,high,low,close\n"
        "A,2024-01-04,11,9,10\nA,2024-01-03,11,9,10\nA,2024-01-05,11,9,10\n"
        "A,2024-01-02,11,9,10\nB,2024-01-02,11,9,10\nB,2024-01-03,11,9,10\n");
    // The first two rows of A run backwards and fix its order. 2024-01-05 breaks it and is
    // refused; 2024-01-02 is then measured against 2024-01-03, the last row accepted, and fits.
    EXPECT_EQ(r.bad, (std::vector<std::string>{
                         "line 4: 2024-01-05 does not come before the date above it; the rows "
                         "of a newest-first file must stay newest first"}));
    // Five entries for six rows, since the refused one adds none. The order belongs to the symbol:
    // B starts again at Unknown and may run the other way from A.
    EXPECT_EQ(r.orders, (std::vector<TimeOrder>{TimeOrder::Unknown, TimeOrder::NewestFirst,
                                                TimeOrder::NewestFirst, TimeOrder::Unknown,
                                                TimeOrder::OldestFirst}));
}

// A file that never shows its day order is refused once so many rows have waited, not after
// keeping the whole file.
TEST_F(HistoryReaderTest, RowsWaitForTheDayOrderUpToABound) {
    std::string csv = "symbol,date,high,low,close\n";
    // Well past the bound, so that a reader which kept the whole file would be caught by the line
    // check below.
    const size_t rows = HistoryReader::kMostWaitingRows + 50000;
    for (size_t i = 0; i < rows; ++i) {
        // Each row has a symbol of its own, so the repeated date is no fault and the unsettled day
        // order is the only thing wrong with the file.
        csv.append("S").append(std::to_string(i)).append(",03/04/2024,11,9,10\n");
    }
    std::FILE* in = fmemopen(csv.data(), csv.size(), "rb");
    ASSERT_NE(in, nullptr);
    HistoryReader reader(in, "many.csv");
    PriceBar bar;
    // A read that ends without an error yields "no error", which fails the check on the message
    // below instead of reading an empty optional.
    const std::string error = testing_support::ErrorOf([&] {
                                  while (reader.Next(bar)) {
                                  }
                              }).value_or("no error");
    EXPECT_TRUE(
        error.starts_with("many.csv: the dates (03/04/2024 and those after it) could be "
                          "month/day or day/month"))
        << error;
    // The 2 allows for the header line and for the one row that goes over the bound.
    EXPECT_LE(reader.Line(), static_cast<long>(HistoryReader::kMostWaitingRows) + 2)
        << "read on after the bound";
    std::fclose(in);
}

TEST_F(HistoryReaderTest, ReadsAnotherEncodingWhenToldIt) {
    // 日期,最高,最低,收盘 in GB18030.
    const std::string csv =
        "\xC8\xD5\xC6\xDA,\xD7\xEE\xB8\xDF,\xD7\xEE\xB5\xCD,\xCA\xD5\xC5\xCC\n"
        "2024-01-02,11,9,10\n";
    EXPECT_EQ(ReadAll(csv).bars.size(), 1u) << "found from the text";
    EXPECT_EQ(ReadAll(csv, {"GB18030", {}}).bars.size(), 1u);
    // The bytes that cannot be read stand in the header, so this ends the read; in a later row the
    // same message would cost only that row.
    EXPECT_EQ(testing_support::ErrorOf([&] {
                  ReadAll(csv, {"UTF-8", {}});
              }),
              "history.csv, line 1: the line is not valid UTF-8 text")
        << "an encoding given is the one read";
}

// The lookback swing worked out the slow way: every bar of the window compared, then a first
// end on the window's first bar followed back bar by bar while the prices stay within the move.
Swing NaiveLookback(const std::vector<PriceBar>& bars, size_t count) {
    // The comparison comes first because the sizes are unsigned: 3 bars less a count of 5 would
    // wrap to a huge index. There must be at least one bar and a count of at least 1, as
    // bars[first] is read without a check.
    const size_t first = bars.size() > count ? bars.size() - count : 0;
    size_t low = first;
    size_t high = first;
    for (size_t i = first; i < bars.size(); ++i) {
        // "Or equal" makes the later of two equal extremes win, here and for the high below.
        if (bars[i].low <= bars[low].low) {
            low = i;
        }
        if (bars[i].high >= bars[high].high) {
            high = i;
        }
    }
    // A fall that starts on the window's first bar may have begun earlier, so its top is looked
    // for further back, until a bar goes below the low of the move.
    if (high == first && low > high) {
        // The index is tested before it is lowered, so the body sees first - 1 down to 0, and a
        // window that starts at bar 0 skips the loop.
        for (size_t i = first; i-- > 0 && bars[i].low >= bars[low].low;) {
            // Strictly higher, unlike in the window: going back, an equal top is an older one and
            // must not replace the one found.
            if (bars[i].high > bars[high].high) {
                high = i;
            }
        }
    } else if (low == first && low <= high) {
        // The mirror image for a rise, ended by a bar that goes above the high. A window whose
        // first bar holds both extremes comes here too, as that counts as an up move.
        for (size_t i = first; i-- > 0 && bars[i].high <= bars[high].high;) {
            if (bars[i].low < bars[low].low) {
                low = i;
            }
        }
    }
    return {{bars[low].low, bars[low].date, static_cast<long>(low)},
            {bars[high].high, bars[high].date, static_cast<long>(high)},
            low <= high ? Direction::Up : Direction::Down};
}

TEST(SymbolSwing, TheLookbackAgreesWithANaiveWindowInEitherOrder) {
    unsigned seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245 + 12345;
        return (seed >> 16) % 1000;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<PriceBar> bars;
        const size_t length = 1 + next() % 60;
        double price = 100;
        for (size_t i = 0; i < length; ++i) {
            price += (static_cast<double>(next() % 9) - 4) / 2;  // ties are frequent
            const double low = price - static_cast<double>(next() % 3);
            // Dates as long as a date, a weekday and a time written out, some of them: the
            // swing keeps short ones by value and long ones apart.
            std::string date = std::string("d").append(std::to_string(i));
            date.append(i % 3 == 0 ? 30 + i % 20 : 0, '.');
            bars.push_back({"", date, static_cast<Moment>(i),
                            price + static_cast<double>(next() % 3), low, price, 0});
        }
        const size_t count = 1 + next() % 70;
        const Swing expected = NaiveLookback(bars, count);
        for (const bool newestFirst : {false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << (newestFirst ? " newest" : ""));
            SymbolSwing swing(SwingRule{static_cast<long>(count), std::nullopt});
            for (size_t i = 0; i < bars.size(); ++i) {
                const PriceBar& bar = newestFirst ? bars[bars.size() - 1 - i] : bars[i];
                swing.Add(bar, i == 0        ? TimeOrder::Unknown
                               : newestFirst ? TimeOrder::NewestFirst
                                             : TimeOrder::OldestFirst);
            }
            const auto result = swing.Result();
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(result->move.low.bar, expected.low.bar);
            EXPECT_EQ(result->move.low.date, expected.low.date);
            EXPECT_EQ(result->move.high.bar, expected.high.bar);
            EXPECT_EQ(result->move.high.date, expected.high.date);
            EXPECT_EQ(result->move.direction, expected.direction);
            EXPECT_EQ(result->lastClose, bars.back().close);
            EXPECT_EQ(result->bars, static_cast<long>(bars.size()));
        }
    }
}

TEST(SymbolSwing, TheZigzagReadsANewestFirstFileBackwards) {
    const auto bars = Bars({{10, 11}, {12, 16}, {18, 20}, {16, 19}, {15, 16}, {15.5, 16.4}});
    SymbolSwing swing(SwingRule{0, 10.0});
    for (size_t i = 0; i < bars.size(); ++i) {
        swing.Add(bars[bars.size() - 1 - i], i == 0 ? TimeOrder::Unknown : TimeOrder::NewestFirst);
    }
    const auto result = swing.Result();
    ASSERT_TRUE(result.has_value());
    // The same move as the oldest-first zigzag test finds for these bars, with indexes again
    // counted from the oldest.
    ExpectSwing(result->move, {10, 0, 20, 2, Direction::Up});
    EXPECT_EQ(result->lastClose, 16.4);
}

TEST(LookbackSwing, AHugeLookbackCostsNoMoreThanTheBarsRead) {
    auto run = [] {
        // The largest value of a signed 32-bit integer: far more bars than the four added.
        LookbackSwing swing(2147483647);
        for (const PriceBar& bar : Bars({{10, 11}, {9, 10}, {12, 15}, {13, 14}})) {
            swing.Add(bar);
        }
        return swing.Result();
    };
    const long growth = testing_support::PeakMemoryGrowth([&] { run(); });
    EXPECT_GE(growth, 0) << "the work failed";
    // 64 << 20 is 64 MiB, ample room for four bars.
    EXPECT_LT(growth, 64 << 20) << "a window the size of the lookback would take gigabytes";
    // Run a second time because the measured call drops its result; this shows that the huge
    // lookback also finds the right move.
    ExpectSwing(run()->move, {9, 1, 15, 2, Direction::Up});
}

TEST(ZigzagSwing, ATieWithTheTopDoesNotEraseALegThatTurned) {
    ZigzagSwing swing(30);
    // Up from 10 to 20; the next bar ties the top and falls to 10, half the top.
    for (const PriceBar& bar : Bars({{10, 11}, {15, 20}, {10, 20}})) {
        swing.Add(bar);
    }
    const auto result = swing.Result();
    ASSERT_TRUE(result.has_value());
    // The top stays at bar 1 although bar 2 reaches 20 as well; the lookback would take the later
    // of the two. Moving it to bar 2 would restart the leg at the bar whose fall to 10, 50 %
    // against a threshold of 30 %, has just completed it.
    ExpectSwing(result->move, {10, 0, 20, 1, Direction::Up});
    ExpectSwing(*result->inProgress, {10, 2, 20, 1, Direction::Down});
}

TEST(LineReader, AFileCutShortWhileReadIsAnError) {
    testing_support::ScratchDir scratch;
    std::string content;
    while (content.size() < (1 << 20)) {
        content += "2024-01-02,11,9,10\n";
    }
    const auto path = scratch.Write("cut.csv", content);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    LineReader lines(in, "cut.csv");
    // One line is read before the file is cut, so the reader has already begun on the longer file.
    ASSERT_TRUE(lines.Next());
    // Leaves 307,200 of just over a million bytes. At 19 bytes a row the cut falls inside a row,
    // and the reader must report an error rather than pass off the shorter file as complete.
    std::filesystem::resize_file(path, 300 << 10);
    const auto error = testing_support::ErrorOf([&] {
        while (lines.Next()) {
        }
    });
    std::fclose(in);
    EXPECT_EQ(error, "Cannot read cut.csv: the file was cut short while it was read");
}

// A file of many symbols, with their names: the first is read unless another is asked for,
// and every symbol is listed with its name for the window to offer.
TEST(FirstSymbolSwing, ReadsTheSymbolAskedForAndListsTheOthersWithTheirNames) {
    testing_support::ScratchDir scratch;
    const auto path = scratch.Write("market.csv",
                                    "代码,名称,日期,开盘,最高,最低,收盘\n"
                                    "600519,贵州茅台,2024-01-02,10,11,9,10\n"
                                    "600519,贵州茅台,2024-01-03,10,15,10,14\n"
                                    "000001,平安银行,2024-01-02,20,21,19,20\n"
                                    "000001,平安银行,2024-01-03,20,20,12,13\n"
                                    "bad row\n"
                                    "300750,宁德时代,2024-01-02,30,33,29,31\n");
    const HistoryMove first = FirstSymbolSwing(path.string());
    EXPECT_EQ(first.swing.symbol, "600519");
    EXPECT_EQ(first.name, "贵州茅台");
    EXPECT_DOUBLE_EQ(first.swing.move.high.price, 15);
    EXPECT_EQ(first.skippedRows, 0) << "a bad row past the symbol read is not its";
    ASSERT_EQ(first.symbols.size(), 3u);
    EXPECT_EQ(first.symbols[1].symbol, "000001");
    EXPECT_EQ(first.symbols[1].name, "平安银行");
    EXPECT_EQ(first.symbols[2].name, "宁德时代");

    const HistoryMove second = FirstSymbolSwing(path.string(), {}, "000001");
    EXPECT_EQ(second.swing.symbol, "000001");
    EXPECT_EQ(second.name, "平安银行");
    EXPECT_DOUBLE_EQ(second.swing.move.low.price, 12);
    EXPECT_DOUBLE_EQ(second.swing.move.high.price, 21);
    EXPECT_EQ(second.swing.lastBars.size(), 2u);
    EXPECT_EQ(second.symbols.size(), 3u);

    EXPECT_EQ(testing_support::ErrorOf([&] { FirstSymbolSwing(path.string(), {}, "999999"); }),
              path.string() + " holds no rows of 999999");
}

// A stock renamed is listed by its latest name, its former ones kept to be found by, in
// either order of the file; the move read takes the latest name too.
TEST(FirstSymbolSwing, ARenamedSymbolIsListedByItsLatestName) {
    testing_support::ScratchDir scratch;
    const std::string header = "代码,名称,日期,开盘,最高,最低,收盘\n";
    const std::vector<std::string> rows{
        "000938,清华紫光,1999-11-04,10,11,9,10\n", "000938,紫光股份,2006-01-04,10,15,10,14\n",
        "000938,紫光股份,2024-01-03,10,15,10,14\n", "600519,贵州茅台,2024-01-02,20,21,19,20\n"};
    const std::string oldestFirst = header + rows[0] + rows[1] + rows[2] + rows[3];
    const std::string newestFirst = header + rows[2] + rows[1] + rows[0] + rows[3];
    for (const std::string& text : {oldestFirst, newestFirst}) {
        const HistoryMove move = FirstSymbolSwing(scratch.Write("market.csv", text).string());
        ASSERT_EQ(move.symbols.size(), 2u);
        EXPECT_EQ(move.symbols[0].name, "紫光股份");
        EXPECT_EQ(move.symbols[0].formerNames, std::vector<std::string>{"清华紫光"});
        EXPECT_TRUE(move.symbols[1].formerNames.empty());
        EXPECT_EQ(move.name, "紫光股份");
    }
}

// A file the reader cannot read alone is shown to the user as cells, in the encoding its text
// shows or the one named; the roles the user then gives its columns read it.
TEST(PreviewOf, ShowsTheFirstLinesAsCellsAndTheRolesGivenReadTheFile) {
    testing_support::ScratchDir scratch;
    // GB18030: "日期" and "收盘" as Chinese trading software writes them, tab separated.
    const std::string gbk = "\xC8\xD5\xC6\xDA\t\xCA\xD5\xC5\xCC\n2024-01-02\t10.5\n";
    const FilePreview chinese = PreviewOf(scratch.Write("gbk.txt", gbk).string(), std::nullopt);
    EXPECT_EQ(chinese.encoding, "GB18030");
    EXPECT_EQ(chinese.rows,
              (std::vector<std::vector<std::string>>{{"日期", "收盘"}, {"2024-01-02", "10.5"}}));
    EXPECT_EQ(chinese.columns, 2u);
    // A line of notes does not decide the separator; a name given is read in.
    const std::string latin =
        "Kurs\xE4nderung\n02.01.2024;11,5;12;10;\"11\"\n"
        "03.01.2024;11;13;9;12\n";
    const auto file = scratch.Write("latin.csv", latin);
    const FilePreview named = PreviewOf(file.string(), std::string("WINDOWS-1252"));
    EXPECT_EQ(named.encoding, "WINDOWS-1252");
    ASSERT_EQ(named.rows.size(), 3u);
    EXPECT_EQ(named.rows[0], std::vector<std::string>{"Kursänderung"});
    EXPECT_EQ(named.rows[1], (std::vector<std::string>{"02.01.2024", "11,5", "12", "10", "11"}));
    EXPECT_EQ(named.columns, 5u);

    // Headerless rows in an order no position rule gives: read as the user names them.
    const auto odd = scratch.Write("odd.csv",
                                   "2024-01-02,x,9,11,10\n2024-01-03,x,10,15,14\n"
                                   "2024-01-04,x,12,14,13\n");
    const HistoryMove move = FirstSymbolSwing(
        odd.string(),
        ReadingChoices{.columns = std::vector<std::string>{"date", "-", "low", "high", "close"}});
    EXPECT_DOUBLE_EQ(move.swing.move.low.price, 9);
    EXPECT_DOUBLE_EQ(move.swing.move.high.price, 15);
    EXPECT_DOUBLE_EQ(move.swing.lastClose, 13);
    EXPECT_THROW(PreviewOf((scratch.Path() / "none.csv").string(), std::nullopt), Error);
}

// The bars kept are the last ones in time order, whichever way round the file runs, and a
// history longer than the bound says it was cut.
TEST(LastBars, KeepsTheLatestInTimeOrderEitherWayRound) {
    struct Case {
        size_t most;
        int added;
        TimeOrder order;
    };
    for (const Case c : {Case{5, 3, TimeOrder::OldestFirst}, Case{5, 5, TimeOrder::OldestFirst},
                         Case{5, 13, TimeOrder::OldestFirst}, Case{5, 13, TimeOrder::NewestFirst},
                         Case{1, 4, TimeOrder::OldestFirst}, Case{0, 2, TimeOrder::OldestFirst}}) {
        LastBars kept(c.most);
        for (int i = 0; i < c.added; ++i) {
            // Newest first, the file's first row is its latest bar.
            const int day = c.order == TimeOrder::OldestFirst ? i : c.added - 1 - i;
            PriceBar bar;
            bar.date = std::string("d").append(std::to_string(day));
            bar.close = day;
            kept.Add(bar, c.order);
        }
        std::vector<std::string> expected;
        for (int day = std::max(0, c.added - static_cast<int>(c.most)); day < c.added; ++day) {
            expected.push_back(std::string("d").append(std::to_string(day)));
        }
        std::vector<std::string> dates;
        EXPECT_EQ(kept.Cut(), static_cast<size_t>(c.added) > c.most);
        for (const PriceBarShown& bar : kept.Take()) {
            dates.push_back(bar.date);
        }
        EXPECT_EQ(dates, expected) << c.most << " of " << c.added;
        EXPECT_TRUE(kept.Take().empty()) << "taken once";
    }
}

// The window is given a long history whole, not its last year: a move that began on its first
// bar can be seen.
TEST(FirstSymbolSwing, KeepsEveryBarOfALongHistory) {
    testing_support::ScratchDir scratch;
    std::string rows = "date,high,low,close\n";
    constexpr int kDays = 3000;
    for (int day = 0; day < kDays; ++day) {
        const double close = 1000 - day * 0.25;  // a fall from the first bar on
        char line[96];
        std::snprintf(line, sizeof line, "%d-%02d-%02d,%.2f,%.2f,%.2f\n", 2000 + day / 300,
                      day / 25 % 12 + 1, day % 25 + 1, close + 1, close - 1, close);
        rows += line;
    }
    const HistoryMove move = FirstSymbolSwing(scratch.Write("long.csv", rows).string());
    ASSERT_EQ(move.swing.lastBars.size(), static_cast<size_t>(kDays));
    EXPECT_EQ(move.swing.lastBars.front().date, "2000-01-01");
    EXPECT_EQ(move.swing.lastBars.back().close, 1000 - (kDays - 1) * 0.25);
}

// A reading asked to stop ends with an error of its own kind, which nobody is shown: the window
// asked for another file, or is closing.
TEST(FirstSymbolSwing, AReadingAskedToStopEndsAtOnce) {
    testing_support::ScratchDir scratch;
    std::string rows = "date,high,low,close\n";
    for (int day = 0; day < 20000; ++day) {
        rows += "2024-01-02,11,9,10\n";  // repeated dates: bad rows, read past
    }
    const auto path = scratch.Write("long.csv", rows);
    std::stop_source stop;
    stop.request_stop();
    try {
        FirstSymbolSwing(path.string(), {}, std::nullopt, stop.get_token());
        ADD_FAILURE() << "read to its end";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Cancelled) << e.Message();
    }
}

}  // namespace
}  // namespace kestova
