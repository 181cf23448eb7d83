// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reading/line_reader.h"

// A seekable input read by several threads: split at line starts into parts that are read on
// their own.
namespace kestova::cli {

struct Input;
struct Options;

// Whether the input `path` may be split for `jobs` threads, before it is opened: more than one
// thread, not standard input, and not in an encoding (UTF-16 and the like) converted as a
// stream, whose lines are found only then.
bool MaySplit(const std::string& path, int jobs, const Options& options);
// The size of the opened input `in`, where it is worth splitting: a regular file, of 1 MiB at
// least unless --jobs asked for threads.
std::optional<uintmax_t> SizeToSplit(const Input& in, const Options& options);

// Bytes [begin, end) of a file.
struct FilePart {
    uintmax_t begin = 0;
    uintmax_t end = 0;
};

// Whether a part may start with `line`, the one after `previous`.
using SplitRule = std::function<bool(std::string_view previous, std::string_view line)>;

// Splits bytes [start, end of file) of the file open as `fd` (called `name`) into at most
// `count` parts of about equal size. Each part after the first starts at a line start where
// `rule` allows, at or after its share's start; a part that would be empty is left out. Throws
// Error when the file cannot be read.
std::vector<FilePart> SplitFile(int fd, const std::string& name, uintmax_t start, int count,
                                const SplitRule& rule);

// The parts of a file as each thread reads its own, and the number of the lines before each,
// counted only when a part's message names a line (a bad row, a line passed over), once.
class PartLines {
public:
    // `firstLine` is the number of the line at the first part's start.
    PartLines(int fd, std::string name, std::vector<FilePart> parts, long firstLine);

    // The range part `i` reads. The object must outlive the readers of its ranges.
    FileRange Range(size_t i);
    // The lines before part `i` in the file; any thread may ask.
    long Before(size_t i);

private:
    int fd_;
    std::string name_;
    std::vector<FilePart> parts_;
    std::mutex mutex_;
    std::vector<long> before_;  // the parts counted so far: the lines before each
};

}  // namespace kestova::cli
