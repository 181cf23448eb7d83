// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels --history on files as trading software, vendors, exchanges and brokers'
// terminals export them (tests/cli/data/exports), read as they come.

#include <string>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

TEST_F(CliTest, ExportsOfEveryShapeReadAsTheyCome) {
    struct Case {
        const char* file;
        std::vector<std::string> args;
        // The move as the CSV row gives it: symbol (where the file has them), direction, low
        // date, low, high date, high, price.
        const char* move;
        const char* err;
    } const cases[] = {
        {"trading_client.txt",
         {},
         "up,2024-01-02,1703,2024-01-03,1790,1760,",
         "kestova-levels: trading_client.txt is not UTF-8 text: read as GB18030 (--encoding names "
         "another)\n"
         "kestova-levels: trading_client.txt, line 1 passed over: 600519 贵州茅台 日线 前复权\n"
         "kestova-levels: trading_client.txt, line 6 passed over: 数据来源:交易软件\n"},
        {"minute.txt", {}, "up,2024-01-02T09:31:00,9.8,2024-01-02T09:32:00,11,10.5,", ""},
        {"brackets.csv", {}, "SBER,up,2024-01-02,268,2024-01-03,280,275,", ""},
        {"kline.csv", {}, "up,2024-01-02,41500,2024-01-03,45500,44500,", ""},
        {"snapped.csv", {}, "up,2024-01-03,2210.25,2024-01-04,2400,2400,", ""},
        {"index.csv", {}, "up,2024-01-02,9.9,2024-01-03,11.9,11.2,", ""},
        {"headerless.txt",
         {},
         "up,2009-10-13,1060.32,2009-10-14,1080,1072,",
         "kestova-levels: headerless.txt has no header line: its columns are taken by position, "
         "date, open, high, low, close (--columns names them otherwise)\n"},
        {"european.csv", {}, "down,2022-02-24,1.111,2022-02-23,1.142,1.119,", ""},
        {"wrapped.txt",
         {},
         "up,2022-02-22T14:26:00,1.1329,2022-02-22T14:27:00,1.135,1.1348,",
         "kestova-levels: wrapped.txt has no header line: its columns are taken by position, "
         "date, open, high, low, close (--columns names them otherwise)\n"},
        {"chinese_dates.csv", {}, "up,2012-03-21,9.5,2012-03-22,12,11.8,", ""},
        {"us_hour.csv", {}, "up,2017-12-18,99,2017-12-19,105,104,", ""},
        {"suspended.csv",
         {},
         "000938,up,2024-01-02,9.9,2024-01-04,11.5,11.2,",
         "kestova-levels: 1 row without prices (days without trading) passed over\n"},
        {"guarded.csv", {}, "000938,up,2024-01-02,9.9,2024-01-03,11.5,11.2,", ""},
        {"columns.csv",
         {"--columns", "date,name,open,high,low,close"},
         "up,2024-01-02,9.9,2024-01-03,11.5,11.2,",
         "kestova-levels: columns.csv, line 1 passed over: a|b\n"},
        {"investing_pt.csv", {}, "up,2024-01-02,124800,2024-01-03,128100,127455,", ""},
        {"multirow.csv",
         {},
         "up,2024-01-01,42100,2024-01-02,45200,44950.5,",
         "kestova-levels: multirow.csv, line 2 passed over: Ticker,BTC-USD,BTC-USD,BTC-USD,"
         "BTC-USD,BTC-USD\nkestova-levels: multirow.csv, line 3 passed over: Datetime,,,,,\n"},
        {"padded.txt", {}, "up,2025-03-14,0.98,2025-03-17,1.01,1.005,", ""},
        {"nasdaq.csv", {}, "up,2024-01-22,995,2024-01-23,1040,1029.05,", ""},
        {"series.csv",
         {},
         "down,2024-01-03,4704.81,2024-01-02,4742.83,4704.81,",
         "kestova-levels: 1 row without prices (days without trading) passed over\n"},
        {"preamble.csv",
         {},
         "down,2024-01-03,1.092,2024-01-02,1.1045,1.0925,",
         "kestova-levels: preamble.csv, line 1 passed over: Instrument: EURUSD\n"
         "kestova-levels: preamble.csv, line 2 passed over: Period: Daily\n"},
        {"mixed_dates.csv", {}, "up,2023-03-11,9,2023-11-28,12,11,", ""},
        {"old_mac.csv", {}, "up,2024-01-17,180.3,2024-01-18,189.14,188.63,", ""},
        {"excel_es_1252.csv",
         {},
         "up,2024-01-12,10.05,2024-01-16,10.6,10.52,",
         "kestova-levels: excel_es_1252.csv is not UTF-8 text: read as WINDOWS-1252 (--encoding "
         "names another)\n"},
        {"binance_kline.csv",
         {},
         "down,2024-01-03,40750,2024-01-02,45879.63,44151.1,",
         "kestova-levels: binance_kline.csv, line 1: the columns 'close_time' are no column this "
         "program knows: passed over\n"},
        {"tradingview.csv",
         {},
         "down,2024-01-05,180.17,2024-01-02,188.44,185.56,",
         "kestova-levels: tradingview.csv, line 1: the columns 'Value Area High', 'Value Area "
         "Low', 'Lower Bollinger Band' are no column this program knows: passed over\n"},
        // What data services' interfaces and data-frame libraries return.
        {"polygon_aggs.json",
         {},
         "down,2024-01-05T05:00:00Z,180.17,2024-01-02T05:00:00Z,188.44,181.18,",
         ""},
        {"alphavantage_daily.json", {}, "down,2024-01-05,160.24,2024-01-02,163.49,160.86,", ""},
        {"twelvedata.json",
         {},
         "up,2024-01-03T10:00:00,1.0877,2024-01-03T11:00:00,1.0945,1.0899,",
         ""},
        {"pandas_split.json", {}, "up,2024-01-02,9.8,2024-01-04,11.7,10.5,", ""},
        {"pandas_columns.json", {}, "up,2024-01-02,9.8,2024-01-04,11.7,10.5,", ""},
        {"binance_klines.json",
         {},
         "down,2024-01-03,40750,2024-01-02,45879.63,44151.1,",
         "kestova-levels: binance_klines.json has no header line: its columns are taken by "
         "position, date, open, high, low, close (--columns names them otherwise)\n"},
        {"records.jsonl", {}, "600519,down,2024-01-03,1676.33,2024-01-02,1718.19,1694,", ""},
        {"korean_cp949.csv",
         {},
         "down,2024-01-04,71500,2024-01-02,75300,71700,",
         "kestova-levels: korean_cp949.csv is not UTF-8 text: read as CP949 (--encoding names "
         "another)\n"},
        {"taiwan_big5.csv",
         {},
         "down,2024-01-04,576,2024-01-02,593,580,",
         "kestova-levels: taiwan_big5.csv is not UTF-8 text: read as BIG5 (--encoding names "
         "another)\n"
         "kestova-levels: taiwan_big5.csv, line 1: the columns '漲跌價差' are no column this "
         "program knows: passed over\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args{
            "--history", kTestData + "/exports/" + c.file, "--format", "csv", "--ratios", "0.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // The row after the header, past the symbol a file of one instrument goes by.
        const size_t row = r.out.find('\n') + 1;
        const std::string stem = fs::path(c.file).stem().string() + ",";
        const size_t move =
            r.out.compare(row, stem.size(), stem) == 0 && std::string(c.move).rfind(stem, 0) != 0
                ? row + stem.size()
                : row;
        EXPECT_EQ(r.out.substr(move, std::string(c.move).size()), c.move) << r.out;
        // The messages name the file as it was given: here without its folder.
        std::string err = r.err;
        const std::string folder = kTestData + "/exports/";
        for (size_t at = err.find(folder); at != std::string::npos; at = err.find(folder)) {
            err.erase(at, folder.size());
        }
        EXPECT_EQ(err, c.err);
    }
}

// Cells right of the header's columns (a user's notes and sums beside the history in a
// spreadsheet) are passed over and said once, the rows read by the header's columns.
TEST_F(CliTest, CellsBesideTheHistoryArePassedOver) {
    const Result r = Run({"--history", "-", "--format", "csv", "--ratios", "0.5"},
                         "date,high,low,close\n2024-01-02,11,9,10\n2024-01-03,12,10,11,,sum,21\n"
                         "2024-01-04,13,11,12,,note: ex-dividend\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("up,2024-01-02,9,2024-01-04,13,12,"), std::string::npos) << r.out;
    EXPECT_EQ(r.err,
              "kestova-levels: standard input, line 3: cells right of the header's columns passed "
              "over (here and in the rows after it that have them)\n");
}

// Adjusted or vendor-fixed prices are the prices of a file without plain ones; beside plain
// ones they are passed over. Either is said.
TEST_F(CliTest, AdjustedPricesAreReadWhereTheFileHasNoPlainOnes) {
    struct Case {
        const char* header;
        const char* move;
        const char* err;
    } const cases[] = {
        {"Date,Open,High,Low,Adj Close,Volume", "up,2024-01-02,9,2024-01-03,12,11.5,",
         "kestova-levels: standard input, line 1: 'Adj Close' read as the close: the file has "
         "no plain one\n"},
        {"<DATE>,<OpenFixed>,<HighFixed>,<LowFixed>,<CloseFixed>,<VOL>",
         "up,2024-01-02,9,2024-01-03,12,11.5,",
         "kestova-levels: standard input, line 1: '<OpenFixed>', '<HighFixed>', '<LowFixed>', "
         "'<CloseFixed>' read as the open, high, low, close: the file has no plain ones\n"},
        {"date,open,high_adj,low_adj,close,volume", "up,2024-01-02,9,2024-01-03,12,11.5,",
         "kestova-levels: standard input, line 1: 'high_adj', 'low_adj' read as the high, low: "
         "the file has no plain ones\n"},
        // The plain close is the close; its adjusted twin (a dividend's worth lower) is not.
        {"Date,Open,High,Low,Adj Close,Close", "up,2024-01-02,9,2024-01-03,12,12,",
         "kestova-levels: standard input, line 1: 'Adj Close' passed over: the plain close is "
         "read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const Result r = Run(
            {"--history", "-", "--format", "csv", "--ratios", "0.5"},
            std::string(c.header) + "\n20240102,10,11,9,10.5,10.6\n20240103,10.5,12,10,11.5,12\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.move), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
}

// A --columns the program suggests reads the file when followed; where no reading of the
// columns fits (series side by side), none is suggested.
TEST_F(CliTest, ASuggestedColumnsOptionReadsTheFile) {
    const std::string german =
        "Datum;Er\xC3\xB6"
        "ffnung;Hoch Kurs;Tief Kurs;Schluss Kurs\n02.01.2024;10,5;11,25;9,75;11,0\n"
        "03.01.2024;11,0;12,5;10,5;12,0\n";
    const Result refused = Run({"--history", "-"}, german);
    EXPECT_EQ(refused.status, 2);
    const size_t at = refused.err.find("--columns ");
    ASSERT_NE(at, std::string::npos) << refused.err;
    const std::string columns =
        refused.err.substr(at + 10, refused.err.find(' ', at + 10) - at - 10);
    const Result followed =
        Run({"--history", "-", "--columns", columns, "--format", "csv", "--ratios", "0.5"}, german);
    EXPECT_EQ(followed.status, 0) << followed.err;
    EXPECT_NE(followed.out.find("up,2024-01-02,9.75,2024-01-03,12.5,12,"), std::string::npos)
        << followed.out;

    const Result series = Run({"--history", "-"},
                              "Date,EURUSD,GBPUSD,USDJPY,AUDUSD\n2024-01-02,1.0940,1.2710,141.20,"
                              "0.6810\n2024-01-03,1.0920,1.2650,142.10,0.6740\n");
    EXPECT_EQ(series.status, 2);
    EXPECT_EQ(series.err.find("--columns"), std::string::npos) << series.err;
}

// Every message that stops a run names the line, what was found and what to do.
TEST_F(CliTest, WhatStopsARunSaysWhatToDo) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {"JSON cut short",
         "[{\"date\": \"2024-01-02\", \"close\": 10},\n{\"date\": \"2024-01-03\", \"clo",
         {},
         "kestova-levels: standard input starts as JSON but is not JSON at line 2, column 28 "
         "(syntax error while parsing object key - invalid string: missing closing quote): "
         "export it again, or as CSV.\n"},
        {"JSON of no table",
         "{\"status\": \"error\", \"message\": \"API key invalid\"}\n",
         {},
         "kestova-levels: standard input is JSON without a table of bars (records of a date and "
         "prices): export the history as CSV.\n"},
        {"no header understood",
         "a;b;c\nx;y;z\nq;r;s\nt;u;v\nw;v;x\nk;l;m\nn;o;p\n",
         {},
         "kestova-levels: standard input, line 1: no header names the date and close columns; "
         "the line read as one, separated by semicolons, holds 'a', 'b', 'c', of which 'a', 'b', "
         "'c' are no column this program knows; name the columns by position with --columns, "
         "for example --columns date,close,-\n"},
        {"a repeated date",
         "date,high,low,close\n2024-01-02,11,9,10\n2024-01-02,11,9,10\n",
         {},
         "kestova-levels: standard input, line 3: 2024-01-02 repeats the date of the bar before "
         "it. Stopped here; "
         "--skip-bad passes over such rows.\n"},
        {"an extra column whose row does not read whole without it",
         "date,high,low,close\n2024-01-02,11,9,12,7\n",
         {},
         "kestova-levels: standard input, line 2: expected 4 fields but found 5. Stopped here; "
         "--skip-bad passes "
         "over such rows.\n"},
        {"a thousands separator",
         "date,high,low,close\n2024-01-02,1,500,9,10\n",
         {},
         "kestova-levels: standard input, line 2: expected 4 fields but found 5; a number with a "
         "thousands "
         "separator must be quoted. Stopped here; --skip-bad passes over such rows.\n"},
        {"a date in a format to give",
         "date,high,low,close\n2022-02-22 14.30,11,9,10\n",
         {},
         "kestova-levels: standard input, line 2, column date: '2022-02-22 14.30' is not a date. "
         "Stopped here; --date-format "
         "%Y-%m-%d %H.%M reads the file's dates.\n"},
        {"a date of no format known",
         "date,high,low,close\nabc,11,9,10\n",
         {},
         "kestova-levels: standard input, line 2, column date: 'abc' is not a date. Stopped here; "
         "--date-format names the "
         "dates' format, in strptime's terms.\n"},
        {"a price of 0 on a day that traded is passed over",
         "date,high,low,close\n2024-01-02,11,0,10\n",
         {},
         "kestova-levels: 1 row with prices at or below 0 (a history adjusted backwards) passed "
         "over\nkestova-levels: standard input holds no usable bar.\n"},
        {"--columns without a close",
         "2024-01-02,1,2\n",
         {"--columns", "date,open,high"},
         "kestova-levels: --columns names the columns by position and needs date and close, for "
         "example date,open,high,low,close,volume.\n"
         "Try 'kestova-levels --help' for more information.\n"},
        {"--columns without --history",
         "",
         {"--batch", "-", "--columns", "date,close"},
         "kestova-levels: --columns goes with --history.\n"
         "Try 'kestova-levels --help' for more information.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        if (args.empty() || args[0] != "--batch") {
            args.insert(args.begin(), {"--history", "-"});
        }
        const Result r = Run(args, c.file);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
    }
}

// A refusal names the file, the line and what it found, and the option it advises reads the
// file right when it is followed.
TEST_F(CliTest, ARefusalsRemedyReadsTheFileWhenFollowed) {
    // Each case runs twice on the same file: first without --columns, which must be refused with
    // the exact text, then with the advised --columns, which must give the right move.
    struct Case {
        const char* name;
        std::string file;
        std::string says;    // the refusal, after the file's name
        std::string remedy;  // the --columns it advises
    } const cases[] = {
        {"high and low swapped",
         "Date,Open,High,Low,Close\n2024-01-02,10,9,11,10.5\n2024-01-03,10.5,9.5,11.5,11\n"
         "2024-01-04,11,10,12,11.5\n2024-01-05,11.5,10.5,12.5,12\n2024-01-06,12,11,13,12.5\n",
         ": in 5 of 5 rows read first the close or the open lies outside the low and the high; the "
         "columns 'High', 'Low' look swapped; if the file holds them so, --columns "
         "date,open,low,high,close reads it so.",
         "date,open,low,high,close"},
        {"price columns of names no table knows",
         "Date;Erster;Hoch Kurs;Tief Kurs;Letzter\n2024-01-02;10;11;9;10.5\n"
         "2024-01-03;10.5;12;10;11.5\n",
         ", line 1: the header names 'Hoch Kurs', 'Tief Kurs', which look like prices but are no "
         "column this program knows; if the columns hold these, --columns "
         "date,open,high,low,close reads them.",
         "date,open,high,low,close"},
        {"a header that names the date alone",
         "Date;A;B;C;D\n2024-01-02;10;11;9;10.5\n2024-01-03;10.5;12;10;11.5\n",
         ", line 1: the header names no close column; it holds 'Date', 'A', 'B', 'C', 'D', of "
         "which "
         "'A', 'B', 'C', 'D' are no column this program knows; name the columns by position with "
         "--columns, for example --columns date,open,high,low,close.",
         "date,open,high,low,close"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one file name, so each writes its text over the one before; both runs of
        // a case must come before the next Write.
        const fs::path file = Write("refused.csv", c.file);
        const Result r = Run({"--history", file.string(), "--ratios", "0.5"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "kestova-levels: " + file.string() + c.says + "\n");
        // A case with an empty remedy would end at the refusal; the three here all advise one.
        if (!c.remedy.empty()) {
            const Result followed =
                Run({"--history", file.string(), "--ratios", "0.5", "--columns", c.remedy});
            EXPECT_EQ(followed.status, 0) << followed.err;
            // Status 0 alone would not show that the columns landed in the right places. In the
            // swapped file the first row is 10,9,11,10.5; read as open, low, high, close its low
            // is 9, the lowest of all rows. The space after 9 keeps 9.5 from matching.
            EXPECT_NE(followed.out.find("move: up from 9 "), std::string::npos) << followed.out;
        }
    }
}

// Four currencies side by side in one sheet are named and never read as one; the columns the
// refusal offers read the first of them alone.
TEST_F(CliTest, ASheetOfSeveralSeriesIsRefusedNamingThem) {
    const Result refused = Run({"--history", kTestData + "/exports/currencies.csv"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("currencies.csv, line 2: the sheet holds 4 series side by side "
                               "('EURUSD', 'GBPUSD', 'USDJPY', 'AUDUSD')"),
              std::string::npos)
        << refused.err;
    const std::string offer = "read the first alone with --columns ";
    const size_t at = refused.err.find(offer);
    ASSERT_NE(at, std::string::npos) << refused.err;
    const std::string columns =
        refused.err.substr(at + offer.size(), refused.err.find('\n', at) - at - offer.size());
    const Result first = Run({"--history", kTestData + "/exports/currencies.csv", "--columns",
                              columns, "--format", "csv", "--ratios", "0.5"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find(",1.0877,"), std::string::npos) << first.out;  // EURUSD's low
    EXPECT_EQ(first.out.find("140.81"), std::string::npos) << first.out;
}

// Dates of year, day and month: the reader's formats read the first rows as the firsts of the
// months until the thirteenth day. The run stops there even with --skip-bad, and the format it
// offers reads every row.
TEST_F(CliTest, ADateFormatOfferedReadsEveryDateOfTheFile) {
    std::string file = "Date,High,Low,Close\n";
    for (int day = 1; day <= 20; ++day) {
        file += "24/" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "/01," +
                std::to_string(10 + day) + "," + std::to_string(8 + day) + "," +
                std::to_string(9 + day) + "\n";
    }
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{}, std::vector<std::string>{"--skip-bad"}}) {
        std::vector<std::string> args{"--history", "-"};
        args.insert(args.end(), more.begin(), more.end());
        const Result stopped = Run(args, file);
        EXPECT_EQ(stopped.status, 2);
        EXPECT_EQ(stopped.err,
                  "kestova-levels: standard input, line 14, column Date: '24/13/01' is not a "
                  "date. Stopped here; --date-format %y/%d/%m reads the file's dates.\n");
    }
    const Result read =
        Run({"--history", "-", "--date-format", "%y/%d/%m", "--format", "csv", "--ratios", "0.5"},
            file);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("up,2024-01-01,9,2024-01-20,30,29,"), std::string::npos) << read.out;
}

// A header in a code page below a title in UTF-8: the encodings offered are those in which the
// file's start reads as a price file with its header understood, and each reads it when given;
// where two read it alike, both are named.
TEST_F(CliTest, AnEncodingOfferedReadsTheFile) {
    const std::string rows = "02.01.2024;10,5;11,25;9,75;11,0\n03.01.2024;11,0;12,5;10,5;12,0\n";
    struct Case {
        const char* name;
        std::string header;
        const char* remedy;
        std::vector<std::string> encodings;
    } const cases[] = {
        {"Russian in Windows-1251",
         "\xC4\xE0\xF2\xE0;\xCE\xF2\xEA\xF0;\xCC\xE0\xEA\xF1;\xCC\xE8\xED;"
         "\xC7\xE0\xEA\xF0",
         "--encoding WINDOWS-1251 reads it",
         {"WINDOWS-1251"}},
        {"German, whose letters two code pages share",
         "Datum;Er\xF6"
         "ffnung;Hoch;Tief;Schluss",
         "it reads as --encoding WINDOWS-1252 and as --encoding WINDOWS-1250: give the one it is "
         "in",
         {"WINDOWS-1252", "WINDOWS-1250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "Soci\xC3\xA9t\xC3\xA9\n" + c.header + "\n" + rows;
        const Result refused = Run({"--history", "-"}, file);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, std::string("kestova-levels: standard input, line 2: the line is "
                                           "neither UTF-8 nor GB18030 text; ") +
                                   c.remedy + ".\n");
        for (const std::string& encoding : c.encodings) {
            const Result read = Run(
                {"--history", "-", "--encoding", encoding, "--format", "csv", "--ratios", "0.5"},
                file);
            EXPECT_EQ(read.status, 0) << read.err;
            EXPECT_NE(read.out.find("up,2024-01-02,9.75,2024-01-03,12.5,12,"), std::string::npos)
                << read.out;
        }
    }
}

// --columns names the first columns and passes the rest over; a name it does not know is said.
TEST_F(CliTest, ColumnsNamesTheFirstColumnsAndSaysANameItDoesNotKnow) {
    // Rows of 8 fields without a header, of which the options below name 6. In the first row, x
    // falls under the dash, 10, 11, 9 and 10.5 are open, high, low and close, and 100 and 7 lie
    // past the named columns.
    const fs::path file = Write(
        "columns.csv", "2024-01-02,x,10,11,9,10.5,100,7\n2024-01-03,y,10.5,12,10,11.5,100,7\n");
    const Result first = Run(
        {"--history", file.string(), "--ratios", "0.5", "--columns", "date,-,open,high,low,close"});
    EXPECT_EQ(first.status, 0) << first.err;
    // The low of 9 shows that the dash used up its position: without that, every later column
    // would be read one field too early.
    EXPECT_NE(first.out.find("move: up from 9 "), std::string::npos) << first.out;
    // The same list with high misspelt. It must be refused as a usage error, not treated like the
    // dash, or the high would go missing without a word.
    const Result unknown =
        Run({"--history", file.string(), "--columns", "date,-,open,hgih,low,close"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(
        unknown.err,
        "kestova-levels: --columns: 'hgih' names no column; give date, time, open, high, low, "
        "close, symbol, name, or - for a column to pass over.\n"
        "Try 'kestova-levels --help' for more information.\n");
}

}  // namespace
}  // namespace kestova::cli_testing
