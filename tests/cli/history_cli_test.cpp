// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels --history: moves found in price histories, threads and --plot.

#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "cli_fixture.h"
#include "numbers/number_format.h"
#include "packed_fixtures.h"

namespace kestova::cli_testing {
namespace {

TEST_F(CliTest, AHistoryGivesItsMoveAndTheLevelsInEachFormat) {
    const Result table = Run({"--history", kHistory, "--ratios", "0.382,0.5,0.618"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "move: up from 1,330 (2024-09-18, bar 10) to 1,910 (2024-10-08, bar 19), 10 bars; "
              "25 bars read\n"
              "price: 1,598 (the last close)\n"
              "breaks at: 1,330 (a close below the low); extends at: 1,910 (a higher high)\n"
              "ratio  pullback   rebound  distance  distance%        role\n"
              "0.382  1,688.44  1,551.56     90.44      5.66%\n"
              "  0.5     1,620     1,620        22     1.377%  resistance\n"
              "0.618  1,551.56  1,688.44    -46.44    -2.906%     support\n");

    const Result csv =
        Run({"--history", kHistory, "--ratios", "0.5", "--format", "csv", "--mode", "pullback"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "symbol,direction,low_date,low,high_date,high,price,breaks_at,extends_at,ratio,"
              "pullback,distance,distance_pct,role\n"
              "600519,up,2024-09-18,1330,2024-10-08,1910,1598,1330,1910,0.5,1620,22,"
              "1.376720901126408,resistance\n");

    // The same levels as --low/--high give, with the move in front.
    auto object = [](const Result& r) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    };
    const Result json = Run({"--history", kHistory, "--format", "json", "--lookback", "6",
                             "--price", "1600", "--mode", "pullback"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject o = object(json);
    const QJsonObject move = o["move"].toObject();
    EXPECT_EQ(move["direction"].toString(), "down");
    EXPECT_EQ(move["high"].toDouble(), 1910);
    EXPECT_EQ(move["high_date"].toString(), "2024-10-08");
    EXPECT_EQ(move["low"].toDouble(), 1590);
    EXPECT_EQ(move["low_bar"].toInt(), 24);
    EXPECT_EQ(o["price"].toDouble(), 1600);
    const QJsonObject plain = object(Run({"--low", "1590", "--high", "1910", "--format", "json",
                                          "--price", "1600", "--mode", "pullback"}));
    for (const char* key : {"pullback", "distance", "distance_pct", "support", "resistance"}) {
        EXPECT_TRUE(o.value(key) == plain.value(key) && !plain.value(key).isUndefined()) << key;
    }
    const QJsonObject all = object(
        Run({"--history", kHistory, "--format", "json", "--lookback", "6", "--mode", "all"}));
    const QJsonObject allPlain =
        object(Run({"--low", "1590", "--high", "1910", "--format", "json", "--mode", "all"}));
    for (const char* key : {"rise", "fall", "rebound", "pullback"}) {
        EXPECT_TRUE(all.value(key) == allPlain.value(key) && !allPlain.value(key).isUndefined())
            << key;
    }
    EXPECT_EQ(all["price"].toDouble(), 1598) << "the last close";
}

// --quiet leaves out the notes, never the problems: the lines passed over go unsaid, a bad
// row passed over with --skip-bad is still said.
TEST_F(CliTest, QuietLeavesOutTheNotesNotTheProblems) {
    const std::string file = Write("noted.csv",
                                   "Instrument: EURUSD\ndate,high,low,close\n2024-01-02,11,9,10\n"
                                   "2024-01-03,10,12,11\n2024-01-04,15,10,14\n")
                                 .string();
    const Result loud = Run({"--history", file, "--skip-bad"});
    EXPECT_NE(loud.err.find("line 1 passed over: Instrument: EURUSD"), std::string::npos)
        << loud.err;
    const Result quiet = Run({"--history", file, "--skip-bad", "--quiet"});
    EXPECT_EQ(quiet.out, loud.out);
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.err.find("passed over: Instrument"), std::string::npos) << quiet.err;
    EXPECT_NE(quiet.err.find("noted.csv, line 4: the high is below the low."), std::string::npos)
        << quiet.err;
}

// Standard input may be a gzip stream or a zip archive, as a download piped in is: read as the
// same file on disk is; a stream cut short is refused, never read as a shorter history.
TEST_F(CliTest, StandardInputMayBePacked) {
    const std::string text = Slurp(kHistory);
    const Result plain = Run({"--history", "-", "--ratios", "0.5"}, text);
    ASSERT_EQ(plain.status, 0) << plain.err;
    const fs::path gz = scratch_.Path() / "in.csv.gz";
    testing_support::WriteGzip(gz, text);
    const fs::path zip = scratch_.Path() / "in.zip";
    testing_support::WriteZip(zip, {{"600519.csv", text}});
    for (const fs::path& packed : {gz, zip}) {
        const Result r = Run({"--history", "-", "--ratios", "0.5"}, Slurp(packed));
        EXPECT_EQ(r.status, 0) << packed << r.err;
        EXPECT_EQ(r.out, plain.out) << packed;
    }
    const std::string cut = Slurp(gz).substr(0, 200);
    const Result r = Run({"--history", "-"}, cut);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Cannot read standard input: the packed file is damaged or cut short"),
              std::string::npos)
        << r.err;
}

// --output writes the output whole or not at all, beside the file first and renamed over it:
// a run that fails leaves the file as it was, and no file the run reads is written over.
TEST_F(CliTest, OutputReplacesTheFileWholeOrNotAtAll) {
    const fs::path out = scratch_.Path() / "levels.csv";
    const Result written =
        Run({"--history", kHistory, "--format", "csv", "--output", out.string()});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "");
    const Result plain = Run({"--history", kHistory, "--format", "csv"});
    EXPECT_EQ(Slurp(out), plain.out);

    const Result failed =
        Run({"--history", (scratch_.Path() / "none.csv").string(), "--output", out.string()});
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(Slurp(out), plain.out) << "the file as it was";
    for (const auto& entry : fs::directory_iterator(scratch_.Path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".kestova-levels.", 0), std::string::npos)
            << "a scratch file left behind";
    }
    const fs::path input = Write("input.csv", Slurp(kHistory));
    const Result over = Run({"--history", input.string(), "--output", input.string()});
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.err.find("which the run reads"), std::string::npos) << over.err;
    EXPECT_EQ(Slurp(input), Slurp(kHistory));
    const Result folder = Run({"--history", kHistory, "--output", scratch_.Path().string()});
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.err.find("it is no file"), std::string::npos) << folder.err;
}

