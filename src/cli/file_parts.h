// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/files.h"

// A seekable input read by several threads: split at line starts into parts that are read on
// their own.
namespace kestova::cli {

// Bytes [begin, end) of a file; `firstLine` is the number of the line at `begin`.
struct FilePart {
    uintmax_t begin = 0;
    uintmax_t end = 0;
    long firstLine = 0;
};

// Whether a part may start with `line`, the one after `previous`.
using SplitRule = std::function<bool(std::string_view previous, std::string_view line)>;

// Splits bytes [start, end of file) of the file open as `fd` (called `name`), whose line
// `firstLine` begins at `start`, into at most `count` parts of about equal size. Each part after
// the first starts at a line start where `rule` allows, at or after its share's start; a part
// that would be empty is left out. Throws Error when the file cannot be read.
std::vector<FilePart> SplitFile(int fd, const std::string& name, uintmax_t start, long firstLine,
                                int count, const SplitRule& rule);

// A stream of its own over the file open as `fd`, from `offset`: every part reads the one file
// that was opened, whatever takes its name meanwhile. The stream leaves `fd` open.
FileHandle ReadAt(int fd, uintmax_t offset);

}  // namespace kestova::cli
