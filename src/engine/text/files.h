// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Opening the files the program reads.
namespace kestova {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens `path` for reading when it is a regular file: a FIFO or a device, which could keep the
// reader waiting for ever, is refused without waiting. Throws CannotRead with the reason.
FileHandle OpenRegularFile(const std::string& path);

}  // namespace kestova
