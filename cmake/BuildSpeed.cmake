# SPDX-License-Identifier: GPL-3.0-or-later
# ccache when the machine has it: a rebuild of an unchanged file costs a lookup, in any clone
# (paths are taken relative to the source folder).
find_program(KESTOVA_CCACHE ccache)
# Debug builds (the sanitizer and fuzzer trees) carry the compile folder in their debug
# information, which ccache would otherwise hash: their paths are made relative instead.
if(KESTOVA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
      ${KESTOVA_CCACHE})
  add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()
