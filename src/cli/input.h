// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The inputs named on the command line: files, standard input, the settings file, and the
// encoding a history is read in.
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
    std::unique_ptr<std::FILE, Closer> file;
    std::string name;  // how messages call it
};

// Opens `path`; throws Error("Cannot read <path>: <reason>") when it cannot.
Input OpenInput(const std::string& path);

// A settings file named on the command line must be there and readable: a missing one, or a
// folder, is Error("Cannot read <path>: <reason>"), never the built-in list.
void RequireReadableFile(const std::string& path);

// The encoding a history is read in: --encoding's, else GB18030 for a file whose start is not
// UTF-8 (as Chinese trading software exports), which is said on standard error; else UTF-8.
std::optional<std::string> EncodingOf(const Input& input, const std::optional<std::string>& asked);

}  // namespace kestova::cli
