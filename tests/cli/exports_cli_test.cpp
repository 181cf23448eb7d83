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
        {"tdx.txt",
         {},
         "up,2024/01/02,1703,2024/01/03,1790,1760,",
         "kestova-levels: tdx.txt is not UTF-8 text: read as GB18030 (--encoding names another)\n"
         "kestova-levels: tdx.txt, line 1 passed over: 600519 贵州茅台 日线 前复权\n"
         "kestova-levels: tdx.txt, line 6 passed over: 数据来源:通达信\n"},
        {"minute.txt", {}, "up,2024/01/02 0931,9.8,2024/01/02 0932,11,10.5,", ""},
        {"brackets.csv", {}, "SBER,up,20240102 000000,268,20240103 000000,280,275,", ""},
        {"kline.csv", {}, "up,1704153600000,41500,1704240000000,45500,44500,", ""},
        {"snapped.csv",
         {},
         "up,2024-01-03 00:00:00 UTC,2210.25,2024-01-04 00:00:00 UTC,2400,2400,",
         ""},
        {"index.csv", {}, "up,2024-01-02,9.9,2024-01-03,11.9,11.2,", ""},
        {"headerless.txt",
         {},
         "up,2009-10-13 00:00,1060.32,2009-10-14 00:00,1080,1072,",
         "kestova-levels: headerless.txt has no header line: its columns are taken by position, "
         "date, open, high, low, close (--columns names them otherwise)\n"},
        {"european.csv", {}, "down,24.02.2022,1.111,23.02.2022,1.142,1.119,", ""},
        {"wrapped.txt",
         {},
         "up,2022-02-22 14:26:00,1.1329,2022-02-22 14:27:00,1.135,1.1348,",
         "kestova-levels: wrapped.txt has no header line: its columns are taken by position, "
         "date, open, high, low, close (--columns names them otherwise)\n"},
        {"chinese_dates.csv", {}, "up,2012年3月21日,9.5,2012年3月22日,12,11.8,", ""},
        {"us_hour.csv", {}, "up,12/18/2017 0:00,99,12/19/2017 0:00,105,104,", ""},
        {"suspended.csv",
         {},
         "000938,up,2024-01-02,9.9,2024-01-04,11.5,11.2,",
         "kestova-levels: 1 row without prices (days without trading) passed over\n"},
        {"guarded.csv", {}, "000938,up,2024-01-02,9.9,2024-01-03,11.5,11.2,", ""},
        {"columns.csv",
         {"--columns", "date,name,open,high,low,close"},
         "up,2024-01-02,9.9,2024-01-03,11.5,11.2,",
         "kestova-levels: columns.csv, line 1 passed over: a|b\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args{
            "--history", kTestData + "/exports/" + c.file, "--format", "csv", "--ratios", "0.5"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const size_t row = r.out.find('\n') + 1;
        EXPECT_EQ(r.out.substr(row, std::string(c.move).size()), c.move) << r.out;
        // The messages name the file as it was given: here without its folder.
        std::string err = r.err;
        const std::string folder = kTestData + "/exports/";
        for (size_t at = err.find(folder); at != std::string::npos; at = err.find(folder)) {
            err.erase(at, folder.size());
        }
        EXPECT_EQ(err, c.err);
    }
}

// Every message that stops a run names the line, what was found and what to do.
TEST_F(CliTest, WhatStopsARunSaysWhatToDo) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> args;
        std::string err;
    } const cases[] = {
        {"no header understood",
         "a;b;c\nx;y;z\nq;r;s\nt;u;v\nw;v;x\nk;l;m\nn;o;p\n",
         {},
         "kestova-levels: standard input, line 1: no header names the date and close columns; "
         "the line read as one, separated by semicolons, holds 'a', 'b', 'c', of which 'a', 'b', "
         "'c' are no column this program knows; name the columns by position with --columns, "
         "for example --columns date,open,high,low,close,volume.\n"},
        {"a repeated date",
         "date,high,low,close\n2024-01-02,11,9,10\n2024-01-02,11,9,10\n",
         {},
         "kestova-levels: line 3: 2024-01-02 repeats the date of the bar before it. Stopped here; "
         "--skip-bad passes over such rows.\n"},
        {"an extra column",
         "date,high,low,close\n2024-01-02,11,9,10,7\n",
         {},
         "kestova-levels: line 2: expected 4 fields but found 5. Stopped here; --skip-bad passes "
         "over such rows.\n"},
        {"a thousands separator",
         "date,high,low,close\n2024-01-02,1,500,9,10\n",
         {},
         "kestova-levels: line 2: expected 4 fields but found 5; a number with a thousands "
         "separator must be quoted. Stopped here; --skip-bad passes over such rows.\n"},
        {"a date in a format to give",
         "date,high,low,close\n2022-02-22 14.30,11,9,10\n",
         {},
         "kestova-levels: line 2: '2022-02-22 14.30' is not a date. Stopped here; --date-format "
         "%Y-%m-%d %H.%M reads it.\n"},
        {"a date of no format known",
         "date,high,low,close\nabc,11,9,10\n",
         {},
         "kestova-levels: line 2: 'abc' is not a date. Stopped here; --date-format names the "
         "dates' format, for example %d.%m.%Y.\n"},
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

}  // namespace
}  // namespace kestova::cli_testing
