// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built kestova-levels as a process, as scripts do.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "case_tables.h"
#include "ratios/ratio_list.h"
#include "test_support.h"
#include "version.h"

// Starts the built program as a child process and checks its exit status, standard output and
// standard error, mostly against exact text. CliTest::Run carries out each call: it puts the input
// in a scratch file, points the child's descriptors at files, waits and returns a Result. The
// tests go from single moves given by --low and --high through ini lists, errors and batches to
// price histories, threads and SVG plots. The status is 0 on success, 1 when bad rows were skipped
// and 2 for a refusal or a stop. Runs within one test overwrite each other's stdin, stdout and
// stderr files.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program under test and the fixtures' folder, as CTest's environment names them.
std::string FromEnvironment(const char* name) {
    // getenv returns null for a variable that is not set, and a std::string must not be built from
    // null, so an unset name becomes an empty string.
    const char* value = std::getenv(name);
    return value ? value : "";
}
const std::string kLevelsProgram = FromEnvironment("KESTOVA_LEVELS");
// Must stay above kHistory and kMarket, which are built from it: constants of one file are
// initialized in the order in which they are written.
const std::string kTestData = FromEnvironment("KESTOVA_TEST_DATA");

// What one run left behind. A status of -1 means that the program could not be started; otherwise
// it is the exit code, or 128 plus the signal number when a signal ended the program.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Where standard input and output go, when not to the scratch files.
struct Streams {
    std::optional<std::string> output;  // a path, or "" for a closed output
    bool closedInput = false;
};

