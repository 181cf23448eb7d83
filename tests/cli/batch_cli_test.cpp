// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels --batch: a market of moves, its bad rows, encodings and failures.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <sstream>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

const char* const kBatch =
    "symbol,low,high,offset\n"
    "AAA,10,15\n"
    "\"B,B\",20,40,0.5\n"
    "CCC,abc,1\n"
    "DDD,1,2\n";

TEST_F(CliTest, BatchStreamsOneRowPerSymbolAndRatio) {
    const Result r = Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5,0.618"},
                         "symbol,low,high\nAAA,10,15\n\"B,B\",20,40,0.5\r\n\nDDD,1,2\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "symbol,ratio,rebound\n"
              "AAA,0.5,12.5\nAAA,0.618,13.09\n"
              "\"B,B\",0.5,30.5\n\"B,B\",0.618,32.86\n"
              "DDD,0.5,1.5\nDDD,0.618,1.6179999999999999\n");

    const fs::path file = Write("rows.csv", "XYZ,10,15\n");
    const Result fromFile =
        Run({"--batch", file.string(), "--offset", "1", "--mode", "all", "--ratios", "0.5"});
    EXPECT_EQ(fromFile.out, "symbol,ratio,rise,fall,rebound,pullback\nXYZ,0.5,16,8.5,13.5,13.5\n");

    // A line longer than the block a thread gathers its output in (64 KiB) is written whole.
    const std::string longSymbol(100000, 'S');
    std::string rows = longSymbol + ",10,15\n";
    std::string expected =
        Join({"symbol,ratio,rebound\n", longSymbol, ",0.5,12.5\n", longSymbol, ",1,15\n"});
    for (int i = 0; i < 3000; ++i) {
        const std::string symbol = Join({"T", std::to_string(i)});
        rows += symbol + ",1,2\n";
        expected += Join({symbol, ",0.5,1.5\n", symbol, ",1,2\n"});
    }
    const fs::path longFile = Write("long.csv", rows);
    for (const char* jobs : {"1", "2"}) {
        const Result whole = Run({"--batch", longFile.string(), "--mode", "rebound", "--ratios",
                                  "0.5,1", "--jobs", jobs});
        EXPECT_EQ(whole.status, 0) << whole.err;
        EXPECT_TRUE(whole.out == expected) << jobs << ": " << whole.out.size() << " bytes";
    }
}

TEST_F(CliTest, ABadBatchRowStopsTheRunUnlessSkipped) {
    const Result stop = Run({"--batch", "-", "--mode", "2", "--ratios", "0.5"}, kBatch);
    EXPECT_EQ(stop.status, 2);
    EXPECT_EQ(stop.out, "symbol,ratio,rebound\nAAA,0.5,12.5\n\"B,B\",0.5,30.5\n");
    EXPECT_EQ(stop.err,
              "kestova-levels: standard input, line 4, column low: 'abc' is not a valid floating "
              "point value. Stopped here; "
              "the rows before line 4 were written.\n");

    // As one JSON array, what was written stays a document.
    const Result array =
        Run({"--batch", "-", "--mode", "2", "--ratios", "0.5", "--format", "json"}, kBatch);
    EXPECT_EQ(array.status, 2);
    QJsonParseError error{};
    const QJsonDocument written =
        QJsonDocument::fromJson(QByteArray::fromStdString(array.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << array.out;
    EXPECT_EQ(written.array().size(), 2);

    const Result skip =
        Run({"--batch", "-", "--mode", "2", "--ratios", "0.5", "--skip-bad", "--format", "jsonl"},
            std::string(kBatch) + "EEE,1\n");
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.err,
              "kestova-levels: standard input, line 4, column low: 'abc' is not a valid floating "
              "point value.\n"
              "kestova-levels: standard input, line 6: expected symbol,low,high[,offset] but found "
              "2 fields.\n");
    std::istringstream lines(skip.out);
    std::string line;
    std::vector<std::string> symbols;
    while (std::getline(lines, line)) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        symbols.push_back(o["symbol"].toString().toStdString());
        EXPECT_EQ(o["ratios"].toArray().size(), 1);
    }
    EXPECT_EQ(symbols, (std::vector<std::string>{"AAA", "B,B", "DDD"}));
}