TEST_F(CliTest, TheZigzagRuleShowsTheLegInProgress) {
    const Result r = Run({"--history", kHistory, "--swing", "5", "--ratios", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Each end says the bar it became known on, the first that turned back 5 % from it: the
    // low on the first bar 5 % above 1330, the high on the first 5 % below 1910. The leg in
    // progress ends on a bar not yet confirmed.
    EXPECT_EQ(r.out.substr(0, r.out.find("price:")),
              "move: up from 1,330 (2024-09-18, bar 10; confirmed 2024-09-24, bar 14) to 1,910 "
              "(2024-10-08, bar 19; confirmed 2024-10-09, bar 20), 10 bars; 25 bars read\n"
              "in progress: down from 1,910 (2024-10-08, bar 19; confirmed 2024-10-09, bar 20) to "
              "1,590 (2024-10-15, bar 24; unconfirmed), 6 bars\n");
    // A close below 1330 breaks the move; a high 5 % above the fall's low, 1590, confirms the
    // fall as the move.
    EXPECT_NE(r.out.find("\nbreaks at: 1,330 (a close below the low); confirms at: 1,669.5 (a "
                         "high at or above it confirms the fall in progress as the move)\n"),
              std::string::npos)
        << r.out;
    const Result csv = Run({"--history", kHistory, "--swing", "5", "--ratios", "0.5", "--format",
                            "csv", "--mode", "pullback"});
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n', csv.out.find('\n') + 1)),
              "symbol,direction,low_date,low,high_date,high,low_confirmed,high_confirmed,price,"
              "breaks_at,confirms_at,ratio,pullback,distance,distance_pct,role\n"
              "600519,up,2024-09-18,1330,2024-10-08,1910,2024-09-24,2024-10-09,1598,1330,1669.5,"
              "0.5,1620,22,1.376720901126408,resistance");
    const Result none = Run({"--history", kHistory, "--swing", "60"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "kestova-levels: no leg turned back by 60 % yet.\n");
}

// The window's rule by default: the last 60 bars, a move they cut short followed back to its
// start; --lookback all for the whole history.
TEST_F(CliTest, TheDefaultSwingIsTheLastSixtyBarsFollowedBackWhereTheyCutTheMove) {
    // A rise from 5 to a top of 50 on day 21, then a fall to 9 on day 100.
    std::string csv = "date,high,low,close\n";
    // The loop counts days from 0, so the top on day 21 is day == 20 and bar 20. The middle price
    // climbs from 6 to 46 in steps of 2, then falls by 0.45 a day to 10.45. The three special
    // values fix the ends of the moves at exactly 5, 50 and 9.
    for (int day = 0; day < 100; ++day) {
        const double mid = day <= 20 ? 6 + day * 2 : 46 - (day - 20) * 0.45;
        const double high = day == 20 ? 50 : mid + 1;
        const double low = day == 0 ? 5 : day == 99 ? 9 : mid - 1;
        // Months of 28 days keep every date real and in order: day 99 gives month 1 + 3 and day 1
        // + 15, written 2024-4-16. The numbers are not padded with zeros, and the output must
        // repeat them that way.
        csv += "2024-" + std::to_string(1 + day / 28) + "-" + std::to_string(1 + day % 28) + "," +
               std::to_string(high) + "," + std::to_string(low) + "," + std::to_string(mid) + "\n";
    }
    const fs::path file = Write("cut.csv", csv);
    const Result byDefault = Run({"--history", file.string(), "--ratios", "0.5"});
    ASSERT_EQ(byDefault.status, 0) << byDefault.err;
    // The last 60 bars are 40 to 99, and the highest of them is bar 40 itself, with a high of 38.
    // A high on the window's edge belongs to a fall that began earlier, so the move is followed
    // back to 50 on bar 20: 99 - 20 + 1 = 80 bars.
    EXPECT_EQ(byDefault.out.substr(0, byDefault.out.find('\n')),
              "move: down from 50 (2024-1-21, bar 20) to 9 (2024-4-16, bar 99), 80 bars; 100 "
              "bars read")
        << "the 60 bars begin on day 41, in the middle of the fall";
    // Naming the default must change nothing, including the following back; --lookback 60 is not a
    // hard cut at 60 bars.
    EXPECT_EQ(Run({"--history", file.string(), "--ratios", "0.5", "--lookback", "60"}).out,
              byDefault.out);
    const Result whole = Run({"--history", file.string(), "--ratios", "0.5", "--lookback", "all"});
    // Over the whole history the lowest low is bar 0 and the highest high bar 20. The low comes
    // first, so the move is the rise, not the longer fall after it.
    EXPECT_EQ(
        whole.out.substr(0, whole.out.find('\n')),
        "move: up from 5 (2024-1-1, bar 0) to 50 (2024-1-21, bar 20), 21 bars; 100 bars read");
    // 0 is refused instead of being taken as no limit; that is what the word all is for.
    const Result zero = Run({"--history", file.string(), "--lookback", "0"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err,
              "kestova-levels: --lookback takes a number of bars above 0, or all.\n"
              "Try 'kestova-levels --help' for more information.\n");
}

TEST_F(CliTest, AMarketGivesOneResultPerSymbolInTheOrderTheyCome) {
    const Result csv = Run({"--history", kMarket, "--ratios", "0.5"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "symbol,direction,low_date,low,high_date,high,price,breaks_at,extends_at,ratio,"
              "pullback,rebound,distance,distance_pct,role\n"
              "600519,down,2024-10-10,1620,2024-10-08,1910,1655.5,1910,1620,0.5,1765,1765,109.5,"
              "6.614315916641498,resistance\n"
              "000001,down,2024-10-10,11,2024-10-08,12.9,11.55,12.9,11,0.5,11.95,11.95,"
              "0.3999999999999986,3.4632034632034507,resistance\n");
    const Result jsonl = Run({"--history", kMarket, "--ratios", "0.5", "--format", "jsonl"});
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    const QList<QByteArray> lines = QByteArray::fromStdString(jsonl.out).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["symbol"].toString(), "000001");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["rebound"].toArray()[0].toDouble(), 11.95);
    const Result table = Run({"--history", kMarket, "--format", "table"});
    EXPECT_EQ(table.status, 2);
    EXPECT_EQ(table.err,
              "kestova-levels: a history of many symbols writes csv, jsonl or, for one symbol, "
              "json.\n"
              "Try 'kestova-levels --help' for more information.\n");
}

TEST_F(CliTest, ABadHistoryRowStopsTheRunUnlessSkipped) {
    const std::string input =
        "date,high,low,close\n2024-01-02,11,9,10\n2024-01-03,9,11,10\n2024-01-04,15,12,14\n";
    const Result stop = Run({"--history", "-", "--ratios", "0.5", "--format", "csv"}, input);
    EXPECT_EQ(stop.status, 2);
    EXPECT_EQ(stop.out, "");
    EXPECT_EQ(stop.err,
              "kestova-levels: standard input, line 3: the high is below the low. Stopped here.\n");
    const Result skip =
        Run({"--history", "-", "--ratios", "0.5", "--format", "csv", "--skip-bad"}, input);
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.err, "kestova-levels: standard input, line 3: the high is below the low.\n");
    EXPECT_EQ(skip.out,
              "direction,low_date,low,high_date,high,price,breaks_at,extends_at,ratio,pullback,"
              "rebound,distance,distance_pct,role\n"
              "up,2024-01-02,9,2024-01-04,15,14,9,15,0.5,12,12,-2,-14.285714285714286,support\n");
}

// --as-of DATE sees the bars up to DATE alone: for every DATE of random histories, oldest or
// newest first, by either rule, the answer is the answer of the file cut at DATE. No pivot is
// reported before it could be known.
// The three random histories, one a case.
class AsOf : public CliTest, public testing::WithParamInterface<int> {};

TEST_P(AsOf, ADateGivesTheAnswerOfTheFileCutThere) {
    RunsInBulk();
    unsigned seed = 99;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 1000;
    };
    for (int history = 0; history < 3; ++history) {
        std::vector<std::string> rows;
        std::vector<std::string> dates;
        double price = 100;
        for (int day = 1; day <= 22; ++day) {
            price *= 1 + (static_cast<double>(next()) - 500) / 4000;
            const double high = price * (1 + static_cast<double>(next() % 40) / 1000);
            const double low = price * (1 - static_cast<double>(next() % 40) / 1000);
            dates.push_back(
                std::string("2024-03-").append(day < 10 ? "0" : "").append(std::to_string(day)));
            rows.push_back(dates.back() + "," + ShortestText(high) + "," + ShortestText(low) + "," +
                           ShortestText(price) + "\n");
        }
        if (history != GetParam()) {
            continue;  // another case's
        }
        for (const bool newestFirst : {false, true}) {
            auto file = [&](size_t count, const std::string& name) {
                std::string text = "date,high,low,close\n";
                for (size_t i = 0; i < count; ++i) {
                    text += rows[newestFirst ? count - 1 - i : i];
                }
                return Write(name, text).string();
            };
            // One name in two folders: the symbol a file of one instrument goes by is its name.
            const std::string whole = file(rows.size(), "whole/prices.csv");
            for (size_t k = 1; k <= rows.size(); ++k) {
                const std::string cut = file(k, "cut/prices.csv");
                for (const std::vector<std::string>& rule :
                     {std::vector<std::string>{}, {"--swing", "4"}}) {
                    SCOPED_TRACE(testing::Message()
                                 << "history " << history << ", "
                                 << (newestFirst ? "newest" : "oldest") << " first, as of "
                                 << dates[k - 1] << ", " << (rule.empty() ? "lookback" : "zigzag"));
                    std::vector<std::string> asOf{"--history", whole, "--format", "json",
                                                  "--ratios",  "0.5", "--as-of",  dates[k - 1]};
                    asOf.insert(asOf.end(), rule.begin(), rule.end());
                    std::vector<std::string> onCut{"--history", cut,        "--format",
                                                   "json",      "--ratios", "0.5"};
                    onCut.insert(onCut.end(), rule.begin(), rule.end());
                    const Result a = Run(asOf);
                    const Result b = Run(onCut);
                    EXPECT_EQ(a.status, b.status);
                    EXPECT_EQ(a.out, b.out);
                    EXPECT_EQ(a.err, b.err);
                }
            }
        }
    }
}

