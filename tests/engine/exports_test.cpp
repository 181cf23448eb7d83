// SPDX-License-Identifier: GPL-3.0-or-later
// Price files as traders' software, vendors and terminals write them, in many languages and
// styles, made by a generator with a move known by construction: every one is read right, or
// refused with a reason, and none is read wrong. And the files that must stay refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "base/error.h"
#include "history/file_move.h"
#include "test_support.h"

namespace kestova {
namespace {

// What a column of a generated file holds.
enum class Role { Date, Open, High, Low, Close, Volume, Change };

// The name of a column is what the reader has to understand; its role tells Generate what to write
// beneath it, so the expected move does not depend on the language.
struct Language {
    const char* name;
    std::vector<std::pair<const char*, Role>> header;  // in the file's order
};

// The headers differ in order as well as in words: the close stands before the open in several of
// them. Two columns may share a role, as "Close" and "Adj Close" do in the English one, and then
// hold the same values.
const std::vector<Language>& Languages() {
    static const std::vector<Language> languages = {
        {"English",
         {{"Date", Role::Date},
          {"Open", Role::Open},
          {"High", Role::High},
          {"Low", Role::Low},
          {"Close", Role::Close},
          {"Adj Close", Role::Close},
          {"Volume", Role::Volume}}},
        {"Nasdaq",
         {{"Date", Role::Date},
          {"Close/Last", Role::Close},
          {"Volume", Role::Volume},
          {"Open", Role::Open},
          {"High", Role::High},
          {"Low", Role::Low}}},
        {"Chinese",
         {{"日期", Role::Date},
          {"开盘", Role::Open},
          {"最高", Role::High},
          {"最低", Role::Low},
          {"收盘", Role::Close},
          {"成交量", Role::Volume},
          {"涨跌幅", Role::Change}}},
        {"Chinese short",
         {{"日期", Role::Date},
          {"收盘", Role::Close},
          {"开盘", Role::Open},
          {"高", Role::High},
          {"低", Role::Low}}},
        {"Chinese traditional",
         {{"日期", Role::Date},
          {"收市", Role::Close},
          {"開市", Role::Open},
          {"高", Role::High},
          {"低", Role::Low},
          {"成交量", Role::Volume},
          {"升跌（%）", Role::Change}}},
        {"Japanese",
         {{"日付", Role::Date},
          {"始値", Role::Open},
          {"高値", Role::High},
          {"安値", Role::Low},
          {"終値", Role::Close},
          {"出来高", Role::Volume}}},
        {"Korean",
         {{"날짜", Role::Date},
          {"종가", Role::Close},
          {"시가", Role::Open},
          {"고가", Role::High},
          {"저가", Role::Low},
          {"거래량", Role::Volume}}},
        {"Portuguese",
         {{"Data", Role::Date},
          {"Último", Role::Close},
          {"Abertura", Role::Open},
          {"Máxima", Role::High},
          {"Mínima", Role::Low},
          {"Vol.", Role::Volume},
          {"Var%", Role::Change}}},
        {"Spanish",
         {{"Fecha", Role::Date},
          {"Cierre", Role::Close},
          {"Apertura", Role::Open},
          {"Máximo", Role::High},
          {"Mínimo", Role::Low},
          {"Vol.", Role::Volume},
          {"% var.", Role::Change}}},
        {"German",
         {{"Datum", Role::Date},
          {"Eröffnung", Role::Open},
          {"Hoch", Role::High},
          {"Tief", Role::Low},
          {"Schlusskurs", Role::Close},
          {"Volumen", Role::Volume}}},
        {"French",
         {{"Date", Role::Date},
          {"Ouverture", Role::Open},
          {"Plus haut", Role::High},
          {"Plus bas", Role::Low},
          {"Clôture", Role::Close},
          {"Volume", Role::Volume}}},
        {"Italian",
         {{"Data", Role::Date},
          {"Ultimo", Role::Close},
          {"Apertura", Role::Open},
          {"Massimo", Role::High},
          {"Minimo", Role::Low},
          {"Vol.", Role::Volume},
          {"Var. %", Role::Change}}},
        {"Russian",
         {{"Дата", Role::Date},
          {"Цена", Role::Close},
          {"Откр.", Role::Open},
          {"Макс.", Role::High},
          {"Мин.", Role::Low},
          {"Объём", Role::Volume},
          {"Изм. %", Role::Change}}},
        {"Turkish",
         {{"Tarih", Role::Date},
          {"Şimdi", Role::Close},
          {"Açılış", Role::Open},
          {"Yüksek", Role::High},
          {"Düşük", Role::Low},
          {"Hac.", Role::Volume},
          {"Fark %", Role::Change}}},
    };
    return languages;
}

// How a generated file writes its dates: from the day's number since 2024-03-05.
struct DateStyle {
    const char* name;
    // Day 0 is 5 March 2024. The text it returns is also what the test expects back as the date of
    // the low or the high, so it must be the same on each call.
    std::function<std::string(int day)> write;
};

// Pads to two digits, so 5 gives "05" and 12 stays "12"; it is meant for days and months, which
// are never negative here.
std::string Two(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

const std::vector<DateStyle>& DateStyles() {
    // March 5 to April 8, 2024: days past the twelfth show the day order.
    static const auto ymd = [](int day) {
        // Days count on from 5 March: day 26 is 31 March, and day 27 gives 32, which becomes 1
        // April. Only the one month end is handled, so days past 56, which is 30 April, would need
        // another step.
        const int d = 5 + day;
        return d <= 31 ? std::tuple{2024, 3, d} : std::tuple{2024, 4, d - 31};
    };
    // The writers below capture nothing and can still call ymd because it is static. A style added
    // here changes the number of styles, on which the spread of variants in
    // EveryGeneratedExportIsReadRight depends.
    static const std::vector<DateStyle> styles = {
        {"ISO",
         [](int day) {
             const auto [y, m, d] = ymd(day);
             return std::to_string(y) + "-" + Two(m) + "-" + Two(d);
         }},
        {"slashes, year first",
         [](int day) {
             const auto [y, m, d] = ymd(day);
             return std::to_string(y) + "/" + Two(m) + "/" + Two(d);
         }},
        {"points, day first",
         [](int day) {
             const auto [y, m, d] = ymd(day);
             return Two(d) + "." + Two(m) + "." + std::to_string(y);
         }},
        {"month first",
         [](int day) {
             // The first dates, such as 03/05/2024, fit both orders; the order shows only from
             // 03/13/2024 on, so the reader has to look further than the first rows.
             const auto [y, m, d] = ymd(day);
             return Two(m) + "/" + Two(d) + "/" + std::to_string(y);
         }},
        {"day first",
         [](int day) {
             const auto [y, m, d] = ymd(day);
             return Two(d) + "/" + Two(m) + "/" + std::to_string(y);
         }},
        {"English month",
         [](int day) {
             // The day is not padded and a comma follows it, as in "Mar 5, 2024", so in a file
             // separated by commas this date has to be quoted.
             const auto [y, m, d] = ymd(day);
             return std::string(m == 3 ? "Mar " : "Apr ") + std::to_string(d) + ", " +
                    std::to_string(y);
         }},
        {"digits",
         [](int day) {
             // Eight digits without a separator, such as 20240305, have to be taken for a date and
             // not for a number.
             const auto [y, m, d] = ymd(day);
             return std::to_string(y) + Two(m) + Two(d);
         }},
        {"ISO with a time and a zone",
         [](int day) {
             // The nine digits of fraction are finer than the milliseconds a moment holds; being
             // zero, they lose nothing.
             const auto [y, m, d] = ymd(day);
             return std::to_string(y) + "-" + Two(m) + "-" + Two(d) + "T00:00:00.000000000Z";
         }},
        {"epoch milliseconds",
         [](int day) { return std::to_string((1709596800LL + 86400LL * day) * 1000); }},
        {"weekday after",
         [](int day) {
             const auto [y, m, d] = ymd(day);
             // The list begins with Tuesday because 5 March 2024, day 0, was one; day 6 is the
             // Monday, and day 7 starts again at the front.
             static const char* const kDays[] = {"周二", "周三", "周四", "周五",
                                                 "周六", "周日", "周一"};
             return std::to_string(y) + "/" + Two(m) + "/" + Two(d) + " " + kDays[day % 7];
         }},
    };
    return styles;
}

// A bar of the generated move: a fall from 100 to 70, then a rise to 127, over 35 days; the
// lookback of 60 bars sees all of it, and its move is the rise from the low.
struct Bar {
    double open, high, low, close;
};
// Day 34 is the last. Its bar holds the highest price of the file, so changing this number moves
// the expected high and its date.
constexpr int kDays = 35;
Bar BarOf(int day) {
    // The two branches meet at 70 on day 15: 100 - 30 on the way down, and 70 + 3 on day 16. Day
    // 34 gives 70 + 57 = 127.
    const double middle = day <= 15 ? 100 - 2.0 * day : 70 + 3.0 * (day - 15);
    // The close and the open lie half a point either side of the middle and the extremes 1.25
    // away, so the low is under both and the high over both on each day. The lowest low is 68.75
    // on day 15 and the highest high 128.25 on day 34, each reached once.
    return {middle + 0.5, middle + 1.25, middle - 1.25, middle - 0.5};
}

// A price as a style writes it: a decimal point or comma, thousands grouped where asked.
std::string Price(double value, char decimal, bool grouped, double scale) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value * scale);
    std::string s = text;
    // In the C locale, in which a program starts, "%.2f" writes a point, so the text is cut there
    // and the mark of the style put in its place at the end.
    const size_t point = s.find('.');
    std::string whole = s.substr(0, point);
    const std::string fraction = s.substr(point + 1);
    if (grouped) {
        // Marks go in from the right, so that an insertion does not shift the places still to
        // come: "12825" gets one at 2 and becomes "12,825". The loop stops before position 0,
        // which leaves three digits without a mark in front.
        for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
            // The grouping mark is whichever of point and comma is not the decimal mark, so a
            // price never uses one sign for both.
            whole.insert(static_cast<size_t>(at), 1, decimal == '.' ? ',' : '.');
        }
    }
    return whole + decimal + fraction;
}