TEST_F(CliTest, OutputIgnoresTheLocale) {
    // Set in the test's own process, because Run passes that environment on to the program. By
    // German rules the level 1000 + 1000.5 * 1.5 would read 2.500,75.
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
        // Two ways for a write to fail: /dev/full can be opened but refuses the bytes, and an
        // empty name makes Run close descriptor 1 before the program starts. Short outputs such as
        // --version are included because buffered text meets the error only when it is flushed.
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
    // On Linux a folder can be opened for reading and only the read fails, so a program that
    // checked the open alone would take it for an empty file.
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

// A header is known by its column names, not by its failure to parse as numbers. Otherwise the
// typo 15S0 in a first row would turn that row into a header, and it would be lost without a
// message.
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
         "kestova-levels: standard input, line 1, column low: '15S0' is not a valid floating point "
         "value. Stopped here; the "
         "rows before line 1 were written.\n"},
        {"a header after blank lines", "\n\nsymbol,low,high\nA,10,15\n", 0,
         "symbol,ratio,rebound\nA,0.5,12.5\n", ""},
        {"a header-like second line is data", "A,10,15\nsymbol,low,high\n", 2,
         "symbol,ratio,rebound\nA,0.5,12.5\n",
         "kestova-levels: standard input, line 2, column low: 'low' is not a valid floating point "
         "value. Stopped here; the "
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
              "kestova-levels: standard input, line 2: the line is longer than 1 MiB. Stopped "
              "here; the rows "
              "before line 2 were written.\n");
    const Result skip =
        Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5", "--skip-bad"}, input);
    EXPECT_EQ(skip.status, 1);
    EXPECT_EQ(skip.out, "symbol,ratio,rebound\nA,0.5,12.5\nC,0.5,30\n");
    EXPECT_EQ(skip.err, "kestova-levels: standard input, line 2: the line is longer than 1 MiB.\n");
}

TEST_F(CliTest, TextThatIsNotUtf8IsABadRowUnlessItsEncodingIsGiven) {
    // "平安" in GB18030.
    const std::string gb = "\xC6\xBD\xB0\xB2,10,15\n";
    const Result plain =
        Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5", "--format", "jsonl"}, gb);
    EXPECT_EQ(plain.status, 2);
    EXPECT_EQ(plain.err,
              "kestova-levels: standard input, line 1: field 1 is not UTF-8 text. Stopped here; "
              "give the file's "
              "encoding with --encoding, or --skip-bad passes over such rows; the rows before "
              "line 1 were written.\n");
    const Result converted = Run({"--batch", "-", "--mode", "rebound", "--ratios", "0.5",
                                  "--format", "jsonl", "--encoding", "GB18030"},
                                 gb);
    ASSERT_EQ(converted.status, 0) << converted.err;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(converted.out));
    EXPECT_EQ(doc.object()["symbol"].toString(), QString::fromUtf8("平安"));

    const Result unknown = Run({"--batch", "-", "--encoding", "NO-SUCH-CODE"}, gb);
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "kestova-levels: unknown encoding 'NO-SUCH-CODE'\n");
}

TEST_F(CliTest, ControlCharactersInMessagesAreEscaped) {
    const Result nul = Run({"--batch", "-"}, std::string("A,15\0x,2\n", 10));
    EXPECT_EQ(nul.err,
              "kestova-levels: standard input, line 1, column low: '15\\0x' is not a valid "
              "floating point value. Stopped "
              "here; the rows before line 1 were written.\n");
    const Result escape = Run({"--low", "\x1b[31m1", "--high", "2"});
    EXPECT_EQ(escape.err,
              "kestova-levels: --low: '\\x1b[31m1' is not a valid floating point value.\n"
              "Try 'kestova-levels --help' for more information.\n");
}

// A price that is no number is a bad row, in a batch as in a history, never 0 or 1.
TEST_F(CliTest, TextThatIsNoNumberIsABadRowNotAPrice) {
    // These texts start like numbers but lack digits: '.' and '+.e5' have none before the
    // exponent, and '1e' has none after it. Only D is left to give a level.
    const Result batch = Run({"--batch", "-", "--skip-bad", "--ratios", "0.5", "--format", "jsonl"},
                             "symbol,low,high\nA,.,2\nB,1,1e\nC,+.e5,2\nD,1,2\n");
    EXPECT_EQ(batch.status, 1);
    EXPECT_EQ(batch.err,
              "kestova-levels: standard input, line 2, column low: '.' is not a valid floating "
              "point value.\n"
              "kestova-levels: standard input, line 3, column high: '1e' is not a valid floating "
              "point value.\n"
              "kestova-levels: standard input, line 4, column low: '+.e5' is not a valid floating "
              "point value.\n");
    // JSON lines holds one line for a symbol, so the count of newlines is the count of accepted
    // rows.
    EXPECT_EQ(std::count(batch.out.begin(), batch.out.end(), '\n'), 1) << "D alone";
    // A history words the error differently from a batch. One good bar remains after the two bad
    // ones, which is enough for a result, so the status is 1 and not 2.
    const Result history = Run({"--history", "-", "--skip-bad", "--ratios", "0.5"},
                               "date,high,low,close\n2024-01-02,1e+,1,1\n2024-01-03,2,1,-.\n"
                               "2024-01-04,3,2,2\n");
    EXPECT_EQ(history.status, 1);
    EXPECT_EQ(history.err,
              "kestova-levels: standard input, line 2, column high: '1e+' is not a number.\n"
              "kestova-levels: standard input, line 3, column close: '-.' is not a number.\n");
}

}  // namespace
}  // namespace kestova::cli_testing