// GoogleTest makes a new fixture object for each test, so files written through scratch_ belong to
// one test. Within a test, a Result stays valid after further runs because Run copies the outputs
// into strings.
class CliTest : public testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& content) const {
        return scratch_.Write(name, content);
    }
    static std::string Slurp(const fs::path& p) {
        return kestova::testing_support::ScratchDir::Read(p);
    }

    // Runs the program with `args` and waits for its end. Files instead of pipes carry the three
    // streams, so a large input or output cannot block parent and child on each other. The
    // descriptors are changed by file actions that take effect only in the child; the test process
    // keeps its own.
    Result Run(std::vector<std::string> args, const std::string& input = "",
               const Streams& streams = {}) const {
        const fs::path in = Write("stdin", input);
        const fs::path out = scratch_.Path() / "stdout";
        const fs::path err = scratch_.Path() / "stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (streams.closedInput) {
            posix_spawn_file_actions_addclose(&actions, 0);
        } else {
            posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        }
        // No output given means the scratch file, which is truncated so that nothing of an earlier
        // run remains. An empty name closes descriptor 1. A named output is opened without
        // O_CREAT, so it must exist already, as /dev/full does.
        if (!streams.output) {
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        } else if (streams.output->empty()) {
            posix_spawn_file_actions_addclose(&actions, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, streams.output->c_str(), O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // The program's own path becomes argv[0]. It is inserted before the pointers are taken,
        // because the insertion moves the strings, and `args` must not change again until the
        // program has been started. The list ends with a null pointer, as exec requires.
        args.insert(args.begin(), kLevelsProgram);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        // posix_spawn returns an error number instead of setting errno, and 0 means started. On
        // failure the wait is left out and status keeps its -1, which equals none of the statuses
        // that the tests expect.
        if (posix_spawn(&pid, kLevelsProgram.c_str(), &actions, nullptr, argv.data(), environ) ==
            0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A crash stays distinct from an ordinary failure: a segmentation fault, signal 11,
            // gives 139, as it would in a shell.
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        // With another output the scratch file is not written by this run and could still hold the
        // text of the one before, so it is not read.
        r.out = streams.output ? "" : Slurp(out);
        r.err = Slurp(err);
        return r;
    }

    kestova::testing_support::ScratchDir scratch_;
};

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

TEST_F(CliTest, PrintsTheDefaultListsLevelsAsATable) {
    // Without --mode the table has all four columns, and without --ratios or --ini the built-in
    // list is used.
    const Result r = Run({"--low", "10", "--high", "15"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDefaultListLow10High15Table);
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, CsvHoldsValuesThatReadBackExactly) {
    const Result r = Run({"--low", "10", "--high", "15", "--offset", "0.5", "--format", "csv",
                          "--ratios", "0.382,\"0.5\",1/3,1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Unlike the table, CSV is not rounded: 10 * 4/3 + 0.5 is written with all the digits needed
    // to read back the same double. The quotes around 0.5 are dropped, while 1/3 stays as typed.
    // At ratio 1, rise and fall are 0 plus the offset, hence 0.5.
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
    ASSERT_EQ(rebound.size(), 3);
    // EXPECT_EQ on doubles is exact. The expected value is therefore computed by the same steps,
    // low + (high - low) * ratio; a rounded literal could differ in the last bit. The ratios
    // themselves are strings in the JSON, so that a fraction keeps its spelling.
    EXPECT_EQ(rebound[0].toDouble(), 20 + 20 * 0.382);
    EXPECT_EQ(rebound[1].toDouble(), 30);
    EXPECT_EQ(rebound[2].toDouble(), 20 + 20 * 0.618);
    // A single mode leaves the other modes' keys out altogether instead of writing them as null or
    // empty.
    EXPECT_FALSE(o.contains("rise"));
}

TEST_F(CliTest, PriceMarksSupportAndResistance) {
    const Result table = Run({"--low", "10", "--high", "15", "--mode", "rebound", "--price", "13",
                              "--ratios", "0.382,0.5,0.618,1"});
    ASSERT_EQ(table.status, 0) << table.err;
    // Distance is level minus price, and its percentage is taken of the price: 11.91 - 13 = -1.09,
    // which is -8.385% of 13. Only the nearest level on each side gets a role: 12.5 is the highest
    // one not above 13 and 13.09 the lowest one above it.
    EXPECT_EQ(table.out,
              "ratio  rebound  distance  distance%        role\n"
              "0.382    11.91     -1.09    -8.385%\n"
              "  0.5     12.5      -0.5    -3.846%     support\n"
              "0.618    13.09      0.09     0.692%  resistance\n"
              "    1       15         2    15.385%\n");

    const Result json = Run({"--low", "10", "--high", "15", "--mode", "3", "--price", "100",
                             "--format", "json", "--ratios", "0.5,1"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    // Support and resistance are indexes into the ratios, not prices. Both pullback levels, 12.5
    // and 10, lie below 100, so the higher one at index 0 is the support, and null stands for the
    // missing resistance.
    EXPECT_EQ(o["support"].toInt(), 0) << "the highest level at or below the price";
    EXPECT_TRUE(o["resistance"].isNull());
    EXPECT_EQ(o["distance"].toArray()[1].toDouble(), -90);
    EXPECT_EQ(o["distance_pct"].toArray()[1].toDouble(), -90);

    const Result csv = Run({"--low", "10", "--high", "15", "--mode", "rise", "--price", "12.5",
                            "--format", "csv", "--ratios", "0.25"});
    // A level equal to the price counts as support: 10 * 1.25 is exactly 12.5, so the distance is
    // 0.
    EXPECT_EQ(csv.out, "ratio,rise,distance,distance_pct,role\n0.25,12.5,0,0,support\n");
}

TEST_F(CliTest, TheListComesFromTheIniFileWhenNotGiven) {
    // Section and key match in any case, and a space separates ratios as well as a comma does. The
    // negative prices show that a value starting with a minus is not taken for an option; the
    // range is 10, so 0.5 gives -12.5 + 5 = -7.5.
    const fs::path ini = Write("data.ini", "; mine\n[MOLV]\nnum = 0.5 1/4\n");
    const Result r = Run({"--low", "-12.5", "--high", "-2.5", "--mode", "rebound", "--ini",
                          ini.string(), "--format", "csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ratio,rebound\n0.5,-7.5\n1/4,-10\n");
    EXPECT_EQ(Slurp(ini), "; mine\n[MOLV]\nnum = 0.5 1/4\n") << "the file is only read";

    // A key that is present without a value falls back to the built-in list instead of failing.
    const fs::path empty = Write("empty.ini", "[molv]\nnum=\n");
    const Result def = Run({"--low", "10", "--high", "15", "--ini", empty.string()});
    EXPECT_EQ(def.out, kDefaultListLow10High15Table);
}

// The command line reads data.ini by the settings file's rules (their whole table runs in
// the engine's tests): a few rows show it is wired to them.
TEST_F(CliTest, ReadsTheStoredListByTheSettingsFileRules) {
    struct Case {
        const char* name;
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
        // The first character tells the two kinds of row apart: a JSON array starts with a
        // bracket, and anything else is an error message. The scratch folder's path is known only
        // at run time, so @INI@ holds its place, and 5 is the length of that mark.
        if (c.ratios.front() != '[') {
            std::string expected = c.ratios;
            expected.replace(expected.find("@INI@"), 5, ini.string());
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err, expected);
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        // Compares the raw text of the array, so that the spelling of each ratio is checked and
        // not just its value. 9 is the length of the key with its quotes and colon. The first
        // closing bracket ends the array, since no ratio contains one.
        const size_t start = r.out.find("\"ratios\":") + 9;
        EXPECT_EQ(r.out.substr(start, r.out.find(']', start) + 1 - start), c.ratios);
    }
}

// The whole table runs in the engine's tests; two rows show the command line is wired to it.
TEST_F(CliTest, RefusesAListThatWouldNotLoad) {
    // The table's messages carry no full stop, so one is added below. A list given by --ratios has
    // no file to name, so the message follows the program's name directly.
    for (const auto& c :
         {kestova::cases::kFailingRatioLists[0], kestova::cases::kFailingRatioLists[3]}) {
        SCOPED_TRACE(c.text);
        const Result r = Run({"--low", "10", "--high", "15", "--ratios", c.text});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("kestova-levels: ") + c.message + ".\n");
    }
}

TEST_F(CliTest, ErrorsGoToStandardErrorWithStatus2AndNoOutput) {
    const fs::path bad = Write("bad.ini", "[molv]\nnum=0.5,,0.618\n");
    // The flag `usage` separates two kinds of error: a wrong combination of options ends with a
    // hint to --help, a wrong value does not. Two rows overflow in different places: 1e400 does
    // not fit a double by itself, while -1.7e308 and 1.7e308 both fit but their difference of
    // 3.4e308 does not.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
        bool usage;
    } const cases[] = {
        {"price not a number",
         {"--low", "1O", "--high", "2"},
         "'1O' is not a valid floating point value.",
         false},
        {"offset beyond the range",
         {"--low", "1", "--high", "2", "--offset", "1e400"},
         "Floating point overflow.",
         false},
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
         "unknown argument '--verbose'",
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
        {"jsonl without batch",
         {"--low", "1", "--high", "2", "--format", "jsonl"},
         "jsonl is the format of --batch; use json.",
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
        // Even where low and high are fine and only the list fails, no part of a table may come
        // out before the error.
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
    // Only one option is looked for, so the wording of the help can change without breaking the
    // test.
    EXPECT_NE(help.out.find("--batch FILE"), std::string::npos);
    const Result version = Run({"--version"});
    // Taken from the version header, so the expected text follows a new release by itself.
    EXPECT_EQ(version.out, std::string("kestova-levels ") + kestova::kVersion + "\n");
}

const char* const kBatch =
    "symbol,low,high,offset\n"
    "AAA,10,15\n"
    "\"B,B\",20,40,0.5\n"
    "CCC,abc,1\n"
    "DDD,1,2\n";

TEST_F(CliTest, BatchStreamsOneRowPerSymbolAndRatio) {
    // The second row has four fields under a header of three and ends in CRLF, and a blank line
    // follows it. The row's last field must still be read as the offset 0.5, and the blank line
    // must be passed over.
    const Result r = Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5,0.618"},
                         "symbol,low,high\nAAA,10,15\n\"B,B\",20,40,0.5\r\n\nDDD,1,2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // Rows come out grouped by symbol, with the ratios in the order given, and a symbol that holds
    // a comma is quoted again. With its offset, B,B at 0.618 is 20 + 12.36 + 0.5 = 32.86.
    EXPECT_EQ(r.out,
              "symbol,ratio,rebound\n"
              "AAA,0.5,12.5\nAAA,0.618,13.09\n"
              "\"B,B\",0.5,30.5\n\"B,B\",0.618,32.86\n"
              "DDD,0.5,1.5\nDDD,0.618,1.6179999999999999\n");

    const fs::path file = Write("rows.csv", "XYZ,10,15\n");
    const Result fromFile =
        Run({"--batch", file.string(), "--offset", "1", "--mode", "all", "--ratios", "0.5"});
    // The row has no offset, so --offset 1 is added to each level: rebound is 10 + 2.5 + 1 and
    // pullback 15 - 2.5 + 1, both 13.5.
    EXPECT_EQ(fromFile.out, "symbol,ratio,rise,fall,rebound,pullback\nXYZ,0.5,16,8.5,13.5,13.5\n");
}

TEST_F(CliTest, ABadBatchRowStopsTheRunUnlessSkipped) {
    const Result stop = Run({"--batch", "-", "--mode", "2", "--ratios", "0.5"}, kBatch);
    EXPECT_EQ(stop.status, 2);
    EXPECT_EQ(stop.out, "symbol,ratio,rebound\nAAA,0.5,12.5\n\"B,B\",0.5,30.5\n");
    EXPECT_EQ(stop.err,
              "kestova-levels: line 4: 'abc' is not a valid floating point value. Stopped here; "
              "the rows before line 4 were written.\n");

    const Result skip =
        Run({"--batch", "-", "--mode", "2", "--ratios", "0.5", "--skip-bad", "--format", "jsonl"},
            std::string(kBatch) + "EEE,1\n");
    // With --skip-bad the run goes on to the end, but it does not report full success. EEE has too
    // few fields, a fault of the row's shape and not of a number, and gets a message of its own.
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.err,
              "kestova-levels: line 4: 'abc' is not a valid floating point value.\n"
              "kestova-levels: line 6: expected symbol,low,high[,offset] but found 2 fields.\n");
    std::istringstream lines(skip.out);
    std::string line;
    std::vector<std::string> symbols;
    while (std::getline(lines, line)) {
        // Parsed line by line, as a reader of JSON lines would do it, so an object broken over two
        // lines would fail here.
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        symbols.push_back(o["symbol"].toString().toStdString());
        EXPECT_EQ(o["ratios"].toArray().size(), 1);
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"AAA", "B,B", "DDD"}));
}

TEST_F(CliTest, OutputIgnoresTheLocale) {
    // Run starts the child with this process's environment, so the setting reaches the program. It
    // is removed right after the run, before a check can fail. The level is 1000 + 1000.5 * 1.5 =
    // 2500.75, written with a comma for thousands and a point for decimals.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const Result r = Run({"--low", "1000", "--high", "2000.5", "--mode", "2", "--ratios", "1.5"});
    unsetenv("LC_ALL");
    EXPECT_EQ(r.out, "ratio   rebound\n  1.5  2,500.75\n");
}

// A failed write is an error, never a success with a cut output.
TEST_F(CliTest, AFailedWriteIsReportedWithStatus2) {
    const fs::path rows = Write("rows.csv", "AAA,10,15\n");
    const std::vector<std::string> runs[] = {
        {"--low", "10", "--high", "15"},
        {"--low", "10", "--high", "15", "--format", "csv"},
        {"--low", "10", "--high", "15", "--format", "json"},
        {"--batch", rows.string()},
        {"--batch", rows.string(), "--format", "jsonl"},
        {"--help"},
        {"--version"},
    };
    for (const auto& args : runs) {
        // /dev/full accepts the open and fails the write for lack of space; a closed descriptor
        // fails as a bad one. The formats and texts are all tried because small outputs usually
        // stay in a buffer until the end, where an unchecked flush would lose the error.
        for (const std::string target : {"/dev/full", ""}) {
            SCOPED_TRACE(args.front() + (target.empty() ? " to a closed output" : " to " + target));
            const Result r = Run(args, "", {target});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.err,
                      std::string("kestova-levels: cannot write the output: ") +
                          (target.empty() ? "Bad file descriptor" : "No space left on device") +
                          ".\n");
        }
    }
}

TEST_F(CliTest, AnInputThatCannotBeReadIsReportedNotTakenAsEmpty) {
    // Opening a folder for reading succeeds on Linux and only reading from it fails. Both steps
    // need a check, or the folder would pass as a file without rows or settings.
    const fs::path folder = scratch_.Path() / "folder";
    fs::create_directory(folder);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool closedInput;
        std::string message;
    } const cases[] = {
        {"batch of a folder",
         {"--batch", folder.string()},
         false,
         "Cannot read " + folder.string() + ": Is a directory."},
        {"closed standard input",
         {"--batch", "-"},
         true,
         "Cannot read standard input: Bad file descriptor."},
        {"ini of a folder",
         {"--low", "1", "--high", "2", "--ini", folder.string()},
         false,
         "Cannot read " + folder.string() + ": Is a directory."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Streams streams;
        streams.closedInput = c.closedInput;
        const Result r = Run(c.args, "", streams);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kestova-levels: " + c.message + "\n");
    }
}

// A first line that fails to parse is not enough to make it a header, or a typo in the first price
// would drop a row silently. The names count in any case, with spaces around them, in Chinese, and
// after blank lines or a byte order mark. From the first data row on, the same names are bad data.
TEST_F(CliTest, OnlyAFirstLineThatNamesTheColumnsIsAHeader) {
    struct Case {
        const char* name;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } const cases[] = {
        {"header in capitals", "SYMBOL, Low ,HIGH,Offset\nA,10,15\n", 0,
         "symbol,ratio,rebound\nA,0.5,12.5\n", ""},
        {"Chinese header", "代码,最低,最高\nA,10,15\n", 0, "symbol,ratio,rebound\nA,0.5,12.5\n",
         ""},
        {"a typo in the first row", "600519,15S0,1820\nA,10,15\n", 2, "",
         "kestova-levels: line 1: '15S0' is not a valid floating point value. Stopped here; the "
         "rows before line 1 were written.\n"},
        {"a header after blank lines", "\n\nsymbol,low,high\nA,10,15\n", 0,
         "symbol,ratio,rebound\nA,0.5,12.5\n", ""},
        {"a header-like second line is data", "A,10,15\nsymbol,low,high\n", 2,
         "symbol,ratio,rebound\nA,0.5,12.5\n",
         "kestova-levels: line 2: 'low' is not a valid floating point value. Stopped here; the "
         "rows before line 2 were written.\n"},
        {"BOM without a header",
         "\xEF\xBB\xBF"
         "A,10,15\n",
         0, "symbol,ratio,rebound\nA,0.5,12.5\n", ""},
        {"BOM before a header", "\xEF\xBB\xBFsymbol,low,high\nA,10,15\n", 0,
         "symbol,ratio,rebound\nA,0.5,12.5\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5"}, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(CliTest, ALineLongerThanTheCapIsABadRowThatCanBeSkipped) {
    const std::string input = "A,10,15\nB," + std::string(3 << 20, '1') + ",2\nC,20,40\n";
    const Result stop = Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5"}, input);
    EXPECT_EQ(stop.status, 2);
    EXPECT_EQ(stop.err,
              "kestova-levels: line 2: the line is longer than 1 MiB. Stopped here; the rows "
              "before line 2 were written.\n");
    const Result skip =
        Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5", "--skip-bad"}, input);
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.out, "symbol,ratio,rebound\nA,0.5,12.5\nC,0.5,30\n");
    EXPECT_EQ(skip.err, "kestova-levels: line 2: the line is longer than 1 MiB.\n");
}

TEST_F(CliTest, TextThatIsNotUtf8IsABadRowUnlessItsEncodingIsGiven) {
    // "平安" in GB18030.
    const std::string gb = "\xC6\xBD\xB0\xB2,10,15\n";
    // JSON must be UTF-8, so the symbol cannot be copied through as it stands. The message names
    // the option that would help instead of guessing an encoding.
    const Result plain =
        Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5", "--format", "jsonl"}, gb);
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.err,
              "kestova-levels: line 1: field 1 is not UTF-8 text; give the file's encoding with "
              "--encoding, GB18030 for example. Stopped here; the rows before line 1 were "
              "written.\n");
    const Result converted = Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5",
                                  "--format", "jsonl", "--encoding", "GB18030"},
                                 gb);
    ASSERT_EQ(converted.status, 0) << converted.err;
    // A single row in JSON lines is one object, so the output can be parsed whole. The symbol must
    // arrive as the two characters that the bytes stand for.
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(converted.out));
    EXPECT_EQ(doc.object()["symbol"].toString(), QString::fromUtf8("平安"));

    const Result unknown = Run({"--batch", "-", "--encoding", "NO-SUCH-CODE"}, gb);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "kestova-levels: unknown encoding 'NO-SUCH-CODE'\n");
}