// The text of a file together with the answer known from its making; the dates are kept as the
// file writes them, not as moments.
struct Generated {
    std::string text;
    std::string lowDate;
    std::string highDate;
    double low = 0;
    double high = 0;
};

// One export: `language`'s header, `separator` between fields, numbers with `decimal` (and
// grouped, on a scale that needs it), dates in `dates`, newest first or not, with notes
// before the header, and a day whose price is missing.
Generated Generate(const Language& language, char separator, char decimal, bool grouped,
                   const DateStyle& dates, bool newestFirst, bool notes, bool missing) {
    // The move stays below 129, where no thousands mark would appear. Times 100 it runs from
    // 6,875.00 to 12,825.00, so each grouped price carries one.
    const double scale = grouped ? 100 : 1;
    Generated g;
    if (notes) {
        // The notes hold a date of their own and end with a blank line, so neither a date nor an
        // early line is enough to tell where the table starts.
        g.text += "Historical data\nExported 2024-04-10\n\n";
    }
    // Wraps a field in quotes but does not double quotes inside it; the headers and values used
    // here contain none, and a new one that did would need that added.
    auto cell = [&](std::string text) {
        // A field that holds the separator, or a decimal comma in a file of commas, is quoted.
        if (text.find(separator) != std::string::npos ||
            (separator == ',' && text.find(',') != std::string::npos)) {
            text.insert(text.begin(), '"');
            text.push_back('"');
        }
        return text;
    };
    for (size_t k = 0; k < language.header.size(); ++k) {
        if (k) {
            g.text += separator;
        }
        g.text += cell(language.header[k].first);
    }
    g.text += "\n";
    // The rows are collected apart from the text so that they can be turned round without moving
    // the notes and the header.
    std::vector<std::string> rows;
    for (int day = 0; day < kDays; ++day) {
        const Bar bar = BarOf(day);
        std::string row;
        for (size_t k = 0; k < language.header.size(); ++k) {
            std::string value;
            switch (language.header[k].second) {
                case Role::Date:
                    value = dates.write(day);
                    break;
                case Role::Open:
                    value = Price(bar.open, decimal, grouped, scale);
                    break;
                case Role::High:
                    value = Price(bar.high, decimal, grouped, scale);
                    break;
                case Role::Low:
                    value = Price(bar.low, decimal, grouped, scale);
                    break;
                case Role::Close:
                    // Day 20 lies on the rise, between the low on day 15 and the high on day 34,
                    // so a missing close there must cost one day and leave both ends of the move
                    // as they are. With two close columns both get the dash.
                    value = missing && day == 20 ? "-" : Price(bar.close, decimal, grouped, scale);
                    break;
                case Role::Volume:
                    // The volume follows the file's decimal mark, so "318,20K" is quoted in a file
                    // of commas. Its suffix must not keep the reader from the price columns.
                    value = decimal == '.' ? "318.20K" : "318,20K";
                    break;
                case Role::Change:
                    value = decimal == '.' ? "-1.25%" : "-1,25%";
                    break;
            }
            if (k) {
                row += separator;
            }
            row += cell(value);
        }
        row += '\n';
        rows.push_back(row);
    }
    // Only the order in the file changes; the expected dates do not, so the reader has to put the
    // days in order to find a rise and not a fall.
    if (newestFirst) {
        std::reverse(rows.begin(), rows.end());
    }
    for (const std::string& row : rows) {
        g.text += row;
    }
    // Both prices come from the formula and not from the text: 68.75 and 128.25, or 6875 and 12825
    // when grouped.
    g.low = BarOf(15).low * scale;
    g.high = BarOf(kDays - 1).high * scale;
    // The expected date is the cell's text before any quoting, so "Mar 20, 2024" must come back
    // without the quotes a file of commas puts round it.
    g.lowDate = dates.write(15);
    g.highDate = dates.write(kDays - 1);
    return g;
}

