// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels on several threads writes, byte for byte, what one thread writes: random
// batches and histories, with and without bad rows, in CSV and JSON lines.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cli_fixture.h"

namespace kestova::cli_testing {
namespace {

// A small deterministic generator, so that a failing file can be made again.
class Random {
public:
    explicit Random(unsigned seed) : state_(seed) {}
    unsigned Below(unsigned n) {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) % n;
    }
    bool Chance(unsigned percent) { return Below(100) < percent; }

private:
    unsigned state_;
};

std::string Number(Random& random) {
    return Join({std::to_string(10 + random.Below(90)), ".", std::to_string(random.Below(100))});
}

// A bad row, of the kinds that stop a run or are skipped.
std::string BadField(Random& random) {
    static const char* const kBad[] = {"x", "", "1e", "--", "-.", "1,2"};
    return kBad[random.Below(6)];
}

std::string RandomBatch(Random& random) {
    std::string file = random.Chance(80) ? "symbol,low,high,offset\n" : "";
    const unsigned rows = 1 + random.Below(60);
    for (unsigned i = 0; i < rows; ++i) {
        const std::string low = Number(random);
        const std::string offset =
            random.Chance(30) ? Join({",", std::to_string(random.Below(3))}) : "";
        file += Join({"S", std::to_string(i), ",", random.Chance(6) ? BadField(random) : low, ",",
                      std::to_string(100 + random.Below(50)), offset, "\n"});
    }
    return file;
}

std::string RandomHistory(Random& random) {
    std::string file = "symbol,date,high,low,close\n";
    const unsigned symbols = 1 + random.Below(6);
    for (unsigned s = 0; s < symbols; ++s) {
        const unsigned bars = 1 + random.Below(15);
        const bool newestFirst = random.Chance(30);
        for (unsigned b = 0; b < bars; ++b) {
            const unsigned day = newestFirst ? bars - b : b + 1;
            const double low = 10 + random.Below(40);
            const double high = low + random.Below(5);
            std::string highText = std::to_string(high);
            if (random.Chance(b == 0 ? 10 : 4)) {
                // A symbol's first row (then a part may begin at a bad row) or any other.
                highText = random.Chance(50) ? BadField(random) : std::to_string(low - 1);
            }
            file +=
                Join({"Q", std::to_string(s), ",2024-03-", day < 10 ? "0" : "", std::to_string(day),
                      ",", highText, ",", std::to_string(low), ",", std::to_string(low), "\n"});
        }
    }
    return file;
}

// The 48 random files, a quarter at a time: each quarter is a case of its own, so that the
// cases' runs can share the machine.
class RandomFiles : public CliTest, public testing::WithParamInterface<int> {};

TEST_P(RandomFiles, GiveTheSameBytesOnAnyNumberOfThreads) {
    RunsInBulk();
    Random random(20261215);
    for (int round = 0; round < 48; ++round) {
        const bool batch = round % 2 == 0;
        const std::string content = batch ? RandomBatch(random) : RandomHistory(random);
        if (round / 12 != GetParam()) {
            continue;  // another quarter's
        }
        const fs::path file = Write("random.csv", content);
        for (const char* format : {"csv", "jsonl"}) {
            for (const bool skip : {false, true}) {
                SCOPED_TRACE(testing::Message() << "round " << round << ", " << format
                                                << (skip ? ", skipped" : "") << "\n"
                                                << Slurp(file));
                std::vector<std::string> args{batch ? "--batch" : "--history",
                                              file.string(),
                                              "--ratios",
                                              "0.382,0.5",
                                              "--format",
                                              format,
                                              "--jobs",
                                              "1"};
                if (skip) {
                    args.push_back("--skip-bad");
                }
                const Result one = Run(args);
                ASSERT_NE(one.status, -1);
                for (const char* jobs : {"2", "3"}) {
                    args[7] = jobs;
                    const Result many = Run(args);
                    EXPECT_EQ(many.status, one.status) << jobs;
                    EXPECT_EQ(many.out, one.out) << jobs;
                    EXPECT_EQ(many.err, one.err) << jobs;
                }
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Quarters, RandomFiles, testing::Range(0, 4));

// A market of `symbols` symbols named with `prefix`, 28 bars each; `dateFirst` puts the date
// column before the symbol's.
std::string Market(const std::string& prefix, int symbols, bool dateFirst) {
    std::string file = dateFirst ? "date,symbol,high,low,close\n" : "symbol,date,high,low,close\n";
    for (int s = 0; s < symbols; ++s) {
        for (int day = 1; day <= 28; ++day) {
            const std::string symbol = Join({prefix, std::to_string(s)});
            const std::string date = Join({"2024-02-", day < 10 ? "0" : "", std::to_string(day)});
            file += Join({dateFirst ? date : symbol, ",", dateFirst ? symbol : date, ",",
                          std::to_string(20 + (s + day) % 7), ",",
                          std::to_string(10 + (s * day) % 5), ",15\n"});
        }
    }
    return file;
}

// Another file renamed over the input while it is read: every thread reads the file that was
// opened, so the output is that file's, or the other's, never a mix of both.
TEST_F(CliTest, AFileRenamedOverTheInputWhileItIsReadIsNotMixedIn) {
    // Files of other layouts: the parts of one read with the other's header go wrong.
    const fs::path first = Write("first.csv", Market("A", 3000, false));
    const fs::path second = Write("second.csv", Market("Beta", 2000, true));
    const std::string expectFirst =
        Run({"--history", first.string(), "--format", "jsonl", "--jobs", "1"}).out;
    const std::string expectSecond =
        Run({"--history", second.string(), "--format", "jsonl", "--jobs", "1"}).out;
    const fs::path input = scratch_.Path() / "input.csv";
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        fs::copy_file(first, input, fs::copy_options::overwrite_existing);
        const fs::path replacement = scratch_.Path() / "replacement.csv";
        fs::copy_file(second, replacement, fs::copy_options::overwrite_existing);
        std::thread swap([&] {
            std::this_thread::sleep_for(std::chrono::microseconds(1500 * round));
            fs::rename(replacement, input);
        });
        const Result r = Run({"--history", input.string(), "--format", "jsonl", "--jobs", "3"});
        swap.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == expectFirst || r.out == expectSecond)
            << "a mix of the two files: " << r.out.size() << " bytes";
    }
}

// A market large enough for several parts a thread. Where the output is a file of its own, the
// parts are written as they are done, and a part that one thread would read otherwise (a
// symbol that comes back) is found only after those before it are written: the output is cut
// back to where it began, and one thread reads it all. Where it is a pipe or holds the errors
// too, the parts are held to the end. Every way writes what one thread writes.
TEST_F(CliTest, PartsWrittenAsTheyAreDoneAreTakenBackWhenOneThreadMustReadItAll) {
    RunsInBulk();
    // 2,000 symbols of 60 bars: about 3 MB, three parts and more.
    std::string sorted = "symbol,date,high,low,close\n";
    for (int s = 0; s < 2000; ++s) {
        for (int d = 0; d < 60; ++d) {
            sorted += Join({"S", std::to_string(s), ",2024-0", std::to_string(1 + d / 28), "-",
                            d % 28 < 9 ? "0" : "", std::to_string(1 + d % 28), ",",
                            std::to_string(20 + (s + d) % 7), ",", std::to_string(10 + (s * d) % 5),
                            ",15\n"});
        }
    }
    // Bad rows in the middle of symbols in several parts: passed over, or the first stops.
    std::string bad = sorted;
    for (const char* symbol : {"\nS700,", "\nS1300,", "\nS1900,"}) {
        const size_t row = bad.find(symbol) + 1;
        bad.insert(bad.find('\n', row) + 1, Join({symbol + 1, "2024-01-02,x,9,10\n"}));
    }
    const struct {
        const char* name;
        std::string market;
        std::vector<std::string> options;
    } kMarkets[] = {
        {"sorted", sorted, {}},
        {"a symbol comes back", sorted + "S3,2024-04-01,30,10,15\n", {}},
        {"bad rows passed over", bad, {"--skip-bad"}},
        {"a bad row stops", bad, {}},
    };
    const fs::path output = scratch_.Path() / "output.txt";
    Streams appended;
    appended.output = output.string();
    appended.appendOutput = true;
    Streams overwritten;  // 1<>file: written from its start, what lies past the output kept
    overwritten.output = output.string();
    Streams piped;
    piped.pipedOutput = true;
    Streams withErrors;
    withErrors.errorsWithOutput = true;
    const struct {
        const char* name;
        Streams streams;
    } kWays[] = {
        {"a file", {}},
        {"a file appended to", appended},
        {"a file written over", overwritten},
        {"a pipe", piped},
        {"a file with the errors", withErrors},
    };
    for (const auto& market : kMarkets) {
        const fs::path file = Write("market.csv", market.market);
        for (const auto& way : kWays) {
            // Held to the end, a part's reports follow its output: where both go to one file,
            // they stand after the part's results, not among them as one thread puts them.
            if (way.streams.errorsWithOutput && !market.options.empty()) {
                continue;
            }
            SCOPED_TRACE(Join({market.name, ", to ", way.name}));
            auto run = [&](const char* jobs) {
                std::vector<std::string> args{"--history", file.string(), "--format", "jsonl",
                                              "--ratios",  "0.5",         "--jobs",   jobs};
                args.insert(args.end(), market.options.begin(), market.options.end());
                Write("output.txt", way.streams.appendOutput ? "what the file held before\n"
                                                             : std::string(1 << 20, '-'));
                Result r = Run(args, "", way.streams);
                if (way.streams.output) {
                    r.out = Slurp(output);
                }
                return r;
            };
            const Result one = run("1");
            ASSERT_NE(one.status, -1);
            for (const char* jobs : {"2", "3"}) {
                const Result many = run(jobs);
                EXPECT_EQ(many.status, one.status) << jobs;
                EXPECT_TRUE(many.out == one.out) << jobs << ": " << many.out.size() << " bytes, "
                                                 << one.out.size() << " on one thread";
                EXPECT_EQ(many.err, one.err) << jobs;
            }
        }
    }
}

// A line of tens of megabytes costs no more memory on several threads than on one: each line
// is read up to the cap.
TEST_F(CliTest, AnEndlessLineCostsTheSameMemoryOnAnyNumberOfThreads) {
    // The long lines are written by the shell: this process stays small, and so do the runs it
    // starts before they become the program.
    std::string batch = "symbol,low,high\n";
    std::string history = "symbol,date,high,low,close\n";
    for (int i = 0; i < 2000; ++i) {
        batch += Join({"S", std::to_string(i), ",10,20\n"});
        history += Join({"S", std::to_string(i), ",2024-01-02,11,9,10\n"});
    }
    const fs::path file = Write("long.csv", batch);
    const fs::path market = Write("market.csv", history);
    const std::string append =
        Join({"printf 'LONG,' >>'", file.string(), "'; head -c 41943040 /dev/zero | tr '\\0' 1 >>'",
              file.string(), "'; printf ',20\\nT,1,2\\n' >>'", file.string(),
              "'; head -c 41943040 /dev/zero | tr '\\0' L >>'", market.string(),
              "'; printf ',2024-01-02,11,9,10\\n' >>'", market.string(), "'"});
    ASSERT_EQ(std::system(append.c_str()), 0);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--batch", file.string(), "--skip-bad", "--jobs", "2", "--format", "jsonl"},
             {"--history", market.string(), "--skip-bad", "--jobs", "2", "--format", "jsonl"}}) {
        SCOPED_TRACE(args[0]);
        const Result r = Run(args);
        EXPECT_EQ(r.status, 1) << r.err;  // the long row is skipped
        ExpectEveryRunBelow(24 << 10);
    }
}