TEST_F(CliTest, ControlCharactersInMessagesAreEscaped) {
    // The explicit length keeps the NUL inside the text; without it the string would end after 15.
    // The program must neither stop at that byte nor print it raw, so the message shows it as a
    // backslash and a 0.
    const Result nul = Run({"--batch", "-"}, std::string("A,15\0x,2\n", 10));
    EXPECT_EQ(nul.err,
              "kestova-levels: line 1: '15\\0x' is not a valid floating point value. Stopped "
              "here; the rows before line 1 were written.\n");
    // The NUL cannot be tried here, since it would end the argument. An escape sequence printed
    // raw would recolour the terminal of whoever reads the message.
    const Result escape = Run({"--low", "\x1b[31m1", "--high", "2"});
    EXPECT_EQ(escape.err, "kestova-levels: '\\x1b[31m1' is not a valid floating point value.\n");
}

// A price history: the daily bars of one share around a sharp rise, as a Chinese trading
// program exports them.
const std::string kHistory = kTestData + "/600519.csv";
// Bars of more than one symbol. The tests below expect 600519 first and 000001 after it, the
// latter as text with its leading zeros.
const std::string kMarket = kTestData + "/market.csv";

TEST_F(CliTest, AHistoryGivesItsMoveAndTheLevelsInEachFormat) {
    const Result table = Run({"--history", kHistory, "--ratios", "0.382,0.5,0.618"});
    ASSERT_EQ(table.status, 0) << table.err;
    // Bars are numbered from 0 and a move counts both its ends, so bars 10 to 19 are 10 bars. For
    // a move up, the price is placed among the pullback levels: 1910 - 580 * 0.382 = 1688.44,
    // which is 90.44 above the last close of 1598. The nearest level above the close, 1620, is the
    // resistance and the nearest below, 1551.56, the support.
    EXPECT_EQ(table.out,
              "move: up from 1,330 (2024-09-18, bar 10) to 1,910 (2024-10-08, bar 19), 10 bars; "
              "25 bars read\n"
              "price: 1,598 (the last close)\n"
              "ratio  pullback   rebound  distance  distance%        role\n"
              "0.382  1,688.44  1,551.56     90.44      5.66%\n"
              "  0.5     1,620     1,620        22     1.377%  resistance\n"
              "0.618  1,551.56  1,688.44    -46.44    -2.906%     support\n");

    const Result csv =
        Run({"--history", kHistory, "--ratios", "0.5", "--format", "csv", "--mode", "pullback"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // CSV repeats the move in front of each ratio, so a row can be understood without the lines
    // above it. Prices have no thousands separators here, unlike in the table.
    EXPECT_EQ(csv.out,
              "direction,low_date,low,high_date,high,price,ratio,pullback,distance,distance_pct,"
              "role\n"
              "up,2024-09-18,1330,2024-10-08,1910,1598,0.5,1620,22,1.376720901126408,"
              "resistance\n");

    // The same levels as --low/--high give, with the move in front.
    auto object = [](const Result& r) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    };
    // The last six bars are 19 to 24. Their high of 1910 comes first and the low of 1590 last, so
    // the same file now gives a move down. The given price takes the place of the last close.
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
    // The same low, high and price without a history must give equal levels and roles. The check
    // for undefined matters because two missing keys compare as equal, and a key absent from both
    // outputs would otherwise pass.
    const QJsonObject plain = object(Run({"--low", "1590", "--high", "1910", "--format", "json",
                                          "--price", "1600", "--mode", "pullback"}));
    for (const char* key : {"pullback", "distance", "distance_pct", "support", "resistance"}) {
        EXPECT_TRUE(o.value(key) == plain.value(key) && !plain.value(key).isUndefined()) << key;
    }
    // Only the levels are compared in this pair. The history supplies a price, its last close,
    // even with all modes, while the plain run has none, so distances and roles exist on one side
    // only.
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

TEST_F(CliTest, TheZigzagRuleShowsTheLegInProgress) {
    // With a swing of 5 %, the rise to 1910 is complete once the price has turned back by that
    // much; the fall to 1590 is about 17 %. That fall has not turned yet, so it is shown as in
    // progress and the levels belong to the rise. Both legs share bar 19, which counts in the 10
    // bars as well as in the 6.
    const Result r = Run({"--history", kHistory, "--swing", "5", "--ratios", "0.5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Cut off before the price line: this test is about the two legs, and the levels are checked
    // elsewhere.
    EXPECT_EQ(r.out.substr(0, r.out.find("price:")),
              "move: up from 1,330 (2024-09-18, bar 10) to 1,910 (2024-10-08, bar 19), 10 bars; "
              "25 bars read\n"
              "in progress: down from 1,910 (2024-10-08, bar 19) to 1,590 (2024-10-15, bar 24), "
              "6 bars\n");
    // No turn in this history reaches 60 %, so there is no finished leg to take levels from, which
    // is an error and not an empty result.
    const Result none = Run({"--history", kHistory, "--swing", "60"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "kestova-levels: no leg turned back by 60 % yet.\n");
}

TEST_F(CliTest, AMarketGivesOneResultPerSymbolInTheOrderTheyCome) {
    const Result csv = Run({"--history", kMarket, "--ratios", "0.5"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // Symbols keep the order of the file, although 000001 would sort first. Both moves are down,
    // so distances are measured to the rebound level: 1620 + 290 * 0.5 = 1765, which is 109.5
    // above the close of 1655.5. The long 0.3999999999999986 is the unrounded difference of 11.95
    // and 11.55 in doubles.
    EXPECT_EQ(csv.out,
              "symbol,direction,low_date,low,high_date,high,price,ratio,pullback,rebound,"
              "distance,distance_pct,role\n"
              "600519,down,2024-10-10,1620,2024-10-08,1910,1655.5,0.5,1765,1765,109.5,"
              "6.614315916641498,resistance\n"
              "000001,down,2024-10-10,11,2024-10-08,12.9,11.55,0.5,11.95,11.95,"
              "0.3999999999999986,3.4632034632034507,resistance\n");
    const Result jsonl = Run({"--history", kMarket, "--ratios", "0.5", "--format", "jsonl"});
    ASSERT_EQ(jsonl.status, 0) << jsonl.err;
    // Trimmed first, because the newline at the end would otherwise give an empty third element.
    const QList<QByteArray> lines = QByteArray::fromStdString(jsonl.out).trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["symbol"].toString(), "000001");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object()["rebound"].toArray()[0].toDouble(), 11.95);
    // A table has one move in its heading and so no place for a second symbol. The request is
    // refused with the hint to --help.
    const Result table = Run({"--history", kMarket, "--format", "table"});
    EXPECT_EQ(table.status, 2);
    EXPECT_EQ(table.err,
              "kestova-levels: a history of many symbols writes csv or jsonl.\n"
              "Try 'kestova-levels --help' for more information.\n");
}

TEST_F(CliTest, ABadHistoryRowStopsTheRunUnlessSkipped) {
    const std::string input =
        "date,high,low,close\n2024-01-02,11,9,10\n2024-01-03,9,11,10\n2024-01-04,15,12,14\n";
    const Result stop = Run({"--history", "-", "--ratios", "0.5", "--format", "csv"}, input);
    EXPECT_EQ(stop.status, 2);
    // Unlike a batch, nothing is written before the stop: the levels depend on the whole history,
    // so there is no partial result to keep.
    EXPECT_EQ(stop.out, "");
    EXPECT_EQ(stop.err, "kestova-levels: line 3: the high is below the low. Stopped here.\n");
    const Result skip =
        Run({"--history", "-", "--ratios", "0.5", "--format", "csv", "--skip-bad"}, input);
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.err, "kestova-levels: line 3: the high is below the low.\n");
    // The move is found among the bars that remain: low 9 on the first day, high 15 on the last.
    // At 0.5 that gives 12, which lies 2 below the close of 14 and is therefore the support.
    EXPECT_EQ(skip.out,
              "direction,low_date,low,high_date,high,price,ratio,pullback,rebound,distance,"
              "distance_pct,role\n"
              "up,2024-01-02,9,2024-01-04,15,14,0.5,12,12,-2,-14.285714285714286,support\n");
}

TEST_F(CliTest, AnExportNewestFirstWithOtherDatesGivesTheSameMove) {
    // The same bars as kHistory, newest first, dated 8-Oct-24, with an adjusted close and a
    // quoted volume with a thousands separator.
    const std::string exported = kTestData + "/600519_newest_first.csv";
    // Each rule depends on the order of the bars in its own way, and a wrong order would turn the
    // direction round. A lookback of 100000000 is far longer than the file, so it has to take all
    // the bars there are.
    for (const std::vector<std::string>& rule : {std::vector<std::string>{},
                                                 {"--lookback", "6"},
                                                 {"--lookback", "100000000"},
                                                 {"--swing", "5"}}) {
        std::vector<std::string> iso = {"--history", kHistory, "--format", "json"};
        iso.insert(iso.end(), rule.begin(), rule.end());
        // Element 1 is the path after --history, so the two runs differ in nothing but the file.
        std::vector<std::string> newestFirst = iso;
        newestFirst[1] = exported;
        const Result a = Run(iso);
        const Result b = Run(newestFirst);
        ASSERT_EQ(b.status, 0) << b.err;
        // Dates are removed before the comparison because the output repeats them as each file
        // spells them. Bar numbers stay in, so both files must count bars from the oldest. A run
        // without a leg in progress gets an empty object here, on both sides alike.
        auto object = [](const Result& r) {
            QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
            for (const char* side : {"move", "in_progress"}) {
                QJsonObject move = o[side].toObject();
                move.remove("low_date");
                move.remove("high_date");
                o[side] = move;
            }
            return o;
        };
        EXPECT_EQ(object(a), object(b)) << b.out;
        EXPECT_NE(b.out.find("\"high_date\":\"8-Oct-24\""), std::string::npos)
            << "dates as the file wrote them";
    }
}

// Rows that look alike can end differently. A day with no prices at all is passed over with a note
// and status 0, but a day that lacks only its low stops the run. 03/04/2024 and 03/05/2024 fit
// both day orders, so the program asks instead of choosing. With closes alone, each close serves
// as high and low, and a single bar gives a move of height 0 with all levels on it.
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
         "up,2024-01-02,10,2024-01-03,12,11,0.5,11,11,0,0,support\n",
         ""},
        {"a price written as a dot",
         {},
         "date,high,low,close\n2024-01-02,11,.,10\n",
         2,
         "",
         "kestova-levels: line 2: the low is missing. Stopped here.\n"},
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
         "up,03/04/2024,9,03/05/2024,12,11,",
         ""},
        {"a file in GB18030",
         {},
         "\xC8\xD5\xC6\xDA,\xCA\xD5\xC5\xCC\n2024-01-02,10\n",
         2,
         "",
         "kestova-levels: standard input: the header line is not UTF-8 text; give the file's "
         "encoding with --encoding, GB18030 for example.\n"},
        {"a file in GB18030, told",
         {"--encoding", "GB18030", "--format", "csv", "--ratios", "0.5"},
         "\xC8\xD5\xC6\xDA,\xCA\xD5\xC5\xCC\n2024-01-02,10\n",
         0,
         "up,2024-01-02,10,2024-01-02,10,10,0.5,10,10,0,0,support\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--history", "-"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = Run(args, c.input);
        EXPECT_EQ(r.status, c.status);
        // Only a part of the output is looked for, mainly the row with the move, so the header of
        // each format need not be repeated. Standard error is compared in full.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(CliTest, EveryRowOfAMarketHasTheSameFieldsAndRoles) {
    // B's last close is 0: no distances, but the same number of fields. Both moves are down:
    // CSV and JSON lines place the price among the same levels.
    const std::string market =
        "code,date,high,low,close\n"
        "A,2024-01-02,20,18,19\nA,2024-01-03,15,10,11\n"
        "B,2024-01-02,2,1,1\nB,2024-01-03,1,0,0\n";
    // A percentage of a price of 0 does not exist, so B's distance, percentage and role stay
    // empty, but their commas remain and each row keeps its 13 fields. For A, with a price of 11,
    // both rebound levels lie above it: 13.82 is the nearer one and the resistance, and 16.18 has
    // no role.
    const Result csv = Run({"--history", "-", "--ratios", "0.382,0.618"}, market);
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "symbol,direction,low_date,low,high_date,high,price,ratio,pullback,rebound,"
              "distance,distance_pct,role\n"
              "A,down,2024-01-03,10,2024-01-02,20,11,0.382,16.18,13.82,2.8200000000000003,"
              "25.63636363636364,resistance\n"
              "A,down,2024-01-03,10,2024-01-02,20,11,0.618,13.82,16.18,5.18,47.090909090909086,\n"
              "B,down,2024-01-03,0,2024-01-02,2,0,0.382,1.236,0.764,,,\n"
              "B,down,2024-01-03,0,2024-01-02,2,0,0.618,0.764,1.236,,,\n");
    const Result jsonl =
        Run({"--history", "-", "--ratios", "0.382,0.618", "--format", "jsonl"}, market);
    // The first line alone is parsed, since the whole output holds an object for each symbol and
    // is no single JSON document.
    const QJsonObject a = QJsonDocument::fromJson(
                              QByteArray::fromStdString(jsonl.out.substr(0, jsonl.out.find('\n'))))
                              .object();
    // Names the levels among which the price was placed; for a move down these are the rebound
    // levels. Support and resistance then agree with the CSV: nothing below the price, and index 0
    // above it.
    EXPECT_EQ(a["price_levels"].toString(), "rebound");
    EXPECT_TRUE(a["support"].isNull());
    EXPECT_EQ(a["resistance"].toInt(), 0);
}

TEST_F(CliTest, AnOverflowSkipsOnlyItsSymbol) {
    // Each price of A fits a double, but the level at ratio 2 does not: 1 + 1.7e308 * 2 is about
    // 3.4e308, above the limit of about 1.8e308. The overflow appears only when levels are
    // computed from the finished history, so it concerns the symbol as a whole and not a row. The
    // line named is A's last.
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
    // B must be worked out as if A were not there: 10 + 10 * 2 = 30.
    EXPECT_NE(skip.out.find("\nB,up,2024-01-02,10,2024-01-02,20,15,2,30,"), std::string::npos)
        << skip.out;
}

TEST_F(CliTest, AnEndlessLineStopsAtTheCap) {
    // /dev/zero has neither a newline nor an end, so a reader that looked for the end of the line
    // would take memory without limit. The cap applies to the header line too, and the message
    // names the path instead of standard input.
    const Result zero = Run({"--history", "/dev/zero"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err, "kestova-levels: /dev/zero: the header line is longer than 1 MiB.\n");
}

// Threads split a file at symbol boundaries (or, for a batch, at line starts) and write the parts
// in the file's order: what one thread writes, byte for byte, status and messages included.
TEST_F(CliTest, ThreadsWriteWhatOneThreadWrites) {
    std::string market = "symbol,date,high,low,close\n";
    // A: many rows, so that the middle of the file falls inside them; B and C: a few.
    for (int day = 1; day <= 28; ++day) {
        market += "A,2024-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "," +
                  std::to_string(20 + day % 7) + "," + std::to_string(10 + day % 5) + ",15\n";
    }
    market += "B,2024-02-01,5,4,4.5\nB,2024-02-02,6,5,5.5\nC,2024-02-01,9,8,8.5\n";
    std::string batch = "symbol,low,high\n";
    for (int i = 0; i < 40; ++i) {
        batch += "S" + std::to_string(i) + "," + std::to_string(10 + i) + "," +
                 std::to_string(20 + i) + "\n";
    }
    // The files differ in what a cut would separate: one symbol's rows, two symbols, or dates from
    // the row that explains them. A's dates 03/04/2024 and 03/05/2024 fit either day order, and
    // only 03/13/2024 in B's rows settles it, because 13 is no month. A thread that saw A alone
    // could not know.
    struct Case {
        const char* name;
        std::string file;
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
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
    for (const auto& c : cases) {
        runs.push_back({c.name, c.args});
        // The number of runs so far goes into the name, so the files do not overwrite each other;
        // they are all written before the first run starts.
        runs.back().second.push_back(
            Write(std::string("input-") + std::to_string(runs.size()), c.file).string());
    }
    for (const char* fixture : {"/600519.csv", "/600519_newest_first.csv", "/market.csv"}) {
        runs.push_back({fixture, {"--history", kTestData + fixture}});
    }
    for (const auto& [name, args] : runs) {
        SCOPED_TRACE(name);
        std::vector<std::string> one = args;
        // The run with one thread is the measure for the others. --jobs and its value must stay
        // the last arguments, because the loop below replaces the final element to change the
        // number of threads. Three threads are tried besides two, so that the cuts fall in other
        // places.
        one.insert(one.end(), {"--ratios", "0.382,0.5,1/3", "--jobs", "1"});
        const Result expected = Run(one);
        for (const char* jobs : {"2", "3"}) {
            std::vector<std::string> many = one;
            many.back() = jobs;
            const Result r = Run(many);
            EXPECT_EQ(r.status, expected.status) << jobs;
            EXPECT_EQ(r.out, expected.out) << jobs;
            EXPECT_EQ(r.err, expected.err) << jobs;
        }
    }
    // A count of 0 is refused as a usage error and not read as a request for a default.
    const Result zero = Run({"--history", kTestData + "/market.csv", "--jobs", "0"});
    EXPECT_EQ(zero.status, 2);
    EXPECT_EQ(zero.err,
              "kestova-levels: --jobs takes a number of threads above 0.\n"
              "Try 'kestova-levels --help' for more information.\n");
}

// --plot draws the move on its bars as SVG, with real text elements.
TEST_F(CliTest, PlotDrawsTheMoveOnItsBarsAsSvg) {
    const fs::path svg = scratch_.Path() / "move.svg";
    const Result r =
        Run({"--history", kHistory, "--ratios", "0.382,0.5,0.618", "--plot", svg.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string picture = Slurp(svg);
    // The texts are searched together with the bracket before and the closing tag after them,
    // which shows that they are whole text elements and not shapes or fragments. The caption and
    // the last line must agree with the table for the same history: support 1,551.56 at -46.44.
    for (const char* text :
         {">low 1,330 2024-09-18</text>", ">high 1,910 2024-10-08</text>", ">0.5  1,620</text>",
          ">0.382  1,688.44</text>", "pullback levels of the move up from 1,330 to 1,910, offset 0",
          "close 1,598  support 0.618 1,551.56 (-46.44, -2.906%)"}) {
        EXPECT_NE(picture.find(text), std::string::npos) << text;
    }
    EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n') > 25, true);
    // The tool is optional: `command -v` returns 0 only where it is installed, and elsewhere the
    // check is left out. xmllint then tests that the picture is well-formed XML, and --noout keeps
    // it from printing the document.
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
        // A renderer has to accept the picture too, since well-formed XML need not be drawable.
        // The size limit is a rough guard against an image with next to nothing in it.
        EXPECT_EQ(std::system(render.c_str()), 0);
        EXPECT_GT(fs::file_size(png), 1000u);
    }

    // A file of many symbols: --symbol chooses, else the first is drawn and said so.
    const Result first = Run({"--history", kMarket, "--plot", svg.string()});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.err,
              "kestova-levels: --plot drew the first symbol, 600519; --symbol chooses "
              "another\n");
    const Result chosen = Run({"--history", kMarket, "--plot", svg.string(), "--symbol", "000001"});
    EXPECT_EQ(chosen.status, 0);
    EXPECT_EQ(chosen.err, "");
    // The same path is used for each plot, so finding 000001 also shows that the earlier picture
    // of 600519 was replaced. Its move is down, hence rebound levels.
    EXPECT_NE(Slurp(svg).find("000001  rebound levels"), std::string::npos);
    const Result missing = Run({"--history", kMarket, "--plot", svg.string(), "--symbol", "X"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(
        missing.err,
        std::string("kestova-levels: --plot: ").append(kMarket).append(" holds no symbol X.\n"));
    // Without --plot the option would have no effect, so it is refused instead of being ignored.
    // The symbol is not looked up first: the message is about the options, not about X.
    const Result alone = Run({"--history", kMarket, "--symbol", "X"});
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err,
              "kestova-levels: --symbol chooses what --plot draws; give --plot too.\n"
              "Try 'kestova-levels --help' for more information.\n");
    // The folder does not exist and is not created. A plot that cannot be written fails the whole
    // run with status 2, and the message gives the system's reason.
    const Result unwritable = Run({"--history", kHistory, "--plot", "/nonexistent/x.svg"});
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_EQ(unwritable.err,
              "kestova-levels: cannot write /nonexistent/x.svg: No such file or directory.\n");
}

}  // namespace