TEST(Exports, EveryGeneratedExportIsReadRight) {
    testing_support::ScratchDir scratch;
    const char separators[] = {',', ';', '\t'};
    size_t files = 0;
    size_t variant = 0;
    for (const Language& language : Languages()) {
        for (const char separator : separators) {
            for (const char decimal : {'.', ','}) {
                for (const bool grouped : {false, true}) {
                    // Half of the ten styles are used for each combination. As variant grows with
                    // each file, five files in a row take styles 0, 3, 6, 9 and 2 and the next
                    // five 5, 8, 1, 4 and 7, so the ungrouped and the grouped files of one decimal
                    // mark cover all ten between them.
                    for (size_t d = 0; d < DateStyles().size(); d += 2) {
                        const DateStyle& dates = DateStyles()[(d + variant) % DateStyles().size()];
                        // The three switches turn with periods 2, 3 and 5, which share no factor,
                        // so within 30 files each combination of them occurs. File 0 is oldest
                        // first, with notes and a missing price.
                        const bool newestFirst = variant % 2 == 1;
                        const bool notes = variant % 3 == 0;
                        const bool missing = variant % 5 == 0;
                        ++variant;
                        const Generated g = Generate(language, separator, decimal, grouped, dates,
                                                     newestFirst, notes, missing);
                        // The trace names the whole combination and shows the first 400 bytes of
                        // the file, which is what tells one failing variant from hundreds of
                        // others.
                        SCOPED_TRACE(
                            testing::Message()
                            << language.name << ", separator '" << separator << "', decimal '"
                            << decimal << "'" << (grouped ? ", grouped" : "") << ", " << dates.name
                            << (newestFirst ? ", newest first" : "") << (notes ? ", notes" : "")
                            << (missing ? ", missing" : "") << "\n"
                            << g.text.substr(0, 400));
                        const std::filesystem::path path = scratch.Write("export.csv", g.text);
                        // A refusal arrives as an exception. Catching it here turns it into a
                        // failure of this one variant and lets the loop go on to the others.
                        try {
                            const HistoryMove move = FirstSymbolSwing(path.string());
                            // Exact comparison is possible because the generated prices are
                            // multiples of a quarter, which two decimals and a double both hold
                            // without rounding.
                            EXPECT_DOUBLE_EQ(move.swing.move.low.price, g.low);
                            EXPECT_DOUBLE_EQ(move.swing.move.high.price, g.high);
                            // The date is compared as text, so the reader must hand back what the
                            // file says and not a form of its own.
                            EXPECT_EQ(move.swing.move.low.date, g.lowDate);
                            EXPECT_EQ(move.swing.move.high.date, g.highDate);
                            EXPECT_EQ(move.swing.move.direction, Direction::Up);
                            // Notes before the header are not skipped rows, and the day with a
                            // dash for its close is not one either: it is counted among the days
                            // without trading.
                            EXPECT_EQ(move.skippedRows, 0);
                            EXPECT_EQ(move.daysWithoutTrading, missing ? 1 : 0);
                        } catch (const Error& e) {
                            ADD_FAILURE() << "refused: " << e.Message();
                        }
                        ++files;
                    }
                }
            }
        }
    }
    // Now 14 languages, 3 separators, 2 decimal marks, grouped or not, and 5 styles make 840
    // files. The bound catches a list or a loop that shrinks so far that the test proves little.
    EXPECT_GT(files, 500u);
}

