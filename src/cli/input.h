// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "reading/packed_files.h"

// The inputs named on the command line: files, standard input, the settings file.
namespace kestova::cli {

// An input named on the command line: a file, or standard input for "-".
struct Input {
    struct Closer {
        void operator()(std::FILE* f) const {
            if (f != stdin) {
                std::fclose(f);
            }
        }
    };
    std::shared_ptr<ZipReader> zip;  // the archive a member is read from, while it is
    std::unique_ptr<std::FILE, Closer> file;
    std::string name;       // how messages call it
    bool unpacked = false;  // read from a gzip file or a zip archive: a stream, not the file
};

// Opens `path`; throws Error("Cannot read <path>: <reason>") when it cannot.
Input OpenInput(const std::string& path);
// Opens `path` as an export is read: a gzip file as the file inside, a zip archive of one
// export as that export.
Input OpenExport(const std::string& path);

// A settings file named on the command line must be there and readable: a missing one, or a
// folder, is Error("Cannot read <path>: <reason>"), never the built-in list.
void RequireReadableFile(const std::string& path);

}  // namespace kestova::cli
