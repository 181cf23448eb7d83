// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/line_reader.h"

#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "error.h"
#include "text/delimited_text.h"

namespace kestova {
namespace {

// Far below kMaxLineLength: a line that lies in one block is never overlong.
constexpr size_t kBlockSize = 256 << 10;

}  // namespace

LineReader::LineReader(std::FILE* in, std::string name, std::optional<std::string> encoding)
    : in_(in), name_(std::move(name)), block_(kBlockSize) {
    struct stat st {};
    if (::fstat(::fileno(in_), &st) == 0 && S_ISREG(st.st_mode)) {
        const long offset = std::ftell(in_);
        if (offset >= 0 && static_cast<uintmax_t>(offset) <= static_cast<uintmax_t>(st.st_size)) {
            expectedSize_ = static_cast<uintmax_t>(st.st_size) - static_cast<uintmax_t>(offset);
        }
    }
    if (encoding) {
        const iconv_t cd = ::iconv_open("UTF-8", encoding->c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            throw Error("unknown encoding '" + *encoding + "'");
        }
        converter_ = cd;
        encoding_ = *encoding;
    }
}

LineReader::LineReader(std::FILE* in, std::string name, std::optional<std::string> encoding,
                       uintmax_t length, long firstLine)
    : LineReader(in, std::move(name), std::move(encoding)) {
    expectedSize_ = length;
    limit_ = length;
    number_ = firstLine - 1;
}

LineReader::~LineReader() {
    if (converter_) {
        ::iconv_close(static_cast<iconv_t>(converter_));
    }
}

bool LineReader::Fill() {
    size_t want = block_.size();
    if (limit_) {
        want = static_cast<size_t>(std::min<uintmax_t>(want, *limit_ - consumed_));
    }
    end_ = want == 0 ? 0 : std::fread(block_.data(), 1, want, in_);
    pos_ = 0;
    consumed_ += end_;
    if (end_ > 0) {
        return true;
    }
    if (std::ferror(in_)) {
        throw CannotRead(name_, std::strerror(errno));
    }
    if (expectedSize_ && consumed_ < *expectedSize_) {
        throw CannotRead(name_, "the file was cut short while it was read");
    }
    return false;
}

bool LineReader::Next() {
    // The rest of an overlong line.
    while (skipRest_) {
        if (pos_ == end_ && !Fill()) {
            return false;
        }
        const char* start = block_.data() + pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
        if (newline) {
            pos_ += static_cast<size_t>(newline - start) + 1;
            skipRest_ = false;
        } else {
            pos_ = end_;
        }
    }
    overlong_ = false;
    carried_.clear();
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            break;
        }
        const char* start = block_.data() + pos_;
        const size_t left = end_ - pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        const size_t length = newline ? static_cast<size_t>(newline - start) : left;
        if (!any && newline) {
            // The common case: the whole line in the block, handed out where it lies.
            text_ = std::string_view(start, length);
            pos_ += length + 1;
            any = true;
            break;
        }
        any = true;
        const size_t room = kMaxLineLength - carried_.size();
        carried_.append(start, std::min(length, room));
        pos_ += std::min(length, room);
        if (length > room) {
            overlong_ = true;
            skipRest_ = true;
            text_ = carried_;
            break;
        }
        if (newline) {
            ++pos_;
            text_ = carried_;
            break;
        }
        text_ = carried_;
    }
    if (!any) {
        return false;
    }
    if (!text_.empty() && text_.back() == '\r') {
        text_.remove_suffix(1);
    }
    ++number_;
    if (number_ == 1) {
        text_ = WithoutBom(text_);
    }
    if (converter_ && !overlong_) {
        Convert();
    }
    return true;
}

void LineReader::Convert() {
    const auto cd = static_cast<iconv_t>(converter_);
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input(text_);
    converted_.resize(input.size() * 4 + 16);
    char* inBuf = input.data();
    size_t inLeft = input.size();
    char* outBuf = converted_.data();
    size_t outLeft = converted_.size();
    if (::iconv(cd, &inBuf, &inLeft, &outBuf, &outLeft) == static_cast<size_t>(-1)) {
        throw BadRow{number_, "the line is not valid " + encoding_ + " text"};
    }
    converted_.resize(converted_.size() - outLeft);
    text_ = converted_;
}

}  // namespace kestova
