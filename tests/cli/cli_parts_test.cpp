// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's parts in the tests' own process: the option parser, the outputs' styles
// and the parallel runner's order.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "output.h"
#include "parallel_run.h"
#include "test_support.h"

namespace kestova::cli {
namespace {

// ParseOptions over `args` (the program's name first is added), or the usage error it throws.
struct Parsed {
    std::optional<Options> options;
    std::string error;
};
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "kestova-levels");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    try {
        return {ParseOptions(static_cast<int>(argv.size()), argv.data()), {}};
    } catch (const UsageError& e) {
        return {std::nullopt, e.Message()};
    }
}

TEST(CliParts, OptionsAreReadAsTheTableSays) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* error;  // nullptr: read
    };
    const Case cases[] = {
        {"a value after =, another after a blank", {"--low=10", "--high", "-5"}, nullptr},
        {"a misspelt option",
         {"--histroy", "a.csv"},
         "unknown option '--histroy'; did you mean '--history'?"},
        {"a word that is no option", {"prices.csv"}, "unknown argument 'prices.csv'"},
        {"a value missing", {"--low"}, "option --low needs a value"},
        {"a flag given a value",
         {"--low", "1", "--high", "2", "--bom=yes"},
         "option --bom takes no value"},
        {"an unknown mode",
         {"--low", "1", "--high", "2", "--mode", "up"},
         "unknown mode 'up' (rise, fall, rebound, pullback, 0-3 or all)"},
        {"an unknown format",
         {"--low", "1", "--high", "2", "--format", "xml"},
         "unknown format 'xml' (table, csv, tsv, json or jsonl)"},
        {"files after --",
         {"--", "a.csv"},
         "unexpected argument 'a.csv' (files are read with --history FILE or --batch FILE)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = Parse(c.args);
        if (c.error) {
            EXPECT_FALSE(parsed.options);
            EXPECT_EQ(parsed.error, c.error);
        } else {
            EXPECT_TRUE(parsed.options) << parsed.error;
        }
    }
    const Parsed market = Parse({"--history", "a.csv", "b.csv", "c.csv", "--format", "tsv"});
    ASSERT_TRUE(market.options) << market.error;
    EXPECT_EQ(market.options->historyPaths, (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
    EXPECT_TRUE(market.options->tsv);
    EXPECT_EQ(market.options->format, Format::Csv);
    EXPECT_TRUE(Parse({"-h"}).options->help);
    // After --history --, every argument is a file, whatever it starts with.
    const Parsed odd = Parse({"--ratios", "0.5", "--history", "--", "-odd.csv", "--x.csv"});
    ASSERT_TRUE(odd.options) << odd.error;
    EXPECT_EQ(odd.options->historyPaths, (std::vector<std::string>{"-odd.csv", "--x.csv"}));
}

// What `write` writes through an Output of `style`, read back.
template <typename F>
std::string Written(const PrintStyle& style, F&& write) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    {
        Output out(memory, style);
        write(out);
        out.Finish();
    }
    std::fclose(memory);
    std::string result(text, size);
    std::free(text);
    return result;
}

TEST(CliParts, AnOutputWritesItsRowsInTheRunsStyle) {
    const auto rows = [](Output& out) {
        out << "a,\"b,c\",\"d\"\"e\",\"tab\there\"\n";
        out.Number(19.8900000000001);
        out << ',';
        out.Number(-0.0001);
        out << '\n';
    };
    EXPECT_EQ(Written(PrintStyle{}, rows),
              "a,\"b,c\",\"d\"\"e\",\"tab\there\"\n19.8900000000001,-0.0001\n");
    EXPECT_EQ(Written(PrintStyle{true, std::nullopt}, rows),
              "a\tb,c\td\"e\ttab\\there\n19.8900000000001\t-0.0001\n");
    EXPECT_EQ(Written(PrintStyle{false, 2}, rows), "a,\"b,c\",\"d\"\"e\",\"tab\there\"\n19.89,0\n");
}

// Standard output in a scratch file while the object lives.
class CapturedStdout {
public:
    CapturedStdout() : path_(dir_.Path() / "out") {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    ~CapturedStdout() { Restore(); }
    CapturedStdout(const CapturedStdout&) = delete;
    CapturedStdout& operator=(const CapturedStdout&) = delete;
    std::string Text() {
        Restore();
        return testing_support::ScratchDir::Read(path_);
    }

private:
    void Restore() {
        if (saved_ >= 0) {
            std::fflush(stdout);
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    testing_support::ScratchDir dir_;
    std::filesystem::path path_;
    int saved_ = -1;
};

TEST(CliParts, TasksOnThreadsAreWrittenInTheirOrder) {
    constexpr size_t kTasks = 40;
    std::string expected = "symbol\n";
    for (size_t i = 0; i < kTasks; ++i) {
        expected.append(std::to_string(i)).append("\n");
    }
    for (const bool streaming : {false, true}) {
        SCOPED_TRACE(streaming);
        CapturedStdout captured;
        ParallelRun run(kTasks, 4, PrintStyle{});
        // Each task writes the header first, which only the first to write keeps.
        const TaskWork work = [](size_t i, Output& out, Reports&, TaskEnd& end) {
            out << "symbol\n" << std::to_string(i) << "\n";
            end.headerBytes = 7;
            end.wroteOutput = true;
        };
        if (streaming) {
            run.RunStreaming(work);
        } else {
            ASSERT_TRUE(run.RunAll(work));
            run.WriteAll();
        }
        EXPECT_EQ(captured.Text(), expected);
    }
    // A separator kept by every task but the first to write: the items of one JSON array.
    CapturedStdout captured;
    ParallelRun run(5, 3, PrintStyle{});
    run.RunStreaming([](size_t i, Output& out, Reports&, TaskEnd& end) {
        if (i % 2 == 1) {
            return;  // writes nothing
        }
        out << ",\n" << std::to_string(i);
        end.separatorBytes = 2;
        end.wroteOutput = true;
    });
    EXPECT_EQ(captured.Text(), "0,\n2,\n4");
}

}  // namespace
}  // namespace kestova::cli
