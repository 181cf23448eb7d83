// SPDX-License-Identifier: GPL-3.0-or-later
// Output that does not reach its file is an error, never a quiet success; and only the bytes a
// run wrote are ever taken back.

#include <fcntl.h>
#include <sys/stat.h>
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

// A picture written where another user's link stands in a shared folder (sticky and writable
// by all, as /tmp) never replaces what the link names: the kernel would not follow it either.
TEST_F(CliTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link another user's";
    }
    const fs::path shared = scratch_.Path() / "shared";
    fs::create_directories(shared);
    ::chmod(shared.c_str(), 01777);
    const fs::path victim = Write("victim.txt", "precious\n");
    const fs::path link = shared / "report.svg";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    const Result r = Run({"--history", kTestData + "/600519.csv", "--plot", link.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("another user's link in a shared folder"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(victim), "precious\n");
    EXPECT_TRUE(fs::is_symlink(link));

    // The user's own link there is followed, as before.
    const fs::path mine = shared / "mine.svg";
    const fs::path picture = Write("picture.svg", "");
    fs::create_symlink(picture, mine);
    EXPECT_EQ(Run({"--history", kTestData + "/600519.csv", "--plot", mine.string()}).status, 0);
    EXPECT_NE(Slurp(picture).find("<svg"), std::string::npos);
}

}  // namespace
}  // namespace kestova::cli_testing
