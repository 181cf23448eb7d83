# SPDX-License-Identifier: GPL-3.0-or-later
# A GoogleTest binary as CTest tests: `shards` of them (NAME.1, NAME.2, ...), each running its
# share of the binary's cases in one process, so that a case costs no start of its own (a
# widget test's application takes longer to start under the sanitizers than most cases take to
# run). A failure names its case in the shard's output; one case alone runs with
# --gtest_filter. The cases named after APART run in processes of their own (NAME.<case>):
# they measure the peak memory of the programs they start, which counts the memory of the
# process that starts them. ENVIRONMENT and ENVIRONMENT_MODIFICATION go to every test.
function(kestova_add_gtest target name shards)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ENVIRONMENT;ENVIRONMENT_MODIFICATION;APART")
  set(tests)
  set(excluded "")
  foreach(case IN LISTS arg_APART)
    string(REGEX REPLACE "^.*\\." "" short "${case}")
    add_test(NAME ${name}.${short} COMMAND ${target})
    set_tests_properties(${name}.${short} PROPERTIES
      ENVIRONMENT "GTEST_FILTER=${case};${arg_ENVIRONMENT}")
    list(APPEND tests ${name}.${short})
    string(APPEND excluded ":${case}")
  endforeach()
  foreach(shard RANGE 1 ${shards})
    math(EXPR index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${target})
    set(filter "")
    if(excluded)
      string(SUBSTRING "${excluded}" 1 -1 negative)
      set(filter "GTEST_FILTER=-${negative};")
    endif()
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "${filter}GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};${arg_ENVIRONMENT}")
    list(APPEND tests ${name}.${shard})
  endforeach()
  if(arg_ENVIRONMENT_MODIFICATION)
    set_tests_properties(${tests} PROPERTIES ENVIRONMENT_MODIFICATION "${arg_ENVIRONMENT_MODIFICATION}")
  endif()
endfunction()
