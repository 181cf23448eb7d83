// SPDX-License-Identifier: GPL-3.0-or-later
// JSON histories turned into the rows the history reader reads: each shape to the same table,
// the digits as written, cells quoted where they hold a comma, and what holds no table refused.

#include "history/json_history.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"

namespace kestova {
namespace {

TEST(JsonHistory, EveryShapeGivesItsTable) {
    struct Case {
        const char* shape;
        const char* json;
        const char* text;
    } const cases[] = {
        {"records",
         R"([{"date":"2024-01-02","close":10.50},{"date":"2024-01-03","close":1e3,"note":"a, b"}])",
         "date,close,note\n2024-01-02,10.50,\n2024-01-03,1e3,\"a, b\"\n"},
        {"rows with names", R"([["Date","Close"],["2024-01-02",10.5],["2024-01-03",11]])",
         "Date,Close\n2024-01-02,10.5\n2024-01-03,11\n"},
        {"rows without names", R"([[1704153600000,"10.5"],[1704240000000,"11"]])",
         "1704153600000,10.5\n1704240000000,11\n"},
        {"wrapped records, depth first",
         R"({"meta":{"symbol":"X"},"data":{"candles":[{"date":"2024-01-02","close":1}]}})",
         "date,close\n2024-01-02,1\n"},
        {"split frame",
         R"({"columns":["Close"],"index":["2024-01-02","2024-01-03"],"data":[[1],[2]]})",
         "date,Close\n2024-01-02,1\n2024-01-03,2\n"},
        {"columns", R"({"date":["2024-01-02","2024-01-03"],"close":[1,2]})",
         "date,close\n2024-01-02,1\n2024-01-03,2\n"},
        {"records keyed by date, numbered names",
         R"({"Meta Data":{"1. Information":"x"},"Series":{"2024-01-03":{"4. close":"2"},)"
         R"("2024-01-02":{"4. close":"1"}}})",
         "date,close\n2024-01-03,2\n2024-01-02,1\n"},
        {"columns keyed by date, a cell missing",
         R"({"Close":{"1704153600000":1,"1704240000000":2},"Low":{"1704240000000":1.5}})",
         "date,Close,Low\n1704153600000,1,\n1704240000000,2,1.5\n"},
        {"letters of aggregate bars", R"({"results":[{"t":1704153600000,"o":1,"c":2,"vw":1.5}]})",
         "time,open,close,vwap\n1704153600000,1,2,1.5\n"},
        {"one record a line",
         "{\"date\":\"2024-01-02\",\"close\":1}\r\n\n{\"date\":\"2024-01-03\","
         "\"close\":2}\n",
         "date,close\n2024-01-02,1\n2024-01-03,2\n"},
        {"byte-order mark", "\xEF\xBB\xBF[{\"date\":\"2024-01-02\",\"close\":\"say \\\"x\\\"\"}]",
         "date,close\n2024-01-02,\"say \"\"x\"\"\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(JsonHistoryAsText(c.json, "prices.json"), c.text);
    }
}

TEST(JsonHistory, WhatHoldsNoTableIsRefusedByNameAndPlace) {
    struct Case {
        std::string json;
        const char* says;
    } const cases[] = {
        {R"({"status":"error","message":"limit reached"})", "is JSON without a table of bars"},
        {"[]", "is JSON without a table of bars"},
        {"[1,2,3]", "is JSON without a table of bars"},
        {"[[1,[2]]]", "is JSON without a table of bars"},
        {"[{\"date\":", "is not JSON at line 1, column 10"},
        // One record a line: the line at fault is named.
        {"{\"a\":1}\n{\"a\":2}\n\n{\"a\":", "is not JSON at line 4, column 6"},
        {std::string(100000, '['), "nests values more than 64 deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 40));
        try {
            JsonHistoryAsText(c.json, "prices.json");
            ADD_FAILURE() << "read";
        } catch (const Error& error) {
            EXPECT_EQ(error.Kind(), ErrorKind::NotText);
            EXPECT_TRUE(std::string(error.what()).starts_with("prices.json ")) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace kestova