// Every language's header over columns that hold other prices than it names: where the high or
// the low is not where the header says, the reading is refused; where only the open and the
// close trade places, the move (of highs and lows) is still the one made.
TEST(Exports, EverySwappedReadingOfTheGeneratorIsRefused) {
    testing_support::ScratchDir scratch;
    const Role prices[] = {Role::Open, Role::High, Role::Low, Role::Close};
    for (const Language& language : Languages()) {
        std::array<size_t, 4> where{};  // the first column of each price
        for (size_t k = 0; k < 4; ++k) {
            where[k] = static_cast<size_t>(
                std::find_if(language.header.begin(), language.header.end(),
                             [&](const auto& column) { return column.second == prices[k]; }) -
                language.header.begin());
            ASSERT_LT(where[k], language.header.size()) << language.name;
        }
        std::array<size_t, 4> order = {0, 1, 2, 3};
        while (std::next_permutation(order.begin(), order.end())) {
            // The column that holds prices[k] is named as the one that holds prices[order[k]].
            Language swapped = language;
            for (size_t k = 0; k < 4; ++k) {
                swapped.header[where[k]].first = language.header[where[order[k]]].first;
            }
            const Generated g =
                Generate(swapped, ',', '.', false, DateStyles().front(), false, false, false);
            SCOPED_TRACE(testing::Message() << language.name << "\n" << g.text.substr(0, 200));
            const bool rangeKept = order[1] == 1 && order[2] == 2;
            const std::filesystem::path path = scratch.Write("swapped.csv", g.text);
            try {
                const HistoryMove move = FirstSymbolSwing(path.string());
                EXPECT_TRUE(rangeKept) << "read: low " << move.swing.move.low.price;
                EXPECT_DOUBLE_EQ(move.swing.move.low.price, g.low);
                EXPECT_DOUBLE_EQ(move.swing.move.high.price, g.high);
            } catch (const Error& e) {
                EXPECT_FALSE(rangeKept) << e.Message();
                EXPECT_EQ(e.Kind(), ErrorKind::SwappedColumns) << e.Message();
            }
        }
    }
}