// A market of bad rows passed over keeps no report in memory on several threads: what is said
// of a part waits for its turn in a scratch file; the file is read once, not again by one
// thread, and says what one thread says.
TEST_F(CliTest, ReportsOfManyBadRowsWaitInScratchFilesNotInMemory) {
    const fs::path market = scratch_.Path() / "bad.csv";
    // 100 symbols of 2,000 rows, every other row's high no number (six megabytes of reports);
    // written by the shell.
    const std::string make = Join(
        {"awk 'BEGIN { print \"symbol,date,high,low,close\"; for (s = 0; s < 100; ++s) for (d = "
         "0; ",
         "d < 2000; ++d) printf \"S%d,%d,%s,9,10\\n\", s, 1700000000 + 86400 * d, d % 2 ? \"x\" : ",
         "\"11\" }' >'", market.string(), "'"});
    ASSERT_EQ(std::system(make.c_str()), 0);
    const Result two =
        Run({"--history", market.string(), "--skip-bad", "--jobs", "2", "--format", "jsonl"});
    if (kMemoryIsMeasurable) {
        EXPECT_LT(two.peakKilobytes, 24 << 10);
    }
    EXPECT_EQ(two.status, 1);
    const Result one =
        Run({"--history", market.string(), "--skip-bad", "--jobs", "1", "--format", "jsonl"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(two.out, one.out);
    EXPECT_EQ(two.err, one.err);
    EXPECT_GE(std::count(two.err.begin(), two.err.end(), '\n'), 100000);
}

// Scratch files go to TMPDIR. Where none can be made, one thread does the work; where one
// fills up, a history is read again by one thread, and a batch (whose first part is already
// written) says which folder is full.
TEST_F(CliTest, ScratchFilesGoWhereTmpdirSays) {
    std::string batch = "symbol,low,high\n";
    std::string history = "symbol,date,high,low,close\n";
    for (int i = 0; i < 4000; ++i) {
        batch += Join({"S", std::to_string(i), ",10,20\n"});
        history += Join({"S", std::to_string(i), ",2024-01-02,11,9,10\n"});
    }
    const fs::path batchFile = Write("batch.csv", batch);
    const fs::path historyFile = Write("history.csv", history);
    const fs::path tmpdir = scratch_.Path() / "tmp";
    fs::create_directory(tmpdir);
    const fs::path err = scratch_.Path() / "err.txt";
    // The bytes written and the status, with TMPDIR set and files limited to `limit` KiB.
    auto run = [&](const fs::path& folder, const std::string& args, int limit,
                   const std::string& ratios = "0.5") {
        const std::string command =
            Join({"(TMPDIR='", folder.string(), "'; export TMPDIR; trap '' XFSZ; ulimit -f ",
                  std::to_string(limit), "; '", kLevelsProgram, "' ", args, " --jobs 2 --ratios ",
                  ratios, " --format jsonl 2>'", err.string(), "'; echo \"status $?\" >&2) 2>>'",
                  err.string(), "' | wc -c"});
        FILE* pipe = ::popen(command.c_str(), "r");
        char count[64] = {};
        const bool read = std::fgets(count, sizeof count, pipe) != nullptr;
        ::pclose(pipe);
        return std::make_pair(read ? std::stol(count) : -1L, Slurp(err));
    };
    for (const fs::path& file : {batchFile, historyFile}) {
        const std::string args =
            Join({file == batchFile ? "--batch '" : "--history '", file.string(), "'"});
        SCOPED_TRACE(args);
        const auto whole = run(tmpdir, args, 1 << 20);
        EXPECT_EQ(whole.second, "status 0\n");
        EXPECT_GT(whole.first, 4000 * 80);
        EXPECT_EQ(run(scratch_.Path() / "missing", args, 1 << 20), whole)
            << "no scratch files: one thread";
        EXPECT_EQ(run(tmpdir, args, 64), whole) << "a scratch file full: read again by one thread";
    }
    // A batch's parts are held in memory as they wait, but a long list gives more text than
    // memory holds even of a small part: without scratch files, one thread.
    std::string list = "0.001";
    for (int i = 2; i <= 2000; ++i) {
        list += Join({",", std::to_string(i / 1000.0)});
    }
    const fs::path fewRows = Write("few.csv", batch.substr(0, batch.find("S400,")));
    const std::string args = Join({"--batch '", fewRows.string(), "'"});
    const auto whole = run(tmpdir, args, 1 << 20, list);
    EXPECT_EQ(whole.second, "status 0\n");
    EXPECT_EQ(run(scratch_.Path() / "missing", args, 1 << 20, list), whole);
}

// A market of long symbol names keeps no name longer than it reads it: what tells a symbol
// that comes back is a hash of its name.
TEST_F(CliTest, LongSymbolNamesAreNotKeptToTheEnd) {
    const fs::path market = scratch_.Path() / "names.csv";
    // 300 symbols of 100 kB names, two bars each, written by the shell: this process stays
    // small.
    const std::string make = Join(
        {"n=$(head -c 100000 /dev/zero | tr '\\0' N); { echo symbol,date,high,low,close; i=0; ",
         "while [ $i -lt 300 ]; do printf '%s%d,2024-01-02,11,9,10\\n%s%d,2024-01-03,12,10,11\\n' ",
         "\"$n\" $i \"$n\" $i; i=$((i+1)); done; } >'", market.string(), "'"});
    ASSERT_EQ(std::system(make.c_str()), 0);
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        const Result r = Run(
            {"--history", market.string(), "--format", "jsonl", "--ratios", "0.5", "--jobs", jobs},
            "", {std::string("/dev/null")});
        EXPECT_EQ(r.status, 0) << r.err;
        ExpectEveryRunBelow(24 << 10);
    }
}

}  // namespace
}  // namespace kestova::cli_testing
