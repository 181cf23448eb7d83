# SPDX-License-Identifier: GPL-3.0-or-later
# ccache when the machine has it: a rebuild of an unchanged file costs a lookup, in any clone
# (paths are taken relative to the source folder). Precompiled
# headers are compiled with the same flags every time, which ccache must be told to accept.
find_program(KESTOVA_CCACHE ccache)
# Debug builds (the sanitizer and fuzzer trees) carry the compile folder in their debug
# information, which ccache would otherwise hash: their paths are made relative instead.
if(KESTOVA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${KESTOVA_CCACHE})
  add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()

# Precompiled headers make a first build faster, but GCC writes a different precompiled
# header at every build, so no object compiled against one is ever found in ccache again.
# With ccache, a rebuild in any clone costs lookups only, which matters more.
if(KESTOVA_CCACHE)
  set(KESTOVA_PCH_DEFAULT OFF)
else()
  set(KESTOVA_PCH_DEFAULT ON)
endif()
option(KESTOVA_PCH "Precompile the Qt, QTest and GoogleTest headers" ${KESTOVA_PCH_DEFAULT})

# Precompiles `headers` for `target` when KESTOVA_PCH is on.
function(kestova_precompile target)
  if(KESTOVA_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The Qt headers every widget source includes, compiled once for all the window's libraries.
function(kestova_precompile_qt first)
  if(NOT KESTOVA_PCH)
    return()
  endif()
  target_precompile_headers(${first} PRIVATE
    <QAction> <QApplication> <QLabel> <QPainter> <QString> <QToolButton> <QWidget>)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM ${first})
  endforeach()
endfunction()
