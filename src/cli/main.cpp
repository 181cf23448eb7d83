// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels: the golden-section levels of a price move on the command line, with the
// same ratio list, formulas and messages as the window.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "run.h"

int main(int argc, char** argv) {
    const int status = kestova::cli::Run(argc, argv);
    // The output's last bytes reach the file only at its close (on some file systems its
    // errors come only then).
    if (std::fclose(stdout) != 0 && status != 2) {
        std::fprintf(stderr, "kestova-levels: cannot write the output: %s.\n",
                     std::strerror(errno));
        return 2;
    }
    return status;
}
