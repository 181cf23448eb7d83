// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built kestova-levels as a process, as scripts do: the fixture of the command line's
// tests.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

extern char** environ;

namespace kestova::cli_testing {

namespace fs = std::filesystem;

// The program under test and the fixtures' folder, as CTest's environment names them.
inline std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}
inline const std::string kLevelsProgram = FromEnvironment("KESTOVA_LEVELS");
// What starts each run, so that its peak memory is its own: a run started straight from this
// process counts this process's peak as well.
inline const std::string kPeakOf = FromEnvironment("KESTOVA_PEAK_OF");
inline const std::string kTestData = FromEnvironment("KESTOVA_TEST_DATA");
// A price history: the daily bars of one share around a sharp rise, as a Chinese trading
// program exports them; and a market of a few symbols.
inline const std::string kHistory = kTestData + "/600519.csv";
inline const std::string kMarket = kTestData + "/market.csv";

// Built with AddressSanitizer, the program keeps freed memory aside for a while: its peak
// says nothing of what the program itself holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kMemoryIsMeasurable = false;
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif
#else
inline constexpr bool kMemoryIsMeasurable = true;
#endif

// Pieces joined into one text (GCC 12 warns wrongly about "literal" + std::string chains).
inline std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (const std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
    long peakKilobytes = 0;  // the run's own peak memory
};

// Where standard input and output go, when not to the scratch files.
struct Streams {
    std::optional<std::string> output;  // a path, or "" for a closed output
    bool closedInput = false;
    bool appendOutput = false;      // the path in `output` opened as >> opens it
    bool pipedOutput = false;       // standard output read through a pipe, into Result::out
    bool errorsWithOutput = false;  // standard error written where standard output is (2>&1)
};

class CliTest : public testing::Test {
protected:
    // The tests that run the program hundreds of times to compare its outputs say so: under
    // the sanitizers their runs leave out the leak check at exit, which is most of a run's time
    // there and which every other test's runs keep.
    void RunsInBulk() {
        bulkEnvironment_.clear();
        for (char** e = environ; *e; ++e) {
            if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=") {
                bulkEnvironment_.emplace_back(*e);
            }
        }
        const char* asan = std::getenv("ASAN_OPTIONS");
        bulkEnvironment_.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                                   (asan && *asan ? ":" : "") + "detect_leaks=0");
        bulkPointers_.clear();
        for (std::string& e : bulkEnvironment_) {
            bulkPointers_.push_back(e.data());
        }
        bulkPointers_.push_back(nullptr);
    }
    char** Environment() const {
        return bulkPointers_.empty() ? environ : const_cast<char**>(bulkPointers_.data());
    }

    fs::path Write(const std::string& name, const std::string& content) const {
        return scratch_.Write(name, content);
    }
    static std::string Slurp(const fs::path& p) {
        return kestova::testing_support::ScratchDir::Read(p);
    }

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
        int pipe[2] = {-1, -1};
        if (streams.pipedOutput && ::pipe2(pipe, O_CLOEXEC) == 0) {
            posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
        } else if (!streams.output) {
            posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        } else if (streams.output->empty()) {
            posix_spawn_file_actions_addclose(&actions, 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, streams.output->c_str(),
                                             O_WRONLY | (streams.appendOutput ? O_APPEND : 0), 0);
        }
        if (streams.errorsWithOutput) {
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        } else {
            posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        }
        args.insert(args.begin(), kLevelsProgram);
        const fs::path peak = scratch_.Path() / "peak";
        const std::string& program = kPeakOf.empty() ? kLevelsProgram : kPeakOf;
        if (!kPeakOf.empty()) {
            args.insert(args.begin(), {kPeakOf, peak.string()});
            std::error_code ignored;
            fs::remove(peak, ignored);
        }
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        Result r;
        const bool started =
            posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), Environment()) == 0;
        std::string piped;
        if (pipe[0] >= 0) {
            ::close(pipe[1]);
            char block[1 << 16];
            for (ssize_t got; (got = ::read(pipe[0], block, sizeof block)) != 0;) {
                if (got > 0) {
                    piped.append(block, static_cast<size_t>(got));
                } else if (errno != EINTR) {
                    break;
                }
            }
            ::close(pipe[0]);
        }
        if (started) {
            int status = 0;
            rusage usage{};
            ::wait4(pid, &status, 0, &usage);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            r.peakKilobytes = kPeakOf.empty() ? usage.ru_maxrss : std::atol(Slurp(peak).c_str());
            peakKilobytes_ = std::max(peakKilobytes_, r.peakKilobytes);
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = streams.pipedOutput ? piped : streams.output ? "" : Slurp(out);
        r.err = streams.errorsWithOutput ? "" : Slurp(err);
        return r;
    }

    // The peak memory of every run of the program in this test stays below `kilobytes`; not
    // measured where the sanitizer's own keeping of freed memory would be counted.
    void ExpectEveryRunBelow(long kilobytes) const {
        if (kMemoryIsMeasurable) {
            EXPECT_LT(peakKilobytes_, kilobytes) << "kilobytes at the most, of every run so far";
        }
    }

    kestova::testing_support::ScratchDir scratch_;

private:
    mutable long peakKilobytes_ = 0;
    std::vector<std::string> bulkEnvironment_;
    std::vector<char*> bulkPointers_;
};

}  // namespace kestova::cli_testing
