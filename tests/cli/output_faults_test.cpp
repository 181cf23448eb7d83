// SPDX-License-Identifier: GPL-3.0-or-later
// Output that does not reach its file is an error, never a quiet success; and only the bytes a
// run wrote are ever taken back.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "parallel_run.h"

namespace kestova::cli_testing {
namespace {

TEST_F(CliTest, AFullDiskIsAnErrorWhateverWroteTheOutput) {
    const std::string market = kTestData + "/market.csv";
    const std::string exports = kTestData + "/exports";
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"one move", {"--low", "10", "--high", "15"}},
        {"the help", {"--help"}},
        {"a file on one thread", {"--history", market, "--jobs", "1"}},
        {"a file on four threads", {"--history", market, "--jobs", "4", "--format", "csv"}},
        {"a folder", {"--history", exports, "--skip-bad"}},
        {"a folder on four threads", {"--history", exports, "--skip-bad", "--jobs", "4"}},
        {"a folder as json lines", {"--history", exports, "--skip-bad", "--format", "jsonl"}},
        {"a batch on four threads", {"--batch", "-", "--jobs", "4", "--ratios", "0.5"}},
    };
    std::string rows;
    for (int i = 0; i < 2000; ++i) {
        rows.append("S").append(std::to_string(i)).append(",10,15\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = Run(c.args, rows, {.output = "/dev/full"});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("cannot write the output: No space left on device"), std::string::npos)
            << r.err;
    }
}

// Standard output set to `fd` while the object lives.
class StdoutTo {
public:
    explicit StdoutTo(int fd) : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(fd, STDOUT_FILENO);
    }
    ~StdoutTo() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutTo(const StdoutTo&) = delete;
    StdoutTo& operator=(const StdoutTo&) = delete;

private:
    int saved_;
};

TEST_F(CliTest, AnOutputOthersMayAppendToIsNeverCutBack) {
    const fs::path log = Write("log", "a line another program wrote\n");
    struct Case {
        const char* name;
        int flags;
        bool canBeCut;
    };
    const Case cases[] = {
        {"a file of its own", O_WRONLY, true},
        {"a file opened for appending", O_WRONLY | O_APPEND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = ::open(log.c_str(), c.flags);
        ASSERT_GE(fd, 0);
        ::lseek(fd, 0, SEEK_END);
        {
            const StdoutTo redirected(fd);
            EXPECT_EQ(kestova::cli::OutputThatCanBeCut().has_value(), c.canBeCut);
        }
        ::close(fd);
    }
}

}  // namespace
}  // namespace kestova::cli_testing
