// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the bash, zsh or fish completion of kestova-levels, made from its table of options, to
// the path it is given: the build runs it, and the package installs what it wrote.

#include <cstdio>
#include <string>

#include "option_table.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s bash|zsh|fish OUTPUT\n", argv[0]);
        return 2;
    }
    const std::string shell = argv[1];
    const std::string text = shell == "zsh"    ? kestova::cli::ZshCompletion()
                             : shell == "fish" ? kestova::cli::FishCompletion()
                                               : kestova::cli::BashCompletion();
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
        std::fclose(out) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
