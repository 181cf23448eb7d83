// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kestova {

// The longest line a CSV input may hold; a longer one is read past without being kept.
inline constexpr size_t kMaxLineLength = 1 << 20;

// Reads a stream line by line, in blocks, keeping at most kMaxLineLength bytes of a line, so
// that a line of any length costs no more memory than that. Line ends are LF or CRLF.
class LineReader {
public:
    // `name` is how messages call the input.
    LineReader(std::FILE* in, std::string name);

    // The next line without its line end: false at the end of the input. Throws
    // Error("Cannot read <name>: <reason>") when the stream fails.
    bool Next();
    std::string_view Text() const { return line_; }
    std::string& Buffer() { return line_; }
    // True when the line was longer than kMaxLineLength and was cut.
    bool Overlong() const { return overlong_; }
    // The number of the line last read, from 1.
    long Number() const { return number_; }

private:
    std::FILE* in_;
    std::string name_;
    std::vector<char> block_;
    size_t pos_ = 0;
    size_t end_ = 0;
    std::string line_;
    bool overlong_ = false;
    long number_ = 0;
};

}  // namespace kestova
