// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels with --low and --high: the table, CSV and JSON, the list, errors, help.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "case_tables.h"
#include "version.h"

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>

#include "cli_fixture.h"
#include "option_table.h"

namespace kestova::cli_testing {
namespace {

// Runs the kestova-levels program with chosen arguments and checks its exit status, output and
// error text, often byte for byte, so a change of spacing or wording in the program fails here.
// Tests hand arguments to the fixture's Run and read status, out and err from its result; input
// files are made first with Write and passed on by path. The table below is shared by three tests
// that reach the built-in ratios differently: with no list option, with an empty list in a file,
// and with a file that holds no list. The closed-pipe test goes through a shell instead, because
// it needs a reader that quits early.
const char* const kDefaultListLow10High15Table =
    "ratio    rise    fall  rebound  pullback\n"
    "0.191   11.91  12.135   10.955    14.045\n"
    "0.236   12.36   11.46    11.18     13.82\n"
    "  1/3  13.333      10   11.667    13.333\n"
    "0.382   13.82    9.27    11.91     13.09\n"
    "  0.5      15     7.5     12.5      12.5\n"
    "0.618   16.18    5.73    13.09     11.91\n"
    "  2/3  16.667       5   13.333    11.667\n"
    "0.809   18.09   2.865   14.045    10.955\n"
    "    1       0       0       15        10\n"
    "1.191       0       0   15.955     9.045\n"
    "1.236       0       0    16.18      8.82\n"
    "1.382       0       0    16.91      8.09\n"
    "  1.5       0       0     17.5       7.5\n"
    "1.618       0       0    18.09      6.91\n"
    "1.809       0       0   19.045     5.955\n"
    "    2       0       0       20         5\n";

// The expected numbers follow from low 10, high 15 and their move of 5. At ratio 0.191, rise is 10
// * 1.191 = 11.91, fall is 15 * 0.809 = 12.135, rebound is 10 + 0.955 = 10.955 and pullback is 15
// - 0.955 = 14.045. From ratio 1 upwards rise and fall are printed as 0, while rebound and
// pullback go on past the range.
TEST_F(CliTest, PrintsTheDefaultListsLevelsAsATable) {
    const Result r = Run({"--low", "10", "--high", "15"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDefaultListLow10High15Table);
    EXPECT_EQ(r.err, "");
    // "--" ends the options, as for any command.
    EXPECT_EQ(Run({"--low", "10", "--high", "15", "--"}).out, kDefaultListLow10High15Table);
}

// --from C projects the move from a third price, both ways from --low/--high, in the move's
// own direction from a history.
TEST_F(CliTest, FromProjectsTheMoveFromAThirdPrice) {
    // A bare low and high do not say which way the price moved, so both columns are expected. At
    // 0.618 the step is 5 * 0.618 = 3.09, giving 12 + 3.09 = 15.09 and 12 - 3.09 = 8.91.
    const Result table =
        Run({"--low", "10", "--high", "15", "--from", "12", "--ratios", "0.618,1,1.618"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "projected from 12 by the move of 5\n"
              "ratio  projection_up  projection_down\n"
              "0.618          15.09             8.91\n"
              "    1             17                7\n"
              "1.618          20.09             3.91\n");
    // Here the move comes from the history file. The expected values imply a move of 580: 1598 +
    // 580 = 2178 at ratio 1, and 1598 + 358.44 = 1956.44 at 0.618. Changing the data behind
    // kHistory can therefore break these numbers.
    const Result history =
        Run({"--history", kHistory, "--from", "1598", "--ratios", "0.618,1", "--format", "json"});
    EXPECT_EQ(history.status, 0) << history.err;
    // The searched text spans two keys, so it also pins their order: "from" comes directly after
    // "projection_up".
    EXPECT_NE(history.out.find("\"projection_up\":[1956.44,2178],\"from\":1598"), std::string::npos)
        << history.out;
    EXPECT_EQ(history.out.find("projection_down"), std::string::npos) << "a rise projects up";
}

// --scale log spaces rebound and pullback levels by ratio of price and says so.
TEST_F(CliTest, LogLevelsSaySoInTheTableAndInJson) {
    // On the log scale a rebound level is low * (high / low) ^ ratio. With high / low = 100, ratio
    // 0.5 gives 10 * 10 = 100, where the linear scale would give 505, and 1/3 gives 10 * 4.6416 =
    // 46.416.
    const Result table = Run({"--low", "10", "--high", "1000", "--mode", "rebound", "--scale",
                              "log", "--ratios", "0.5,1/3"});
    EXPECT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "scale: log (rebound and pullback levels spaced by ratio of price)\n"
              "ratio  rebound\n"
              "  0.5      100\n"
              "  1/3   46.416\n");
    // A log pullback divides down from the high: 40 / 4 ^ 0.5 = 20, where the linear level would
    // be 25.
    const Result json = Run({"--low", "10", "--high", "40", "--mode", "pullback", "--scale", "log",
                             "--ratios", "0.5", "--format", "json"});
    EXPECT_EQ(json.out,
              "{\"low\":10,\"high\":40,\"offset\":0,\"ratios\":[\"0.5\"],"
              "\"pullback\":[20],\"scale\":\"log\"}\n");
}

TEST_F(CliTest, CsvHoldsValuesThatReadBackExactly) {
    // The offset is added to every level after it is worked out, even to the zeros of rise and
    // fall at ratio 1, which become 0.5. At 0.382 rise is 13.82 + 0.5 = 14.32. The list mixes a
    // quoted ratio, which comes out without its quotes, and a fraction, which keeps its spelling
    // 1/3.
    const Result r = Run({"--low", "10", "--high", "15", "--offset", "0.5", "--format", "csv",
                          "--ratios", "0.382,\"0.5\",1/3,1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Unlike the table, which shows 13.333, CSV carries enough digits to restore the same double,
    // as in 13.833333333333334.
    EXPECT_EQ(r.out,
              "ratio,rise,fall,rebound,pullback\n"
              "0.382,14.32,9.77,12.41,13.59\n"
              "0.5,15.5,8,13,13\n"
              "1/3,13.833333333333334,10.5,12.166666666666666,13.833333333333334\n"
              "1,0.5,0.5,15.5,10.5\n");
}

TEST_F(CliTest, JsonReadsBackToTheSameNumbers) {
    const Result r = Run({"--low", "20", "--high", "40", "--mode", "rebound", "--format", "json",
                          "--ratios", "0.382,0.5,0.618"});
    // An assertion that stops the test, since parsing the output of a failed run would only add
    // misleading failures.
    ASSERT_EQ(r.status, 0) << r.err;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["low"].toDouble(), 20);
    EXPECT_EQ(o["high"].toDouble(), 40);
    EXPECT_EQ(o["offset"].toDouble(), 0);
    EXPECT_EQ(o["ratios"].toArray().at(1).toString(), "0.5");
    const QJsonArray rebound = o["rebound"].toArray();
    // The size is checked before the elements are indexed below.
    ASSERT_EQ(rebound.size(), 3);
    // An exact comparison, without tolerance: the JSON text must parse back to the very double
    // that low + move * ratio yields. Rounding in the output, or another order of operations in
    // the program, could fail here.
    EXPECT_EQ(rebound[0].toDouble(), 20 + 20 * 0.382);
    EXPECT_EQ(rebound[1].toDouble(), 30);
    EXPECT_EQ(rebound[2].toDouble(), 20 + 20 * 0.618);
    // A single --mode leaves the other levels' keys out altogether.
    EXPECT_FALSE(o.contains("rise"));
}

TEST_F(CliTest, PriceMarksSupportAndResistance) {
    // Distance is level minus price, and the percentage is taken of the price: 11.91 - 13 = -1.09,
    // and -1.09 / 13 = -8.385%. Only the nearest level on either side gets a role: 12.5 is the
    // highest below 13 and 13.09 the lowest above it, so 11.91 and 15 stay blank.
    const Result table = Run({"--low", "10", "--high", "15", "--mode", "rebound", "--price", "13",
                              "--ratios", "0.382,0.5,0.618,1"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out,
              "ratio  rebound  distance  distance%        role\n"
              "0.382    11.91     -1.09    -8.385%\n"
              "  0.5     12.5      -0.5    -3.846%     support\n"
              "0.618    13.09      0.09     0.692%  resistance\n"
              "    1       15         2    15.385%\n");

    // Mode 3 is pullback by number, so the levels are 12.5 and 10. Both lie below the price of
    // 100, which leaves no resistance, given as null. In JSON the support is a position in the
    // ratios, not a price: 12.5 is at index 0. The level 10 is 90 below 100, so its distance and
    // percentage are both -90.
    const Result json = Run({"--low", "10", "--high", "15", "--mode", "3", "--price", "100",
                             "--format", "json", "--ratios", "0.5,1"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(o["support"].toInt(), 0) << "the highest level at or below the price";
    EXPECT_TRUE(o["resistance"].isNull());
    EXPECT_EQ(o["distance"].toArray()[1].toDouble(), -90);
    EXPECT_EQ(o["distance_pct"].toArray()[1].toDouble(), -90);

    // The rise level is 10 * 1.25 = 12.5, exactly the price. A level equal to the price counts as
    // support, with distance 0.
    const Result csv = Run({"--low", "10", "--high", "15", "--mode", "rise", "--price", "12.5",
                            "--format", "csv", "--ratios", "0.25"});
    EXPECT_EQ(csv.out, "ratio,rise,distance,distance_pct,role\n0.25,12.5,0,0,support\n");
}

TEST_F(CliTest, TheListComesFromTheIniFileWhenNotGiven) {
    // The section name is in capitals here and in small letters in the next file; both are found.
    // Ratios may be separated by a space and keep the file's order, 0.5 before 1/4.
    const fs::path ini = Write("data.ini", "; mine\n[MOLV]\nnum = 0.5 1/4\n");
    // Negative prices are accepted for linear levels. The move from -12.5 to -2.5 is 10, so the
    // rebound at 0.5 is -7.5 and at 1/4 it is -10.
    const Result r = Run({"--low", "-12.5", "--high", "-2.5", "--mode", "rebound", "--ini",
                          ini.string(), "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ratio,rebound\n0.5,-7.5\n1/4,-10\n");
    EXPECT_EQ(Slurp(ini), "; mine\n[MOLV]\nnum = 0.5 1/4\n") << "the file is only read";

    // A key with nothing after it counts as no list, not as a bad one, and the built-in ratios are
    // used.
    const fs::path empty = Write("empty.ini", "[molv]\nnum=\n");
    const Result def = Run({"--low", "10", "--high", "15", "--ini", empty.string()});
    EXPECT_EQ(def.out, kDefaultListLow10High15Table);
}

// The command line reads data.ini by the settings file's rules (their whole table runs in
// the engine's tests): a few rows show it is wired to them.
TEST_F(CliTest, ReadsTheStoredListByTheSettingsFileRules) {
    struct Case {
        const char* name;
        // A std::string rather than a C string, because one row holds a NUL byte. That row passes
        // its length, 17, explicitly; without it the content would end at the NUL and the case
        // would test nothing.
        std::string content;
        std::string ratios;  // the JSON array, or the error
    } const cases[] = {
        {"BOM, CRLF, names in capitals, quotes", "\xEF\xBB\xBF[MOLV]\r\nNum = \"0.5 1/4\"\r\n",
         "[\"0.5\",\"1/4\"]"},
        {"no key: the built-in list", "[molv]\nx=1\n",
         "[\"0.191\",\"0.236\",\"1/3\",\"0.382\",\"0.5\",\"0.618\",\"2/3\",\"0.809\",\"1\","
         "\"1.191\",\"1.236\",\"1.382\",\"1.5\",\"1.618\",\"1.809\",\"2\"]"},
        {"a list that does not load: the message names the file", "[molv]\nnum=0.5,,1\n",
         "kestova-levels: @INI@: '' is not a valid floating point value.\n"},
        {"a NUL byte in the list", std::string("[molv]\nnum=0.5\0,1\n", 17),
         "kestova-levels: @INI@, line 2: the list holds a NUL byte; everything after it would be "
         "lost.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path ini = Write("data.ini", c.content);
        const Result r = Run({"--low", "10", "--high", "15", "--mode", "rebound", "--format",
                              "json", "--ini", ini.string()});
        // The first character tells the two kinds of row apart: a JSON array starts with '[',
        // anything else is an expected error.
        if (c.ratios.front() != '[') {
            std::string expected = c.ratios;
            // The file's path is known only at run time, so the rows write @INI@, five characters,
            // in its place. An error row must contain that mark: without it find returns npos and
            // replace throws.
            expected.replace(expected.find("@INI@"), 5, ini.string());
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, expected);
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        // The 9 is the length of "ratios": with its quotes and colon, so start lands on the '['.
        // The text is then cut up to and including the first ']', which suffices because ratios
        // contain no brackets.
        const size_t start = r.out.find("\"ratios\":") + 9;
        EXPECT_EQ(r.out.substr(start, r.out.find(']', start) + 1 - start), c.ratios);
    }
}

// The whole table runs in the engine's tests; two rows show the command line is wired to it.
TEST_F(CliTest, RefusesAListThatWouldNotLoad) {
    // Rows are picked by position in the shared table, so reordering it changes which lists are
    // tried here.
    for (const auto& c :
         {kestova::cases::kFailingRatioLists[0], kestova::cases::kFailingRatioLists[3]}) {
        SCOPED_TRACE(c.text);
        const Result r = Run({"--low", "10", "--high", "15", "--ratios", c.text});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // The shared messages carry no program name and no final full stop; the command line adds
        // both.
        EXPECT_EQ(r.err, std::string("kestova-levels: ") + c.message + ".\n");
    }
}

TEST_F(CliTest, ErrorsGoToStandardErrorWithStatus2AndNoOutput) {
    const fs::path bad = Write("bad.ini", "[molv]\nnum=0.5,,0.618\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        bool usage;
    } const cases[] = {
        {"price not a number",
         {"--low", "1O", "--high", "2"},
         "--low: '1O' is not a valid floating point value.",
         true},
        {"a point alone",
         {"--low", ".", "--high", "2"},
         "--low: '.' is not a valid floating point value.",
         true},
        {"a sign and a point",
         {"--low", "1", "--high", "-."},
         "--high: '-.' is not a valid floating point value.",
         true},
        {"an exponent without digits",
         {"--low", "1", "--high", "2", "--offset", "1e+"},
         "--offset: '1e+' is not a valid floating point value.",
         true},
        {"a price too near 0 for a double",
         {"--low", "1", "--high", "2", "--mode", "rise", "--price", "1e-320"},
         "--price: '1e-320' is too near 0 for a number here (an underflow)",
         true},
        {"threads for one move",
         {"--low", "1", "--high", "2", "--jobs", "x"},
         "--jobs goes with --batch or --history.",
         true},
        {"hexadecimal threads",
         {"--history", kHistory, "--jobs", "0x2"},
         "--jobs: '0x2' is not a valid integer value.",
         true},
        {"an empty encoding",
         {"--history", kHistory, "--encoding", ""},
         "--encoding takes the name of an encoding, GB18030 for example.",
         true},
        {"an empty date format",
         {"--history", kHistory, "--date-format", ""},
         "--date-format takes a format, %d/%m/%Y for example.",
         true},
        {"a projection from 0, before any reading",
         {"--history", kHistory, "--from", "0"},
         "--from takes a price above 0, the start of the projection.",
         true},
        {"a projection from below 0",
         {"--history", kHistory, "--from", "-5"},
         "--from takes a price above 0, the start of the projection.",
         true},
        {"a projection from beyond every price",
         {"--history", kHistory, "--from", "1e308"},
         "--from takes a price above 0, the start of the projection.",
         true},
        {"a screen's percentage that is no number names its option",
         {"--history", kHistory, "--near", "nan"},
         "--near: 'nan' is not a valid floating point value.",
         true},
        {"a hexadecimal lookback",
         {"--history", kHistory, "--lookback", "$10"},
         "--lookback: '$10' is not a valid integer value.",
         true},
        {"offset beyond the range",
         {"--low", "1", "--high", "2", "--offset", "1e400"},
         "--offset: Floating point overflow.",
         true},
        {"level beyond the range",
         {"--low", "-1.7e308", "--high", "1.7e308", "--mode", "2"},
         "Floating point overflow.",
         false},
        {"list that fails",
         {"--low", "1", "--high", "2", "--ini", bad.string()},
         bad.string() + ": '' is not a valid floating point value.",
         false},
        {"fraction by zero",
         {"--low", "1", "--high", "2", "--ratios", "1/0"},
         "Floating point division by zero.",
         false},
        {"missing ini",
         {"--low", "1", "--high", "2", "--ini", (scratch_.Path() / "none.ini").string()},
         "Cannot read " + (scratch_.Path() / "none.ini").string() + ": No such file or directory.",
         false},
        {"missing high", {"--low", "1"}, "--low and --high are required (or --batch)", true},
        {"missing value", {"--low", "1", "--high"}, "option --high needs a value.", true},
        {"unknown option",
         {"--low", "1", "--high", "2", "--verbose"},
         "unknown option '--verbose'",
         true},
        {"a misspelt option",
         {"--histroy", "a.csv"},
         "unknown option '--histroy'; did you mean '--history'?",
         true},
        {"argument after the options' end",
         {"--low", "1", "--high", "2", "--", "prices.csv"},
         "unexpected argument 'prices.csv' (files are read with --history FILE or --batch FILE)",
         true},
        {"log levels of a low of 0",
         {"--low", "0", "--high", "2", "--mode", "pullback", "--scale", "log"},
         "log levels need a low and a high above 0.",
         false},
        {"unknown scale",
         {"--low", "1", "--high", "2", "--scale", "ln"},
         "unknown scale 'ln' (linear or log)",
         true},
        {"projection from 0",
         {"--low", "1", "--high", "2", "--from", "0"},
         "a projection starts from a price above 0.",
         false},
        {"projection of a batch",
         {"--batch", "-", "--from", "3"},
         "--from projects the move from a third price; it takes no --batch, --mode, --scale log, "
         "screen or --plot.",
         true},
        {"unknown mode",
         {"--low", "1", "--high", "2", "--mode", "up"},
         "unknown mode 'up' (rise, fall, rebound, pullback, 0-3 or all)",
         true},
        {"price with all modes",
         {"--low", "1", "--high", "2", "--price", "1.5"},
         "--price needs a single --mode.",
         true},
        {"price zero",
         {"--low", "1", "--high", "2", "--mode", "0", "--price", "0"},
         "--price: the price must not be 0: distances are given in percent of it.",
         true},
        {"a number of decimals that is no number",
         {"--low", "1", "--high", "2", "--decimals", "two"},
         "--decimals: 'two' is not a valid integer value.",
         true},
        {"batch with a low",
         {"--batch", "-", "--low", "1"},
         "--batch takes low and high from its rows, not from --low, --high or --price.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        std::string expected = "kestova-levels: " + c.message + "\n";
        if (c.usage) {
            expected += "Try 'kestova-levels --help' for more information.\n";
        }
        EXPECT_EQ(r.err, expected);
    }
}

TEST_F(CliTest, HelpAndVersion) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // One fragment is enough to show that the help was printed, and leaves its wording free to
    // change.
    EXPECT_NE(help.out.find("--batch FILE"), std::string::npos);
    const Result version = Run({"--version"});
    EXPECT_EQ(version.out, std::string("kestova-levels ") + kestova::kVersion + "\n");
}

// A reader that stops early (`| head`) ends the program quietly, as it ends `seq`: by the
// signal, which the shell says as 141, with nothing on standard error. Other failed writes
// stay errors (AFailedWriteIsReportedWithStatus2).
TEST_F(CliTest, AClosedPipeEndsTheRunQuietly) {
    std::string batch = "symbol,low,high\n";
    for (int i = 0; i < 20000; ++i) {
        batch.append("S").append(std::to_string(i)).append(",10,20\n");
    }
    const fs::path file = Write("batch.csv", batch);
    const fs::path err = scratch_.Path() / "err.txt";
    const std::string command = std::string("bash -c \"'")
                                    .append(kLevelsProgram)
                                    .append("' --batch '")
                                    .append(file.string())
                                    .append("' 2>'")
                                    .append(err.string())
                                    .append(
                                        "' | head -c 10 >/dev/null; "
                                        "exit \\${PIPESTATUS[0]}\"");
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 141) << "the signal's, as seq | head gives";
    EXPECT_EQ(Slurp(err), "");
}

// Formats where the result fits them: jsonl for one move (its object on one line), json for
// a batch (one array), tsv wherever csv is (tabs apart, nothing quoted, a tab inside a field
// written \t), and --decimals rounding what CSV and JSON print in full.
TEST_F(CliTest, FormatsFitEveryModeAndRoundWhereAsked) {
    const fs::path rows = Write("rows.csv", "A,10,15\n\"B\tC,D\",1,2\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    } const cases[] = {
        {"one move as jsonl",
         {"--low", "10", "--high", "15", "--ratios", "0.5", "--mode", "rebound", "--format",
          "jsonl"},
         "{\"low\":10,\"high\":15,\"offset\":0,\"ratios\":[\"0.5\"],\"rebound\":[12.5]}\n"},
        {"one move as tsv",
         {"--low", "10", "--high", "15", "--ratios", "0.5,1/3", "--mode", "rebound", "--format",
          "tsv"},
         "ratio\trebound\n0.5\t12.5\n1/3\t11.666666666666666\n"},
        {"rounded",
         {"--low", "10", "--high", "15", "--ratios", "1/3", "--mode", "rebound", "--format", "csv",
          "--decimals", "2"},
         "ratio,rebound\n1/3,11.67\n"},
        {"a batch as one json array",
         {"--batch", rows.string(), "--ratios", "0.5", "--mode", "rebound", "--format", "json"},
         "[\n{\"symbol\":\"A\",\"low\":10,\"high\":15,\"offset\":0,\"ratios\":[\"0.5\"],"
         "\"rebound\":[12.5]},\n{\"symbol\":\"B\\u0009C,D\",\"low\":1,\"high\":2,\"offset\":0,"
         "\"ratios\":[\"0.5\"],\"rebound\":[1.5]}\n]\n"},
        {"a batch as tsv",
         {"--batch", rows.string(), "--ratios", "0.5", "--mode", "rebound", "--format", "tsv"},
         "symbol\tratio\trebound\nA\t0.5\t12.5\nB\\tC,D\t0.5\t1.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    const Result table = Run({"--batch", rows.string(), "--format", "table"});
    EXPECT_EQ(table.status, 2);
    EXPECT_NE(table.err.find("csv, tsv, json or jsonl"), std::string::npos) << table.err;
    EXPECT_EQ(Run({"--low", "1", "--high", "2", "--decimals", "18"}).status, 2);
    // A history's CSV rows and their TSV: the same fields.
    const Result csv = Run({"--history", kMarket, "--format", "csv"});
    const Result tsv = Run({"--history", kMarket, "--format", "tsv"});
    std::string expected = csv.out;
    std::replace(expected.begin(), expected.end(), ',', '\t');
    EXPECT_EQ(tsv.out, expected);
}

// The options a user reads of come from one table: --help (within 80 columns), the manual page
// (its synopsis, and an entry of its own for each) and the shell's completion name them all.
TEST_F(CliTest, HelpTheManualAndTheCompletionNameTheOptionsOfTheTable) {
    std::set<std::string> table;
    for (const kestova::cli::OptionSpec& option : kestova::cli::OptionTable()) {
        table.insert(std::string(option.name));
    }
    EXPECT_GT(table.size(), 25u);
    const Result help = Run({"--help"});
    ASSERT_EQ(help.status, 0);
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
    const auto optionsIn = [](const std::string& text) {
        std::set<std::string> found;
        const std::regex option("--[a-z][a-z-]*[a-z]");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
             it != std::sregex_iterator(); ++it) {
            found.insert(it->str());
        }
        return found;
    };
    EXPECT_EQ(optionsIn(help.out), table) << "the help";

    const fs::path share = fs::path(kTestData) / ".." / ".." / ".." / "share";
    // roff writes a hyphen as \-.
    const std::string roff = Slurp(share / "man" / "kestova-levels.1.in");
    std::string manual;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size() && roff[i + 1] == '-') {
            continue;
        }
        manual += roff[i];
    }
    const size_t synopsis = manual.find(".SH SYNOPSIS");
    const size_t description = manual.find(".SH DESCRIPTION");
    ASSERT_LT(synopsis, description);
    EXPECT_EQ(optionsIn(manual.substr(synopsis, description - synopsis)), table) << "the synopsis";
    // An entry of its own: the line after a .TP names it.
    std::set<std::string> entries;
    std::istringstream page(manual);
    bool afterTp = false;
    for (std::string line; std::getline(page, line);) {
        if (afterTp) {
            for (const std::string& o : optionsIn(line)) {
                entries.insert(o);
            }
        }
        afterTp = line == ".TP";
    }
    EXPECT_EQ(entries, table) << "an entry for each";

    const std::string completion = kestova::cli::BashCompletion();
    const size_t words = completion.find("compgen -W \"--low");
    ASSERT_NE(words, std::string::npos);
    EXPECT_EQ(optionsIn(completion.substr(words, completion.find("-- \"$cur\"", words) - words)),
              table)
        << "the completion";
    // zsh's and fish's, from the same table, with the values each option takes.
    const std::string zsh = kestova::cli::ZshCompletion();
    EXPECT_EQ(optionsIn(zsh), table) << "zsh's completion";
    EXPECT_NE(zsh.find("'--format=[table (the default for one move), csv, tsv, json or jsonl:]"
                       ":F:(table csv tsv json jsonl)'"),
              std::string::npos)
        << zsh;
    std::set<std::string> fish;
    const std::string fishText = kestova::cli::FishCompletion();
    for (size_t at = fishText.find(" -l "); at != std::string::npos;
         at = fishText.find(" -l ", at + 1)) {
        fish.insert("--" + fishText.substr(at + 4, fishText.find_first_of(" \n", at + 4) - at - 4));
    }
    EXPECT_EQ(fish, table) << "fish's completion";
    EXPECT_NE(fishText.find("complete -c kestova-levels -l history -r -F"), std::string::npos);
}

// A file named with --ini that holds no list is said so; the built-in list is used.
TEST_F(CliTest, AnIniFileWithoutAListIsSaidSo) {
    // The literal is split after \x7F because E is a hexadecimal digit and would otherwise be read
    // as part of the escape. The length 8 keeps the bytes after the NUL.
    const fs::path binary = Write("binary.ini", std::string("\x7F"
                                                            "ELF\0\x01\x02\xFF",
                                                            8));
    const Result r = Run({"--low", "10", "--high", "15", "--ini", binary.string()});
    // Unlike a list that does not load, which ends with status 2, a missing list is no error: the
    // levels are printed as usual and the notice goes to standard error, where it cannot mix with
    // the table.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kDefaultListLow10High15Table);
    EXPECT_EQ(r.err, "kestova-levels: " + binary.string() +
                         " holds no list ([molv] num=...); the built-in list is used\n");
}

}  // namespace
}  // namespace kestova::cli_testing
