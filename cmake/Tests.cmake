# SPDX-License-Identifier: GPL-3.0-or-later
# A GoogleTest binary as CTest tests: `shards` of them (NAME.1, NAME.2, ...), each running its
# share of the binary's cases in one process, so that a case costs no start of its own (a
# widget test's application takes longer to start under the sanitizers than most cases take to
# run). A failure names its case in the shard's output; one case alone runs with
# --gtest_filter. ENVIRONMENT and ENVIRONMENT_MODIFICATION go to every shard.
function(kestova_add_gtest target name shards)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ENVIRONMENT;ENVIRONMENT_MODIFICATION")
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${target})
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};${arg_ENVIRONMENT}")
    if(arg_ENVIRONMENT_MODIFICATION)
      set_tests_properties(${name}.${shard} PROPERTIES
        ENVIRONMENT_MODIFICATION "${arg_ENVIRONMENT_MODIFICATION}")
    endif()
  endforeach()
endfunction()
