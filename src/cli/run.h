// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kestova::cli {

// Runs kestova-levels with these arguments (argv[0] the program's name) and gives its exit
// status: 0 done, 1 rows or files were passed over, 2 an error, said on standard error.
int Run(int argc, char** argv);

}  // namespace kestova::cli
