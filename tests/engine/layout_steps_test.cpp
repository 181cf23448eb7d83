// SPDX-License-Identifier: GPL-3.0-or-later
// The steps the layout search is made of, each on the rows alone: where the rows start, the
// roles of a file without a header, the decimal mark, and the check that the prices fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history/history_layout.h"
#include "reading/date_reading.h"

namespace kestova {
namespace {

std::vector<Fields> Rows(std::initializer_list<Fields> rows) {
    return rows;
}

TEST(LayoutSteps, RowsStartAtTheFirstLineWithADateAndANumber) {
    const DateReader dates(std::nullopt);
    struct Case {
        const char* name;
        std::vector<std::string> head;
        std::optional<size_t> firstRow;
        std::vector<size_t> before;
    };
    const Case cases[] = {
        {"header then rows", {"date,close", "2024-01-02,10", "2024-01-03,11"}, 1, {0}},
        {"title, blank line, header",
         {"600519 贵州茅台 日线", "", "日期\t收盘", "2024/01/02\t10"},
         3,
         {0, 2}},
        {"rows from the first line", {"2024-01-02;10,5", "2024-01-03;11,5"}, 0, {}},
        {"a date without a number is no row", {"2024-01-02,abc", "2024-01-03,11"}, 1, {0}},
        {"a missing price still makes a row", {"2024-01-02,n/a", "2024-01-03,11"}, 0, {}},
        {"no row at all", {"date,close", "notes"}, std::nullopt, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeadRows rows = FindRows(c.head, dates);
        EXPECT_EQ(rows.firstRow, c.firstRow);
        EXPECT_EQ(rows.before, c.before);
    }
}

TEST(LayoutSteps, AFileWithoutHeaderTakesItsColumnsByPosition) {
    struct Case {
        const char* name;
        std::vector<Fields> sample;
        std::vector<Column> columns;
        std::string described;
    };
    using C = Column;
    const Case cases[] = {
        {"date and close", Rows({{"2024-01-02", "10"}}), {C::Date, C::Close}, "date, close"},
        {"bars with a volume",
         Rows({{"2024-01-02", "10", "12", "9", "11", "500"}}),
         {C::Date, C::Open, C::High, C::Low, C::Close, C::Ignored},
         "date, open, high, low, close"},
        {"a clock time",
         Rows({{"2024-01-02", "09:31", "10", "12", "9", "11"}}),
         {C::Date, C::Time, C::Open, C::High, C::Low, C::Close},
         "date, time, open, high, low, close"},
        {"hhmm again and again within a day is a time",
         Rows({{"2024-01-02", "0931", "10", "12", "9", "11"},
               {"2024-01-02", "0932", "10", "12", "9", "11"},
               {"2024-01-02", "0933", "10", "12", "9", "11"}}),
         {C::Date, C::Time, C::Open, C::High, C::Low, C::Close},
         "date, time, open, high, low, close"},
        {"hhmm once a day is a price",
         Rows({{"2024-01-02", "1015", "1020", "1001", "1010"},
               {"2024-01-03", "1012", "1030", "1005", "1025"}}),
         {C::Date, C::Open, C::High, C::Low, C::Close},
         "date, open, high, low, close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PositionalRoles roles = RolesByPosition(c.sample);
        EXPECT_EQ(roles.columns, c.columns);
        EXPECT_EQ(roles.described, c.described);
    }
}

TEST(LayoutSteps, TheDecimalMarkIsWhatTheNumberCellsSay) {
    using C = Column;
    const std::vector<Column> roles{C::Date, C::Close, C::Ignored};
    struct Case {
        const char* name;
        std::vector<Fields> sample;
        char separator;
        char mark;
    };
    const Case cases[] = {
        {"points", Rows({{"02.01.2024", "10.25", "1,234,567"}}), ',', '.'},
        {"commas", Rows({{"02.01.2024", "10,25", "1.234.567"}}), ';', ','},
        {"a comma among grouped points", Rows({{"x", "1.234,5", "7"}}), '\t', ','},
        {"the date's points do not count", Rows({{"02.01.2024", "10", "7"}}), ';', ','},
        {"a volume's suffix does not hide its mark", Rows({{"x", "10", "318,20K"}}), ',', ','},
        {"nothing said: a point beside commas", Rows({{"x", "10", "7"}}), ',', '.'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecimalMarkOf(c.sample, roles, c.separator), c.mark);
    }
}

TEST(LayoutSteps, PricesThatDoNotFitSayWhichColumnsLookSwapped) {
    HistoryLayout layout;
    layout.columns = 5;
    layout.date = 0;
    layout.open = 1;
    layout.high = 2;
    layout.low = 3;
    layout.close = 4;
    // Written as date, open, low, high, close under a header that says open, high, low, close.
    std::vector<Fields> swapped;
    std::vector<Fields> right;
    for (int day = 1; day <= 20; ++day) {
        const std::string date =
            "2024-01-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        swapped.push_back({date, "10.5", "9", "12", "11"});
        right.push_back({date, "10.5", "12", "9", "11"});
    }
    const PriceColumnsFit fits = FitOfPriceColumns(right, layout);
    EXPECT_EQ(fits.rows, 20u);
    EXPECT_EQ(fits.misfits, 0u);
    EXPECT_FALSE(fits.readWrong);

    const PriceColumnsFit misfits = FitOfPriceColumns(swapped, layout);
    EXPECT_EQ(misfits.misfits, 20u);
    EXPECT_TRUE(misfits.readWrong);
    EXPECT_EQ(misfits.asNamed, (std::vector<size_t>{2, 3, 4, 1}));
    EXPECT_EQ(misfits.best, (std::vector<size_t>{3, 2, 4, 1}));  // high and low swapped back

    // A few bad bars among many are bad rows, not columns read wrong.
    std::vector<Fields> fewBad = right;
    fewBad[3] = {"2024-01-04", "10.5", "12", "9", "13"};
    fewBad[9] = {"2024-01-10", "8", "12", "9", "11"};
    EXPECT_FALSE(FitOfPriceColumns(fewBad, layout).readWrong);
}

}  // namespace
}  // namespace kestova
