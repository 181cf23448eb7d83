// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "input.h"
#include "options.h"

namespace kestova::cli {

bool MaySplit(const std::string& path, int jobs, const Options& options) {
    return jobs >= 2 && path != "-" && !(options.encoding && IsWideEncoding(*options.encoding));
}

std::optional<uintmax_t> SizeToSplit(const Input& in, const Options& options) {
    struct stat st {};
    if (::fstat(::fileno(in.file.get()), &st) != 0 || !S_ISREG(st.st_mode) ||
        (!options.jobs && st.st_size < (1 << 20))) {
        return std::nullopt;
    }
    return static_cast<uintmax_t>(st.st_size);
}
namespace {

[[noreturn]] void ThrowUnreadable(const std::string& path) {
    throw CannotRead(path, std::strerror(errno));
}

// Reads the lines of a file from an offset, in blocks, without the stdio layer. A line longer
// than the cap is given by its start alone: a part begins where the lines' first fields
// allow, and no line, however long, costs more memory than the cap.
class LineScanner {
public:
    LineScanner(int fd, uintmax_t offset, uintmax_t end, const std::string& path)
        : fd_(fd), next_(offset), end_(end), path_(path) {}

    // The next line (without its LF) and where it starts; false at the end.
    bool Next(std::string_view& line, uintmax_t& at) {
        for (;;) {
            const auto* newline = static_cast<const char*>(
                std::memchr(buffer_.data() + pos_, '\n', buffer_.size() - pos_));
            if (newline && !dropping_) {
                at = lineStart_;
                line = std::string_view(buffer_.data() + pos_,
                                        static_cast<size_t>(newline - buffer_.data()) - pos_);
                pos_ = static_cast<size_t>(newline - buffer_.data()) + 1;
                lineStart_ = blockStart_ + pos_;
                return true;
            }
            if (next_ >= end_) {
                if (pos_ == buffer_.size()) {
                    return false;
                }
                at = lineStart_;  // a last line without its LF
                line = std::string_view(buffer_.data() + pos_, buffer_.size() - pos_);
                pos_ = buffer_.size();
                dropping_ = false;
                return true;
            }
            // Keep what is left of the line, up to the cap, and read on.
            buffer_.erase(0, pos_);
            blockStart_ += pos_;
            pos_ = 0;
            if (buffer_.size() > kLineCap) {
                blockStart_ += buffer_.size() - kLineCap;
                buffer_.resize(kLineCap);
                dropping_ = true;
            }
            // Small reads first: a split of many parts finds each line start in a few bytes.
            const size_t want = static_cast<size_t>(std::min<uintmax_t>(block_, end_ - next_));
            block_ = std::min(block_ * 4, kBlock);
            const size_t had = buffer_.size();
            buffer_.resize(had + want);
            const ssize_t got = ::pread(fd_, buffer_.data() + had, want, static_cast<off_t>(next_));
            if (got < 0) {
                ThrowUnreadable(path_);
            }
            buffer_.resize(had + static_cast<size_t>(got));
            next_ += static_cast<uintmax_t>(got);
            if (got == 0) {
                end_ = next_;
            }
            if (dropping_) {
                // The overlong line's middle is passed over, up to its end.
                const auto* end = static_cast<const char*>(
                    std::memchr(buffer_.data() + had, '\n', buffer_.size() - had));
                const size_t keep =
                    end ? static_cast<size_t>(end - buffer_.data()) : buffer_.size();
                blockStart_ += keep - had;
                buffer_.erase(had, keep - had);
                dropping_ = end == nullptr;
            }
        }
    }

private:
    static constexpr size_t kBlock = 1 << 20;
    static constexpr size_t kLineCap = 1 << 20;
    size_t block_ = 4 << 10;
    int fd_;
    uintmax_t next_;
    uintmax_t end_;
    const std::string& path_;
    std::string buffer_;
    size_t pos_ = 0;
    uintmax_t blockStart_ = next_;  // the file offset of buffer_[0], bytes dropped counted
    uintmax_t lineStart_ = next_;   // where the line being read starts in the file
    bool dropping_ = false;         // passing over an overlong line's middle
};

// The number of line ends in bytes [from, to) of the file.
long CountLines(int fd, uintmax_t from, uintmax_t to, const std::string& path) {
    std::vector<char> block(1 << 20);
    long lines = 0;
    while (from < to) {
        const size_t want = static_cast<size_t>(std::min<uintmax_t>(block.size(), to - from));
        const ssize_t got = ::pread(fd, block.data(), want, static_cast<off_t>(from));
        if (got <= 0) {
            if (got < 0) {
                ThrowUnreadable(path);
            }
            break;
        }
        lines += std::count(block.data(), block.data() + got, '\n');
        from += static_cast<uintmax_t>(got);
    }
    return lines;
}

}  // namespace

std::vector<FilePart> SplitFile(int fd, const std::string& path, uintmax_t start, int count,
                                const SplitRule& rule) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ThrowUnreadable(path);
    }
    const auto size = static_cast<uintmax_t>(st.st_size);
    std::vector<uintmax_t> starts{start};
    for (int k = 1; k < count; ++k) {
        const uintmax_t share =
            start + (size - start) * static_cast<uintmax_t>(k) / static_cast<uintmax_t>(count);
        if (share <= starts.back()) {
            continue;
        }
        // From the line after the one the share starts in, the first place the rule allows,
        // within a megabyte: a symbol longer than that is not split here (a file of one
        // symbol is read on one thread at once, never scanned to its end first).
        constexpr uintmax_t kMostSearched = 1 << 20;
        LineScanner lines(fd, share - 1, size, path);
        std::string_view line;
        uintmax_t at = 0;
        if (!lines.Next(line, at)) {
            break;
        }
        std::string previous;
        bool found = false;
        bool first = true;
        while (lines.Next(line, at) && at <= share + kMostSearched) {
            if (!first && rule(previous, line)) {
                found = true;
                break;
            }
            first = false;
            previous.assign(line);
        }
        if (!found) {
            continue;
        }
        if (at > starts.back() && at < size) {
            starts.push_back(at);
        }
    }
    std::vector<FilePart> parts;
    for (size_t i = 0; i < starts.size(); ++i) {
        parts.push_back({starts[i], i + 1 < starts.size() ? starts[i + 1] : size});
    }
    return parts;
}

PartLines::PartLines(int fd, std::string name, std::vector<FilePart> parts, long firstLine)
    : fd_(fd), name_(std::move(name)), parts_(std::move(parts)), before_{firstLine - 1} {}

FileRange PartLines::Range(size_t i) {
    return {fd_, parts_[i].begin, parts_[i].end - parts_[i].begin, [this, i] { return Before(i); }};
}

long PartLines::Before(size_t i) {
    const std::lock_guard lock(mutex_);
    while (before_.size() <= i) {
        const FilePart& counted = parts_[before_.size() - 1];
        before_.push_back(before_.back() + CountLines(fd_, counted.begin, counted.end, name_));
    }
    return before_[i];
}

}  // namespace kestova::cli
