# Every target of ours compiles with the same warnings; they stay clean.
add_library(kestova_warnings INTERFACE)
target_compile_options(kestova_warnings INTERFACE -Wall -Wextra -Wpedantic)
