// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program and writes its peak memory (ru_maxrss, kB) to a file. A process started
// straight from a large one counts that one's peak as its own (the memory it had when it began
// is taken in at its exec); started from this small one, the program's figure is its own.
// Usage: peak_of FILE PROGRAM [ARGUMENT...]; ends as the program ended.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: peak_of FILE PROGRAM [ARGUMENT...]\n");
        return 127;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) {
        return 127;
    }
    if (std::FILE* file = std::fopen(argv[1], "w")) {
        std::fprintf(file, "%ld\n", usage.ru_maxrss);
        std::fclose(file);
    }
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