// Files the reader must refuse, never read: each names its kind of error and what it found.
TEST(Exports, WhatCannotBeReadRightIsRefused) {
    testing_support::ScratchDir scratch;
    struct Case {
        const char* name;
        std::string text;
        ErrorKind kind;
        const char* says;  // part of the message
    } const cases[] = {
        {"high and low swapped",
         "Date,Open,High,Low,Close\n2024-01-02,10,9,11,10.5\n2024-01-03,10.5,9.5,11.5,11\n"
         "2024-01-04,11,10,12,11.5\n2024-01-05,11.5,10.5,12.5,12\n2024-01-06,12,11,13,12.5\n",
         ErrorKind::SwappedColumns, "'High', 'Low' look swapped"},
        {"open and close named the other way",
         "Date,Close,High,Low,Open\n2024-01-02,10,11,8,9\n2024-01-03,11,12,9,10\n"
         "2024-01-04,12,13,10,11\n2024-01-05,13,14,11,12\n2024-01-06,14,15,12,13\n",
         ErrorKind::Other, ""},
        {"a column that may be a price the header leaves unnamed, beside others",
         "open_time,open,high,close,close_time\n2024-01-02,10,11,10.5,x\n",
         ErrorKind::UnknownColumns, "'close_time'"},
        {"a price column of a name no table knows",
         "Date,Highest,Lowest,Close\n2024-01-02,11,9,10\n", ErrorKind::UnknownColumns,
         "'Highest', 'Lowest'"},
        {"a header without a close", "Date,Volume,Turnover\n2024-01-02,1,2\n", ErrorKind::NoHeader,
         "names no close column"},
        {"dates that never show their day order",
         "Date,High,Low,Close\n03/04/2024,11,9,10\n04/04/2024,12,10,11\n05/04/2024,13,11,12\n",
         ErrorKind::DayOrderUnknown, "month/day or day/month"},
        {"a high without a low", "Date,High,Close\n2024-01-02,11,10\n", ErrorKind::HalfRange,
         "a high but no low"},
        {"a file of a few rows whose closes all lie above their highs",
         "Date,Close,High,Low,Open\n2024-01-04,11,10.5,9,10\n2024-01-05,12,11.5,10,10.5\n"
         "2024-01-06,12,11.5,10,10.5\n",
         ErrorKind::SwappedColumns, "3 of 3 rows"},
        {"a gzip file cut short", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00", 8),
         ErrorKind::CannotRead, "damaged or cut short"},
        {"a spreadsheet", "PK\x03\x04 rest of the archive", ErrorKind::NotText, "a zip archive"},
        {"headerless, prices in another order",
         "2024-01-02,9,10.5,11,10\n2024-01-03,10,11.5,12,11\n2024-01-04,11,12.5,13,12\n"
         "2024-01-05,12,13.5,14,13\n2024-01-06,13,14.5,15,14\n",
         ErrorKind::SwappedColumns, "look swapped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = scratch.Write("refused.csv", c.text);
        try {
            const HistoryMove move = FirstSymbolSwing(path.string());
            if (c.kind == ErrorKind::Other) {
                // Open and close can trade places and still fit: read as named, rightly.
                EXPECT_DOUBLE_EQ(move.swing.move.low.price, 8);
                continue;
            }
            ADD_FAILURE() << "read: low " << move.swing.move.low.price << ", high "
                          << move.swing.move.high.price;
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
        }
    }
}

// Shapes of real exports, each read as it comes: what the move is.
TEST(Exports, ShapesOfRealExportsAreReadAsTheyCome) {
    testing_support::ScratchDir scratch;
    struct Case {
        const char* name;
        std::string text;
        double low;
        double high;
    } const cases[] = {
        {"a multi-row header as download libraries write it",
         "Price,Close,High,Low,Open,Volume\nTicker,BTC-USD,BTC-USD,BTC-USD,BTC-USD,BTC-USD\n"
         "Datetime,,,,,\n2024-01-01 00:00:00+00:00,42280.23,42500,42100,42200,1000\n"
         "2024-01-02 00:00:00+00:00,44950.5,45200,42300,42300,2000\n",
         42100, 45200},
        {"a header after a preamble",
         "Instrument: EURUSD\nPeriod: Daily\nDisclaimer: no advice\n\n"
         "Date;Open;High;Low;Close\n2024.01.02;1,1030;1,1045;1,0950;1,0960\n"
         "2024.01.03;1,0960;1,0990;1,0920;1,0925\n",
         1.0920, 1.1045},
        {"the closes alone of the Chinese short header, and 高 and 低",
         "日期,收盘,开盘,高,低\n2024-01-02,10,9,11,8\n2024-01-03,11,10,12,9\n", 8, 12},
        {"currency signs and quoted thousands",
         "Date,Close/Last,Volume,Open,High,Low\n01/23/2024,\"$1,029.05\",100,$1010.00,"
         "\"$1,040.00\",$1005.50\n01/22/2024,$1010.00,100,$1000.00,$1015.00,$995.00\n",
         995, 1040},
        {"dot thousands and decimal commas in quotes",
         "\"Data\",\"Último\",\"Abertura\",\"Máxima\",\"Mínima\",\"Vol.\",\"Var%\"\n"
         "\"03.01.2024\",\"127.455\",\"126.000\",\"128.100\",\"125.900\",\"10,2M\",\"-1,25%\"\n"
         "\"02.01.2024\",\"126.000\",\"125.500\",\"127.000\",\"124.800\",\"9,8M\",\"0,40%\"\n",
         124800, 128100},
        {"a statistics series with holidays",
         "observation_date,SP500\n2024-01-01,.\n2024-01-02,4742.83\n2024-01-03,4704.81\n"
         "2024-01-04,4688.68\n",
         4688.68, 4742.83},
        {"a history adjusted backwards below 0",
         "date,open,high,low,close\n2001-01-02,-1.2,-1,-1.5,-1.1\n2001-01-03,-0.5,0.1,-0.6,0.05\n"
         "2024-01-02,10,11,9,10.5\n2024-01-03,10.5,12,10,11.5\n",
         9, 12},
        {"suspended days with the close carried",
         "date,open,high,low,close\n2024-01-02,10,11,9,10.5\n2024-01-03,0,0,0,10.5\n"
         "2024-01-04,10.5,12,10,11.5\n",
         9, 12},
        {"a padded client export with a weekday after the date",
         "时间\t\t开盘\t\t最高\t\t最低\t\t收盘\n2025-03-14,五\t0.988\t0.995\t0.980\t0.990\n"
         "2025-03-17,一\t0.990\t1.010\t0.985\t1.005\n",
         0.980, 1.010},
        {"pandas' row numbers before the date",
         ",Date,Open,High,Low,Close\n0,2024-01-02,10,11,9,10.5\n1,2024-01-03,10.5,12,10,11.5\n", 9,
         12},
        {"a file of month-first dates with points and slashes",
         "Date,High,Low,Close\n03.11.2023,11,9,10\n11/28/2023,12,10,11\n", 9, 12},
        {"YYYYMMDDHHMM times", "date,high,low,close\n202401021500,11,9,10\n202401031500,12,10,11\n",
         9, 12},
        {"an hhmm column that is a price",
         "2024-01-02,1530,1550,1500,1540\n2024-01-03,1540,1600,1530,1590\n", 1500, 1600},
        {"short names", "Date,Hi,Lo,Op,Cl\n2024-01-04,110,95,100,105\n2024-01-05,120,100,105,115\n",
         95, 120},
        {"lone CR line ends, as old Mac text and some clients' exports end them",
         "date,high,low,close\r2024-01-02,11,9,10\r2024-01-03,12,10,11\r", 9, 12},
        {"CR CR LF line ends",
         "date,high,low,close\r\r\n2024-01-02,11,9,10\r\r\n2024-01-03,12,10,11\r\r\n", 9, 12},
        {"one column of two decimal rules: the grouping wins",
         "Date;High;Low;Close\n2024-01-02;1,260.00;1,250.00;1,255\n"
         "2024-01-03;1,270.00;1,255.00;1,265\n",
         1250, 1270},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = scratch.Write("shape.csv", c.text);
        try {
            const HistoryMove move = FirstSymbolSwing(path.string());
            EXPECT_NEAR(move.swing.move.low.price, c.low, 1e-9);
            EXPECT_NEAR(move.swing.move.high.price, c.high, 1e-9);
        } catch (const Error& e) {
            ADD_FAILURE() << "refused: " << e.Message();
        }
    }
}

// Sheets of several series side by side are refused, naming them, never read as one; the first
// series' columns offered read that series alone. Headers that only look so are read.
TEST(Exports, SheetsOfSeveralSeriesAreRefusedNamingThem) {
    testing_support::ScratchDir scratch;
    // Two series: the first from 9 to 12, the second from 90 to 120.
    const std::string rows2 =
        "2024-01-02,10,11,9,10.5,100,110,90,105\n"
        "2024-01-03,10.5,12,10,11.5,105,120,100,115\n";
    struct Case {
        const char* name;
        std::string text;
        const char* says;  // "": read, low 9 and high 12
    } const cases[] = {
        {"the prices named again, the series' names on the line above",
         ",EURUSD,,,,GBPUSD,,,\nDate,Open,High,Low,Close,Open,High,Low,Close\n" + rows2,
         "2 series side by side ('EURUSD', 'GBPUSD')"},
        {"the series' names beside each price",
         "Date,EURUSD Open,EURUSD High,EURUSD Low,EURUSD Close,GBPUSD_Open,GBPUSD_High,"
         "GBPUSD_Low,GBPUSD_Close\n" +
             rows2,
         "2 series side by side ('EURUSD', 'GBPUSD')"},
        {"a date and a close for each",
         "Date,Close,Date,Close\n2024-01-02,9,2024-01-02,90\n2024-01-03,12,2024-01-03,120\n",
         "2 series side by side,"},
        {"the close written twice alike",
         "Date,High,Low,Close,Close\n2024-01-02,11,9,10,10\n"
         "2024-01-03,12,10,11,11\n",
         ""},
        {"an exchange's open and close times",
         "open_time,open,high,low,close,close_time\n2024-01-02,10,11,9,10.5,x\n"
         "2024-01-03,10.5,12,10,11.5,y\n",
         ""},
        {"the close beside the close before",
         "Date,High,Low,Close,Prev Close,Close Change\n2024-01-02,11,9,10.5,10,0.5\n"
         "2024-01-03,12,10,11.5,10.5,1\n",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = scratch.Write("series.csv", c.text);
        try {
            const HistoryMove move = FirstSymbolSwing(path.string());
            EXPECT_STREQ(c.says, "") << "read: low " << move.swing.move.low.price;
            EXPECT_EQ(move.swing.move.low.price, 9);
            EXPECT_EQ(move.swing.move.high.price, 12);
        } catch (const Error& e) {
            ASSERT_NE(*c.says, '\0') << e.Message();
            EXPECT_EQ(e.Kind(), ErrorKind::SeveralSeries) << e.Message();
            EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
            ASSERT_FALSE(e.Facts().roles.empty());
            const HistoryMove first = FirstSymbolSwing(path.string(), {.columns = e.Facts().roles});
            EXPECT_EQ(first.swing.move.low.price, 9);
            EXPECT_EQ(first.swing.move.high.price, 12);
        }
    }
}

// Headers in the languages of more exchanges and brokers, and the one-letter headers of data
// libraries, name the same prices: every row below reads as a low of 9 and a high of 12.
TEST(Exports, HeadersInMoreLanguagesNameTheirPrices) {
    testing_support::ScratchDir scratch;
    const char* const headers[] = {
        "Data,Otwarcie,Najwyzszy,Najnizszy,Zamkniecie,Wolumen",   // Polish, as written
        "Data,Otwarcie,Najwyższy,Najniższy,Zamknięcie,Wolumen",   // Polish
        "Datum,Otevírací,Nejvyšší,Nejnižší,Uzavírací,Objem",      // Czech
        "Dátum,Nyitó,Legmagasabb,Legalacsonyabb,Záró,Forgalom",   // Hungarian
        "Datum,Openen,Hoog,Laag,Slot,Volume",                     // Dutch
        "Datum,Öppning,Högst,Lägst,Stängning,Volym",              // Swedish
        "Ngày,Mở cửa,Cao nhất,Thấp nhất,Đóng cửa,Khối lượng",     // Vietnamese
        "Tanggal,Pembukaan,Tertinggi,Terendah,Penutupan,Volume",  // Indonesian
        "วันที่,ราคาเปิด,ราคาสูงสุด,ราคาต่ำสุด,ราคาปิด,ปริมาณ",             // Thai
        "التاريخ,افتتاح,أعلى,أدنى,الإغلاق,الحجم",                 // Arabic
        "תאריך,פתיחה,גבוה,נמוך,סגירה,מחזור",                      // Hebrew
        "Ημερομηνία,Άνοιγμα,Υψηλό,Χαμηλό,Κλείσιμο,Όγκος",         // Greek
        "t,o,h,l,c,v",                                            // a data library's
        "D,O,H,L,C,V",
    };
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const std::filesystem::path path =
            scratch.Write("languages.csv", std::string(header) +
                                               "\n2024-01-02,10,11,9,10.5,100\n"
                                               "2024-01-03,10.5,12,10,11.5,200\n");
        try {
            const HistoryMove move = FirstSymbolSwing(path.string());
            EXPECT_EQ(move.swing.move.low.price, 9);
            EXPECT_EQ(move.swing.move.high.price, 12);
        } catch (const Error& e) {
            ADD_FAILURE() << "refused: " << e.Message();
        }
    }
}

}  // namespace
}  // namespace kestova
