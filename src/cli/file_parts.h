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
// their own, each writing to a scratch file, and written out in the file's order.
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
// The folder scratch files are made in: TMPDIR, else /tmp.
std::string ScratchFolder();
// What a scratch file is called in messages: where it is, and how to choose another folder.
std::string ScratchFileName();
// A scratch file in ScratchFolder(), gone once closed; throws Error when none can be made.
FileHandle ScratchFile();
// Writes the whole of `from` (from its start) to `to`, skipping its first `skip` bytes.
void CopyFile(std::FILE* from, std::FILE* to, uintmax_t skip = 0);

// Runs `work(i)` for i in [0, count) on `count` threads and waits for all of them; then
// rethrows the first exception one of them threw, by index.
void RunInParallel(size_t count, const std::function<void(size_t)>& work);

// The number of processors this process may run on.
int ProcessorCount();

}  // namespace kestova::cli
