// SPDX-License-Identifier: GPL-3.0-or-later
#include "line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error.h"

namespace kestova {

// Splits a stdio stream into lines: Next refills block_ once pos_ reaches end_ and gathers pieces
// in line_ until a newline. Each call overwrites line_, so a view from Text must not be kept
// across calls.
LineReader::LineReader(std::FILE* in, std::string name)
    : in_(in), name_(std::move(name)), block_(1 << 16) {}

bool LineReader::Next() {
    line_.clear();
    overlong_ = false;
    bool any = false;
    for (;;) {
        if (pos_ == end_) {
            end_ = std::fread(block_.data(), 1, block_.size(), in_);
            pos_ = 0;
            if (end_ == 0) {
                if (std::ferror(in_)) {
                    throw Error("Cannot read " + name_ + ": " + std::strerror(errno));
                }
                break;
            }
        }
        // Set once a byte is at hand, so an empty line or an unterminated last line still counts.
        any = true;
        const char* start = block_.data() + pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        const size_t length = newline ? static_cast<size_t>(newline - start) : end_ - pos_;
        // At the cap room is 0: further bytes are skipped up to the newline.
        const size_t room = kMaxLineLength - std::min(kMaxLineLength, line_.size());
        line_.append(start, std::min(length, room));
        overlong_ = overlong_ || length > room;
        pos_ += length;
        if (newline) {
            ++pos_;
            break;
        }
    }
    if (!any) {
        return false;
    }
    // Checked after the loop because CR and LF may fall in different blocks.
    if (!line_.empty() && line_.back() == '\r') {
        line_.pop_back();
    }
    ++number_;
    return true;
}

}  // namespace kestova
