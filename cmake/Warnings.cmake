# SPDX-License-Identifier: GPL-3.0-or-later
# Every target of ours compiles with the same warnings; they stay clean. The test presets turn
# them into errors, so a new warning cannot land unnoticed.
option(KESTOVA_WERROR "Treat warnings as errors" OFF)
add_library(kestova_warnings INTERFACE)
target_compile_options(kestova_warnings INTERFACE
  -Wall -Wextra -Wpedantic
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wshadow
  $<$<BOOL:${KESTOVA_WERROR}>:-Werror>)
