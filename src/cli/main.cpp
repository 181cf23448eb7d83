// SPDX-License-Identifier: GPL-3.0-or-later
// kestova-levels: the golden-section levels of a price move on the command line, with the
// same ratio list, formulas and messages as the window.

#include "run.h"

int main(int argc, char** argv) {
    return kestova::cli::Run(argc, argv);
}