// Range(0, 3) gives 0, 1 and 2, and must match the bound of the history loop in the test. A value
// beyond that bound would pass without checking anything, and a history beyond the range would not
// be run.
INSTANTIATE_TEST_SUITE_P(Histories, AsOf, testing::Range(0, 3));

// Dates written YYYYMMDDHHMM are dates and times, not epoch milliseconds (which put them in
// 1976): --as-of takes in no bar after its day.
TEST_F(CliTest, AsOfReadsDatesWrittenYyyymmddhhmm) {
    // The third bar has the highest high, 20, on the day after the date asked for. Taken in by
    // mistake, it would become the end of the move.
    const fs::path file = Write("minutes.csv",
                                "date,high,low,close\n202401021500,11,9,10\n202401031500,12,10,11\n"
                                "202401041500,20,9,19\n");
    const Result r = Run({"--history", file.string(), "--as-of", "2024-01-03", "--format", "json",
                          "--ratios", "0.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    // 12 is the high of 3 January at 15:00: a date without a time includes the whole of that day,
    // not just its first minute.
    EXPECT_EQ(json["move"].toObject()["high"].toDouble(), 12) << r.out;
}

// A file that is ASCII for its first 64 KiB and more and holds names in GB18030 later is read
// as GB18030 from there, as the window reads it; a stray byte in a file of UTF-8 is a bad row,
// and the rest is read.
TEST_F(CliTest, TheEncodingIsWhereTheTextShowsIt) {
    std::string late = "symbol,name,date,high,low,close\n";
    // 300 symbols of ten days each. The days run from 10 to 19, so they need no padding, and each
    // row has at least 28 bytes, which brings 3000 rows to more than 84,000.
    for (int i = 0; i < 3000; ++i) {
        late += Join({"A", std::to_string(i / 10), ",plain,2024-03-", std::to_string(10 + i % 10),
                      ",11,9,10\n"});
    }
    late += "B,\xC6\xBD\xB0\xB2,2024-03-10,21,19,20\nB,\xC6\xBD\xB0\xB2,2024-03-11,22,20,21\n";
    // Guards the test's own premise: were the rows shortened until the names began within 64 KiB,
    // the late switch of encoding would no longer be tried.
    ASSERT_GT(late.size(), 65536u);
    const fs::path file = Write("late.csv", late);
    // A screen gives each symbol's name: the name read as it is meant.
    const Result r = Run({"--history", file.string(), "--near", "100", "--ratios", "0.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nB,平安,"), std::string::npos) << r.out.substr(r.out.size() - 200);
    EXPECT_EQ(r.err, Join({"kestova-levels: ", file.string(),
                           " is not UTF-8 text: read as GB18030 from line 3002 (--encoding names "
                           "another)\n"}));

    // The byte FF can occur nowhere in UTF-8, while the rows around it hold a valid name. One such
    // byte must not turn the whole file into GB18030.
    const fs::path stray = Write("stray.csv",
                                 "date,high,low,close,name\n2024-01-02,11,9,10,\xE4\xB8\xAD\n"
                                 "2024-01-03,12,10,11,\xFF\n2024-01-04,13,11,12,\xE4\xB8\xAD\n");
    const Result skipped = Run({"--history", stray.string(), "--skip-bad", "--ratios", "0.5"});
    EXPECT_EQ(skipped.status, 1);
    EXPECT_EQ(skipped.err, Join({"kestova-levels: ", stray.string(),
                                 ", line 3: the line is not valid UTF-8 text.\n"}));
    // The high of 13 is on the line after the bad one, which shows that reading went on past it.
    EXPECT_NE(skipped.out.find("to 13 "), std::string::npos) << skipped.out;
}

// --columns that names a date no line has: the search ends after a hundred lines and says so,
// without keeping every line it passed.
TEST_F(CliTest, ColumnsWithADateNoLineHasEndsTheSearchSoon) {
    // 5000 lines, fifty times what the search may look at, each with text where --columns puts the
    // date.
    std::string lines;
    for (int i = 0; i < 5000; ++i) {
        lines += "no date here,1,2,3\n";
    }
    const fs::path file = Write("nodate.csv", lines);
    const Result r = Run({"--history", file.string(), "--columns", "date,high,low,close"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, Join({"kestova-levels: ", file.string(),
                           ": no line among its first 100 starts a row with a date.\n"}));
}

// A row with one field past the header whose other fields make a whole row has a column too
// many: no hint of a thousands separator, which would mislead.
TEST_F(CliTest, ATrailingZeroColumnIsNoThousandsSeparator) {
    // 300, 250 and 280 already fill high, low and close, and the 0 is one field more. The row
    // after it has the right number of fields, so the header is not at fault.
    const Result r = Run({"--history", "-", "--ratios", "0.5"},
                         "date,high,low,close\n2024-01-02,300,250,280,0\n2024-01-03,300,250,280\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(
        r.err,
        "kestova-levels: standard input, line 2: expected 4 fields but found 5. Stopped here; "
        "--skip-bad passes over such rows.\n");
}

TEST_F(CliTest, AsOfADateBeforeEveryBarOrUnclearIsSaid) {
    // The date itself is valid, but no bar is that old. The message repeats the date and leaves
    // out the hint to --help, since the option was used correctly.
    const Result before = Run({"--history", kHistory, "--as-of", "2020-01-01"});
    EXPECT_EQ(before.status, 2);
    EXPECT_EQ(before.err, "kestova-levels: no bar on or before 2020-01-01.\n");
    // Could be 4 March or 3 April. A guess might let in a month of later bars, so the option
    // refuses it.
    const Result unclear = Run({"--history", kHistory, "--as-of", "03/04/2024"});
    EXPECT_EQ(unclear.status, 2);
    // rfind with position 0 tests for a prefix only; the rest of the message is free to change.
    EXPECT_EQ(unclear.err.rfind("kestova-levels: --as-of takes a date such as 2024-09-30", 0), 0u);
}

TEST_F(CliTest, AnExportNewestFirstWithOtherDatesGivesTheSameMove) {
    // The same bars as kHistory, newest first, dated 8-Oct-24, with an adjusted close and a
    // quoted volume with a thousands separator.
    const std::string exported = kTestData + "/600519_newest_first.csv";
    for (const std::vector<std::string>& rule : {std::vector<std::string>{},
                                                 {"--lookback", "6"},
                                                 {"--lookback", "100000000"},
                                                 {"--swing", "5"}}) {
        std::vector<std::string> iso = {"--history", kHistory, "--format", "json"};
        iso.insert(iso.end(), rule.begin(), rule.end());
        std::vector<std::string> newestFirst = iso;
        newestFirst[1] = exported;
        const Result a = Run(iso);
        const Result b = Run(newestFirst);
        ASSERT_EQ(b.status, 0) << b.err;
        auto object = [](const Result& r) {
            QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
            o.remove("symbol");  // each file's name
            return o;
        };
        // The dates too: ISO 8601, whatever each file wrote.
        EXPECT_EQ(object(a), object(b)) << b.out;
        EXPECT_NE(b.out.find("\"high_date\":\"2024-10-08\""), std::string::npos) << b.out;
    }
}

TEST_F(CliTest, OddHistoriesAreReadOrRefusedClearly) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;  // a part of the output
        std::string err;
    } const cases[] = {
        {"close only",
         {"--ratios", "0.5", "--format", "csv"},
         "日期,收盘\n2024-01-02,10\n2024-01-03,12\n2024-01-04,11\n",
         0,
         "up,2024-01-02,10,2024-01-03,12,11,10,12,0.5,11,11,0,0,support\n",
         ""},
        {"a price written as a dot is a day without a price",
         {},
         "date,high,low,close\n2024-01-02,11,.,10\n",
         2,
         "",
         "kestova-levels: 1 row without prices (days without trading) passed over\n"
         "kestova-levels: standard input holds no usable bar.\n"},
        {"days without trading",
         {"--ratios", "0.5", "--format", "csv"},
         "date,high,low,close\n2024-01-02,11,9,10\n2024-01-03,,,\n2024-01-04,12,10,11\n",
         0,
         "up,2024-01-02,9,2024-01-04,12,11,",
         "kestova-levels: 1 row without prices (days without trading) passed over\n"},
        {"dates that do not tell the day order",
         {},
         "date,high,low,close\n03/04/2024,11,9,10\n03/05/2024,11,9,10\n",
         2,
         "",
         "kestova-levels: standard input: the dates (03/04/2024 and those after it) could be "
         "month/day or day/month; say which with --date-format %m/%d/%Y or --date-format "
         "%d/%m/%Y.\n"},
        {"the day order given",
         {"--date-format", "%d/%m/%Y", "--format", "csv", "--ratios", "0.5"},
         "date,high,low,close\n03/04/2024,11,9,10\n03/05/2024,12,10,11\n",
         0,
         "up,2024-04-03,9,2024-05-03,12,11,",
         ""},
        {"a file in GB18030, found",
         {"--format", "csv", "--ratios", "0.5"},
         "\xC8\xD5\xC6\xDA,\xCA\xD5\xC5\xCC\n2024-01-02,10\n",
         0,
         "up,2024-01-02,10,2024-01-02,10,10,10,10,0.5,10,10,0,0,support\n",
         "kestova-levels: standard input is not UTF-8 text: read as GB18030 (--encoding names "
         "another)\n"},
        {"a file in GB18030 read as UTF-8",
         {"--encoding", "UTF-8"},
         "\xC8\xD5\xC6\xDA,\xCA\xD5\xC5\xCC\n2024-01-02,10\n",
         2,
         "",
         "kestova-levels: standard input, line 1: the line is not valid UTF-8 text; give the "
         "file's encoding with --encoding.\n"},
        {"a file in GB18030, told",
         {"--encoding", "GB18030", "--format", "csv", "--ratios", "0.5"},
         "\xC8\xD5\xC6\xDA,\xCA\xD5\xC5\xCC\n2024-01-02,10\n",
         0,
         "up,2024-01-02,10,2024-01-02,10,10,10,10,0.5,10,10,0,0,support\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--history", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Run(args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(CliTest, EveryRowOfAMarketHasTheSameFieldsAndRoles) {
    // Both moves are down: CSV and JSON lines place the price among the same levels, and every
    // row has its role field, empty or not. (A close of 0 is no price: a bad row.)
    const std::string market =
        "code,date,high,low,close\n"
        "A,2024-01-02,20,18,19\nA,2024-01-03,15,10,11\n"
        "B,2024-01-02,2,1,1\nB,2024-01-03,1,0.5,0.5\n";
    const Result csv = Run({"--history", "-", "--ratios", "0.382,0.618"}, market);
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "symbol,direction,low_date,low,high_date,high,price,breaks_at,extends_at,ratio,"
              "pullback,rebound,distance,distance_pct,role\n"
              "A,down,2024-01-03,10,2024-01-02,20,11,20,10,0.382,16.18,13.82,2.8200000000000003,"
              "25.63636363636364,resistance\n"
              "A,down,2024-01-03,10,2024-01-02,20,11,20,10,0.618,13.82,16.18,5.18,"
              "47.090909090909086,\n"
              "B,down,2024-01-03,0.5,2024-01-02,2,0.5,2,0.5,0.382,1.427,1.073,0.573,114.6,"
              "resistance\n"
              "B,down,2024-01-03,0.5,2024-01-02,2,0.5,2,0.5,0.618,1.073,1.427,0.927,185.4,\n");
    const Result jsonl =
        Run({"--history", "-", "--ratios", "0.382,0.618", "--format", "jsonl"}, market);
    const QJsonObject a = QJsonDocument::fromJson(
                              QByteArray::fromStdString(jsonl.out.substr(0, jsonl.out.find('\n'))))
                              .object();
    EXPECT_EQ(a["price_levels"].toString(), "rebound");
    EXPECT_TRUE(a["support"].isNull());
    EXPECT_EQ(a["resistance"].toInt(), 0);
}

TEST_F(CliTest, AnOverflowSkipsOnlyItsSymbol) {
    const std::string market =
        "code,date,high,low,close\n"
        "A,2024-01-02,1e308,1,5\nA,2024-01-03,1.7e308,2,5\n"
        "B,2024-01-02,20,10,15\n";
    const Result stop = Run({"--history", "-", "--ratios", "2", "--mode", "rebound"}, market);
    EXPECT_EQ(stop.status, 2);
    EXPECT_EQ(stop.err, "kestova-levels: A: line 3: Floating point overflow.\n");
    const Result skip =
        Run({"--history", "-", "--ratios", "2", "--mode", "rebound", "--skip-bad"}, market);
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.err, "kestova-levels: A: line 3: Floating point overflow.\n");
    EXPECT_NE(skip.out.find("\nB,up,2024-01-02,10,2024-01-02,20,15,10,20,2,30,"), std::string::npos)
        << skip.out;
}

TEST_F(CliTest, AnEndlessLineStopsAtTheCap) {
    // The device yields zero bytes without end and never a newline. Without a cap on the line's
    // length the program would go on reading until memory ran out.
    const Result zero = Run({"--history", "/dev/zero"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err, "kestova-levels: /dev/zero: the header line is longer than 1 MiB.\n");
}

// Threads split a file at symbol boundaries (or, for a batch, at line starts) and write the parts
// in the file's order: what one thread writes, byte for byte, status and messages included.
// The shapes of exports a market comes in, each of symbols enough to be split.
std::string TradingSoftwareMarket() {
    // 600519 贵州茅台 日线 前复权, then 代码 日期 开盘 最高 最低 收盘 with tabs, in GB18030.
    std::string file =
        "600519 \xB9\xF3\xD6\xDD\xC3\xA9\xCC\xA8 \xC8\xD5\xCF\xDF "
        "\xC7\xB0\xB8\xB4\xC8\xA8\r\n"
        "\xB4\xFA\xC2\xEB\t\xC8\xD5\xC6\xDA\t\xBF\xAA\xC5\xCC\t\xD7\xEE\xB8\xDF\t"
        "\xD7\xEE\xB5\xCD\t\xCA\xD5\xC5\xCC\r\n";
    // 30 symbols of 20 days. The first row is S0,2024/03/01,11.00,12.50,10.25,11.75, with the
    // close between low and high as in every other row; s % 3 raises the highs of some symbols, so
    // that not all give the same move.
    for (int s = 0; s < 30; ++s) {
        for (int day = 1; day <= 20; ++day) {
            file += Join({"S", std::to_string(s), ",2024/03/", day < 10 ? "0" : "",
                          std::to_string(day), ",", std::to_string(10 + day), ".00,",
                          std::to_string(11 + day + s % 3), ".50,", std::to_string(9 + day), ".25,",
                          std::to_string(10 + day), ".75\r\n"});
        }
    }
    // The closing line is no row. In a divided file it falls to the last part, which must report
    // it with the line number of the whole file.
    return Join({file, "\xCA\xFD\xBE\xDD\xC0\xB4\xD4\xB4:\xCD\xA8\xB4\xEF\xD0\xC5\r\n"});
}

std::string SemicolonMarket() {
    std::string file = "Symbol;Date;Open;High;Low;Close\n";
    // Days 10 to 28 have two digits without padding, and the 1 in front makes prices above 100.
    // The first row is S0;10.02.2024;110,25;111,5;10,75;110,5, where only the low goes without
    // that 1.
    for (int s = 0; s < 30; ++s) {
        for (int day = 10; day <= 28; ++day) {
            file += Join({"S", std::to_string(s), ";", std::to_string(day), ".02.2024;1",
                          std::to_string(day), ",25;1", std::to_string(day + 1), ",5;",
                          std::to_string(day), ",75;1", std::to_string(day), ",5\n"});
        }
    }
    return file;
}

std::string LateNamesMarket() {
    // ASCII for the first symbols, names in GB18030 (茅台, 平安) after them.
    std::string file = "symbol,name,date,high,low,close\n";
    for (int s = 0; s < 40; ++s) {
        // Symbols 0 to 24 have a plain name; from 25 on, odd and even ones take one of two names
        // in GB18030. That is five eighths of the rows in ASCII, so a part may lie before the
        // change, across it or after it, and all must settle on the same encoding.
        const std::string name = s < 25 ? "plain" : s % 2 ? "\xC3\xA9\xCC\xA8" : "\xC6\xBD\xB0\xB2";
        for (int day = 10; day <= 25; ++day) {
            file +=
                Join({"S", std::to_string(s), ",", name, ",2024-03-", std::to_string(day), ",",
                      std::to_string(20 + day % 7), ",", std::to_string(10 + day % 5), ",15\n"});
        }
    }
    return file;
}

std::string ManyBadRowsMarket() {
    std::string file = "symbol,date,high,low,close\n";
    for (int s = 0; s < 40; ++s) {
        for (int day = 10; day <= 20; ++day) {
            // Days 10, 13, 16 and 19 are bad: 4 rows of 11 for each symbol, 160 in all, starting
            // with each symbol's first. With so many, messages from different parts would soon
            // show any mixing of their order.
            const bool bad = day % 3 == 1;
            file += Join({"S", std::to_string(s), ",2024-03-", std::to_string(day), ",",
                          bad ? std::string("x") : std::to_string(20 + day % 7), ",",
                          std::to_string(10 + day % 5), ",15\n"});
        }
    }
    return file;
}

// Compares each input run with --jobs 1 against the same run with 2 and 3 threads. The result for
// one thread is the reference, right or wrong; that its content is correct is for other tests to
// show.
TEST_F(CliTest, ThreadsWriteWhatOneThreadWrites) {
    std::string market = "symbol,date,high,low,close\n";
    // A: many rows, so that the middle of the file falls inside them; B and C: a few.
    for (int day = 1; day <= 28; ++day) {
        // A has 28 rows against two each for B and C, so an even cut of the file would fall inside
        // A and has to move to a place where the symbol changes.
        market += "A,2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," +
                  std::to_string(20 + day % 7) + "," + std::to_string(10 + day % 5) + ",15\n";
    }
    market += "B,2024-02-01,5,4,4.5\nB,2024-02-02,6,5,5.5\nC,2024-02-01,9,8,8.5\n";
    std::string batch = "symbol,low,high\n";
    for (int i = 0; i < 40; ++i) {
        batch.append("S")
            .append(std::to_string(i))
            .append(",")
            .append(std::to_string(10 + i))
            .append(",")
            .append(std::to_string(20 + i))
            .append("\n");
    }
    struct Case {
        const char* name;
        std::string file;
        // The first entry is --history or --batch; the path is put in after it once the file is
        // written.
        std::vector<std::string> args;
    } const cases[] = {
        {"the middle inside a symbol's rows", market, {"--history"}},
        {"the middle at a symbol boundary",
         "symbol,date,high,low,close\nA,2024-01-02,11,9,10\nA,2024-01-03,12,10,11\n"
         "B,2024-01-02,11,9,10\nB,2024-01-03,12,10,11\n",
         {"--history"}},
        {"json lines", market, {"--history", "--format", "jsonl", "--lookback", "5"}},
        {"a bad row in a later part",
         market + "D,2024-02-01,1,2,1\nD,2024-02-02,3,2,2\n",
         {"--history"}},
        {"a bad row in a later part, skipped",
         market + "D,2024-02-01,1,2,1\nD,2024-02-02,3,2,2\n",
         {"--history", "--skip-bad"}},
        {"a symbol that comes back in a later part",
         market + "A,2024-03-01,11,9,10\n",
         {"--history", "--skip-bad"}},
        {"dates of either day order",
         "symbol,date,high,low,close\nA,03/04/2024,11,9,10\n"
         "A,03/05/2024,12,9,11\nB,03/04/2024,11,9,10\nB,03/13/2024,12,9,11\n",
         {"--history"}},
        {"a batch", batch, {"--batch"}},
        {"a batch in json lines", batch, {"--batch", "--format", "jsonl"}},
        {"a batch with a bad row", batch + "X,1,y\nZ,1,2\n", {"--batch"}},
        {"a batch with a bad row, skipped", batch + "X,1,y\nZ,1,2\n", {"--batch", "--skip-bad"}},
        {"a batch whose first line is not in its encoding",
         "\xC8\xD5,low,high\nA,1,2\n" + batch,
         {"--batch", "--encoding", "UTF-8", "--skip-bad"}},
        {"a history whose header is not in its encoding",
         "\xC8\xD5," + market,
         {"--history", "--encoding", "UTF-8"}},
        {"a trading-software market: a GB18030 title, a header of tabs over rows of commas",
         TradingSoftwareMarket(),
         {"--history"}},
        {"a market of semicolons and decimal commas", SemicolonMarket(), {"--history"}},
        {"a market whose names in GB18030 begin past its start",
         LateNamesMarket(),
         {"--history", "--skip-bad"}},
        {"a market of many bad rows, skipped", ManyBadRowsMarket(), {"--history", "--skip-bad"}},
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
    for (const auto& c : cases) {
        // The file right after --history or --batch, the other options after it.
        std::vector<std::string> args = c.args;
        // Each input gets a number of its own, because all files are written before the first run
        // starts; a shared name would leave only the last one.
        args.insert(args.begin() + 1,
                    Write(std::string("input-") + std::to_string(runs.size()), c.file).string());
        runs.push_back({c.name, args});
    }
    for (const char* fixture : {"/600519.csv", "/600519_newest_first.csv", "/market.csv"}) {
        runs.push_back({fixture, {"--history", kTestData + fixture}});
    }
    for (const auto& [name, args] : runs) {
        SCOPED_TRACE(name);
        std::vector<std::string> one = args;
        // --jobs and its value must stay at the end: the runs with more threads are made by
        // replacing the last argument.
        one.insert(one.end(), {"--ratios", "0.382,0.5,1/3", "--jobs", "1"});
        const Result expected = Run(one);
        // A usage error gives the same words for any number of threads, so a mistyped option in a
        // case would pass every comparison. This fails if the reference run wrote nothing, ended
        // with 2 and pointed to --help.
        EXPECT_NE(expected.out.empty() && expected.status == 2 &&
                      expected.err.find("Try 'kestova-levels --help'") != std::string::npos,
                  true)
            << "a usage error runs nothing: " << expected.err;
        for (const char* jobs : {"2", "3"}) {
            std::vector<std::string> many = one;
            // Replaces the 1 after --jobs; everything else, the path included, is the same as in
            // the reference run.
            many.back() = jobs;
            const Result r = Run(many);
            EXPECT_EQ(r.status, expected.status) << jobs;
            EXPECT_EQ(r.out, expected.out) << jobs;
            // Messages must match too, though a later part can meet its bad row before an earlier
            // part is done. Line numbers have to count from the start of the file, not of the
            // part.
            EXPECT_EQ(r.err, expected.err) << jobs;
        }
    }
    // 0 is an error and does not stand for as many threads as the machine has.
    const Result zero = Run({"--history", kTestData + "/market.csv", "--jobs", "0"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err,
              "kestova-levels: --jobs takes a number of threads above 0.\n"
              "Try 'kestova-levels --help' for more information.\n");
}

// --plot draws the move on its bars as SVG, with real text elements.
// --plot replaces a regular file whole, and only that: a link's target is replaced and the
// link kept; a FIFO or a character device is written through; a folder is refused, untouched.
TEST_F(CliTest, PlotReplacesARegularFileAndNothingElse) {
    // The old content shows whether the target was really replaced. Status 0 and a link still in
    // place would also be seen if nothing had been written.
    const fs::path target = Write("target.svg", "old\n");
    const fs::path link = scratch_.Path() / "link.svg";
    fs::create_symlink(target, link);
    const Result linked = Run({"--history", kHistory, "--plot", link.string()});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
    EXPECT_EQ(Slurp(target).rfind("<?xml", 0), 0u) << "its target holds the picture";

    const fs::path fifo = scratch_.Path() / "picture.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing waits until someone opens it for reading, and Run returns only
    // when the program has ended. Without a reader in another thread, both would wait for ever.
    std::thread reader([&] { received = Slurp(fifo); });
    const Result piped = Run({"--history", kHistory, "--plot", fifo.string()});
    // The join has to come before received is looked at, since the other thread writes it.
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(received.rfind("<?xml", 0), 0u) << "written through the FIFO";
    EXPECT_TRUE(fs::is_fifo(fifo)) << "still a FIFO";

    const Result device = Run({"--history", kHistory, "--plot", "/dev/null"});
    EXPECT_EQ(device.status, 0) << device.err;
    // Moving a finished temporary file onto this name would leave a regular file where the device
    // was, so the kind of file is checked as well as the status.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const fs::path folder = scratch_.Path() / "pictures";
    fs::create_directory(folder);
    const Result refused = Run({"--history", kHistory, "--plot", folder.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "kestova-levels: cannot write " + folder.string() +
                               ": it is a folder, which a file is never written over.\n");
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(CliTest, PlotDrawsTheMoveOnItsBarsAsSvg) {
    const fs::path svg = scratch_.Path() / "move.svg";
    const Result r =
        Run({"--history", kHistory, "--ratios", "0.382,0.5,0.618", "--plot", svg.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string picture = Slurp(svg);
    for (const char* text :
         {">low 1,330.00 2024-09-18</text>", ">high 1,910.00 2024-10-08</text>",
          ">0.5  1,620.00</text>", ">0.382  1,688.44</text>",
          "pullback  low 1,330.00  high 1,910.00  offset 0  file 600519.csv  low "
          "date 2024-09-18  high "
          "date 2024-10-08",
          "close 1,598.00  support 0.618 1,551.56 (-46.44, -2.906%)", ">breaks 1,330.00</text>",
          ">extends 1,910.00</text>"}) {
        EXPECT_NE(picture.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n') > 25, true);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
        const std::string check = std::string("xmllint --noout '").append(svg.string()).append("'");
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") == 0) {
        const fs::path png = scratch_.Path() / "move.png";
        const std::string render = std::string("rsvg-convert -o '")
                                       .append(png.string())
                                       .append("' '")
                                       .append(svg.string())
                                       .append("'");
        EXPECT_EQ(std::system(render.c_str()), 0);
        EXPECT_GT(fs::file_size(png), 1000u);
    }

    // With --legs, the legs drawn from turn to turn (the latest strong) and, with --confluence,
    // a band for each zone where their levels meet.
    const Result legs = Run({"--history", kTestData + "/510300_fund.csv", "--swing", "5", "--legs",
                             "5", "--confluence", "1", "--plot", "-"});
    ASSERT_EQ(legs.status, 0) << legs.err;
    const Result bare =
        Run({"--history", kTestData + "/510300_fund.csv", "--swing", "5", "--plot", "-"});
    const auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count(legs.out, "stroke=\"rgb(30,60,140)\" stroke-width=\"2\""), 1u) << "the latest";
    EXPECT_EQ(count(legs.out, "stroke-width=\"1.5\""), count(bare.out, "stroke-width=\"1.5\"") + 1)
        << "the older leg";
    EXPECT_EQ(count(legs.out, "<rect"), count(bare.out, "<rect") + 3) << "three zones";

    // Log levels: said in the caption, the levels those of the log scale.
    const Result log =
        Run({"--history", kHistory, "--ratios", "0.5", "--scale", "log", "--plot", svg.string()});
    ASSERT_EQ(log.status, 0) << log.err;
    EXPECT_NE(log.out.find("scale: log"), std::string::npos) << log.out;
    const std::string logPicture = Slurp(svg);
    EXPECT_NE(logPicture.find(">pullback log  low 1,330.00  high 1,910.00"), std::string::npos);
    EXPECT_NE(logPicture.find(">0.5  1,593.83</text>"), std::string::npos)
        << "1910 x (1330/1910)^0.5";

    // A file of many symbols: --symbol chooses, else the first is drawn and said so.
    const Result first = Run({"--history", kMarket, "--plot", svg.string()});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err,
              "kestova-levels: --plot drew the first symbol, 600519; --symbol chooses "
              "another\n");
    const Result chosen = Run({"--history", kMarket, "--plot", svg.string(), "--symbol", "000001"});
    EXPECT_EQ(chosen.status, 0);
    EXPECT_EQ(chosen.err, "");
    EXPECT_NE(Slurp(svg).find("file market.csv  symbol 000001"), std::string::npos);
    const Result missing = Run({"--history", kMarket, "--plot", svg.string(), "--symbol", "X"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(
        missing.err,
        std::string("kestova-levels: --plot: ").append(kMarket).append(" holds no symbol X.\n"));
    const Result alone = Run({"--history", kMarket, "--symbol", "X"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err,
              "kestova-levels: --symbol chooses what --plot draws; give --plot too.\n"
              "Try 'kestova-levels --help' for more information.\n");
    const Result unwritable = Run({"--history", kHistory, "--plot", "/nonexistent/x.svg"});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.err,
              "kestova-levels: cannot write /nonexistent/x.svg: No such file or directory.\n");
}

// A picture never replaces the history it is drawn from, and is written whole or not at all.
TEST_F(CliTest, PlotNeitherOverwritesItsInputNorLeavesACutPicture) {
    // Works on a copy of the history, so that a failure of this rule destroys a scratch file and
    // not the test data.
    const fs::path history = Write("h.csv", Slurp(kHistory));
    const fs::path link = scratch_.Path() / "link.svg";
    fs::create_symlink(history, link);
    // The second name differs from the history's and ends in .svg, so neither comparing names nor
    // looking at the ending would catch it; the link has to be followed to the file it leads to.
    for (const fs::path& target : {history, link}) {
        SCOPED_TRACE(target.string());
        const Result r = Run({"--history", history.string(), "--plot", target.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("kestova-levels: --plot: ")
                             .append(target.string())
                             .append(" is the history being read; name another file.\n"));
        EXPECT_EQ(Slurp(history), Slurp(kHistory));
        // The refusal comes before any output, so the levels are not printed either.
        EXPECT_EQ(r.out, "");
    }
    // A disk that fills up while the picture is written, as a file size limit makes it: the
    // picture drawn before stays as it was.
    const fs::path svg = scratch_.Path() / "move.svg";
    Write("move.svg", "<svg>the picture before</svg>\n");
    // ulimit -f 1 limits written files to one block, far less than a picture takes. Passing the
    // limit would normally kill the process with XFSZ; the trap ignores that signal, exec passes
    // this on, and the write fails with an error the program can handle. With exec the status is
    // also the program's own, not the shell's.
    const std::string command = std::string("trap '' XFSZ; ulimit -f 1; exec '")
                                    .append(kLevelsProgram)
                                    .append("' --history '")
                                    .append(history.string())
                                    .append("' --plot '")
                                    .append(svg.string())
                                    .append("' >/dev/null 2>&1");
    const int status = std::system(command.c_str());
    // WIFEXITED comes first because the exit status has a meaning only if the process ended by
    // itself; death by a signal must not pass for a refusal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    // The old picture can survive only if the new one is completed under another name before it
    // takes this one.
    EXPECT_EQ(Slurp(svg), "<svg>the picture before</svg>\n");
    for (const auto& entry : fs::directory_iterator(scratch_.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".move.svg"))
            << "a temporary file was left";
    }
}

// Files whose line end is wider than a byte (a spreadsheet's "Unicode text" is UTF-16LE) are
// converted whole before they are split into lines.
TEST_F(CliTest, WideEncodingsAreReadWhole) {
    const std::string history =
        "date,high,low,close\r\n2024-01-02,11,9,10\r\n2024-01-03,12,10,11\r\n";
    const std::string batch = "symbol,low,high\nA,10,15\n";
    // The same texts in UTF-8 give the reference output; after conversion nothing may differ.
    const Result expectedHistory = Run({"--history", "-", "--ratios", "0.5"}, history);
    const Result expectedBatch = Run({"--batch", "-", "--ratios", "0.5"}, batch);
    // Each text in an encoding, by iconv; UTF-16LE with the byte-order mark Windows writes.
    auto encoded = [&](const std::string& text, const std::string& encoding, bool bom) {
        // Turns a text into a file in the given encoding and returns its path. The path depends on
        // the encoding alone, so a second call for the same encoding writes over the first file.
        const fs::path plain = Write("plain.txt", text);
        const fs::path wide = scratch_.Path() / ("wide-" + encoding + ".csv");
        const std::string command =
            "iconv -f UTF-8 -t " + encoding + " '" + plain.string() + "' >'" + wide.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        if (bom) {
            // iconv writes no mark when the byte order is part of the encoding's name, so it is
            // added here. Slurp has read the whole file before Write opens the same path, as
            // arguments are evaluated before the call.
            Write(wide.filename().string(), "\xFF\xFE" + Slurp(wide));
        }
        return wide.string();
    };
    struct Case {
        const char* encoding;
        bool bom;
    } const cases[] = {{"UTF-16LE", true}, {"UTF-16BE", false}, {"UTF-32LE", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const std::string h = encoded(history, c.encoding, c.bom);
        // In UTF-16 and UTF-32 a newline takes 2 or 4 bytes, so a division for two threads at a
        // single newline byte would cut through a character. Both numbers of threads must give the
        // reference.
        for (const char* jobs : {"1", "2"}) {
            const Result r =
                Run({"--history", h, "--encoding", c.encoding, "--ratios", "0.5", "--jobs", jobs});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, expectedHistory.out);
        }
        // Writes the batch over the history's file of the same name, which is fine only because
        // the history's runs are finished.
        const Result b = Run({"--batch", encoded(batch, c.encoding, c.bom), "--encoding",
                              c.encoding, "--ratios", "0.5", "--jobs", "2"});
        EXPECT_EQ(b.out, expectedBatch.out) << b.err;
    }
    // Cut inside a character: said, not taken as the end.
    const std::string whole = Slurp(encoded(history, "UTF-16LE", false));
    // One byte less leaves half of the last two-byte unit. All rows before it are complete, so the
    // program could easily give a result from them; it must refuse the file instead.
    const fs::path cut = Write("cut.csv", whole.substr(0, whole.size() - 1));
    const Result r = Run({"--history", cut.string(), "--encoding", "UTF-16LE"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kestova-levels: Cannot read " + cut.string() +
                         ": the file is not valid UTF-16LE text.\n");
}

// --plot - writes the picture to standard output (instead of the levels); a picture name of
// another kind is refused rather than filled with SVG text.
TEST_F(CliTest, PlotToStandardOutputOrToAnSvgName) {
    const Result out = Run({"--history", kHistory, "--plot", "-"});
    EXPECT_EQ(out.status, 0) << out.err;
    // The picture starts at the very first byte, with no heading or message before it, so that the
    // output can be piped on as SVG.
    EXPECT_TRUE(out.out.starts_with("<?xml")) << out.out.substr(0, 40);
    EXPECT_EQ(out.out.find("move:"), std::string::npos) << "the levels went to the picture";
    // The second name shows that the ending is recognised in capitals too.
    for (const char* name : {"move.png", "MOVE.JPG"}) {
        SCOPED_TRACE(name);
        const fs::path picture = scratch_.Path() / name;
        const Result r = Run({"--history", kHistory, "--plot", picture.string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("kestova-levels: --plot writes SVG: name the file .svg (")
                             .append(picture.string())
                             .append(" would hold SVG text under another picture's name)\n"
                                     "Try 'kestova-levels --help' for more information.\n"));
        // The name is checked before the file is opened, so not even an empty one is left behind.
        EXPECT_FALSE(fs::exists(picture));
    }
}

// --bom puts the byte-order mark spreadsheets need before CSV of Chinese symbols.
TEST_F(CliTest, ABomForSpreadsheets) {
    const Result r = Run({"--history", kMarket, "--bom", "--ratios", "0.5"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A \x escape takes in every hexadecimal digit that follows. It ends correctly here because s
    // is not one; a header starting with a letter from a to f would need the literal split after
    // BF.
    EXPECT_TRUE(r.out.starts_with("\xEF\xBB\xBFsymbol,direction,")) << r.out.substr(0, 20);
    const Result none = Run({"--history", kMarket, "--ratios", "0.5"});
    // Past the three bytes of the mark, the output must be exactly that of a run without --bom, so
    // the mark stands once, at the start, and not before each symbol.
    EXPECT_EQ(r.out.substr(3), none.out);
}

// A few bars whose close lies outside their low and high (an index's history has them) are
// read with the range widened and said; many are columns read wrong, refused.
TEST_F(CliTest, AFewBarsOutsideTheirRangeAreWidenedAndSaid) {
    std::string rows = "date,high,low,close\n";
    for (int day = 1; day <= 20; ++day) {
        rows.append("2024-01-").append(day < 10 ? "0" : "").append(std::to_string(day));
        rows.append(day == 12 ? ",11,9,13.5\n" : ",11,9,10\n");
    }
    const Result few = Run({"--history", "-", "--format", "csv", "--ratios", "0.5"}, rows);
    EXPECT_EQ(few.status, 0) << few.err;
    EXPECT_NE(few.out.find(",13.5,"), std::string::npos)
        << "the high takes the close in: " << few.out;
    EXPECT_NE(few.err.find("1 bar whose close or open lies outside its low and high"),
              std::string::npos)
        << few.err;

    std::string many = "date,high,low,close\n";
    for (int day = 1; day <= 20; ++day) {
        many.append("2024-01-").append(day < 10 ? "0" : "").append(std::to_string(day));
        many.append(",11,9,13.5\n");
    }
    const Result refused = Run({"--history", "-", "--format", "csv"}, many);
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("lies outside the low and the high"), std::string::npos)
        << refused.err;
}

// What a message quotes of a file is its start: a line of ten thousand characters is not
// echoed whole on standard error.
TEST_F(CliTest, MessagesQuoteOnlyTheStartOfALongLine) {
    const std::string junk(10000, 'y');
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
    };
    const Case cases[] = {
        {"a line passed over",
         {"--history", "-"},
         "date,close\n2024-01-02,10\n" + junk + "\n2024-01-03,11\n"},
        {"a price that is no number",
         {"--history", "-", "--skip-bad"},
         "date,close\n2024-01-02,10\n2024-01-03," + junk + "\n2024-01-04,11\n"},
        {"a date that is no date",
         {"--history", "-", "--skip-bad"},
         "date,close\n2024-01-02,10\n2024-01-03" + junk + ",12\n2024-01-04,11\n"},
        {"a batch's number", {"--batch", "-", "--skip-bad"}, "A,1" + junk + ",2\nB,1,2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args, c.input);
        EXPECT_NE(r.err.find("yyy..."), std::string::npos) << r.err.substr(0, 300);
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LT(line.size(), 400u) << line.substr(0, 300);
        }
    }
}

}  // namespace
}  // namespace kestova::cli_testing
