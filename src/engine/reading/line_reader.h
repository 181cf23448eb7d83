// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

// Lines of a text input read in large blocks, converted to UTF-8 from another encoding where
// asked, each no longer than a cap.
namespace kestova {

// The longest line a CSV input may hold; a longer one is read past without being kept.
inline constexpr size_t kMaxLineLength = 1 << 20;

// A part of a file read on its own while other readers read its other parts: `length` bytes
// from `offset` of the file open as `fd`, starting at a line start. Every reader reads the
// shared descriptor at its own offset. `linesBefore` gives the number of the file's lines
// before the part; it is asked only where a message names a line, since counting them takes
// a pass over everything before the part.
struct FileRange {
    int fd = -1;
    uintmax_t offset = 0;
    uintmax_t length = 0;
    std::function<long()> linesBefore;
};

// Reads a stream line by line in large blocks. A line that lies whole in a block is handed
// out where it lies; only a line across two blocks is copied, and of that at most
// kMaxLineLength bytes are kept, so a line of any length costs no more memory than that.
// Line ends are LF, CRLF or CR CR LF; a UTF-8 byte-order mark before the first line is
// dropped, and a UTF-16 one makes the text UTF-16. With an encoding (any name iconv knows),
// each line that is not ASCII is converted to UTF-8; an encoding whose line end is wider than a
// byte is converted as a stream, before the lines are split.
class LineReader {
public:
    // `name` is how messages call the input. Throws Error for an encoding iconv does not know.
    LineReader(std::FILE* in, std::string name, std::optional<std::string> encoding = {});
    // A part of a file (no byte-order mark is looked for in it). Its lines are numbered from
    // the part's first; FileLine gives their numbers in the file.
    LineReader(FileRange range, std::string name, std::optional<std::string> encoding);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line end: false at the end of the input. Throws
    // Error("Cannot read <name>: <reason>") when the stream fails or a regular file ends
    // before its size (it was cut while being read); throws BadRow for a line that does not
    // convert from the encoding. A line longer than kMaxLineLength comes back cut, with
    // Overlong() true, as soon as the cap is reached: the rest is passed over by the next call.
    bool Next();
    // Valid until the next call of Next().
    std::string_view Text() const { return text_; }
    // Whether kReadablePast bytes after `text` may be read (whatever they hold): true for a
    // line that lies in the block read, as most lines do, since the block has that many bytes
    // more than it fills.
    static constexpr size_t kReadablePast = 16;
    bool ReadablePast(std::string_view text) const {
        const auto start = reinterpret_cast<uintptr_t>(block_.get());
        const auto at = reinterpret_cast<uintptr_t>(text.data());
        return at >= start && at + text.size() <= start + blockSize_;
    }
    bool Overlong() const { return overlong_; }
    // The number of the line last read, from 1 (from the part's first line, for a part).
    long Number() const { return number_; }
    // The number in the file of the line this reader numbered `line`.
    long FileLine(long line) const;
    // From the next line on, lines are converted from `encoding` (one whose line end is a
    // byte, unless nothing was read yet). Throws Error for an encoding iconv does not know.
    void SetEncoding(const std::string& encoding);
    // The encoding lines are converted from; empty for none (UTF-8 as it comes).
    const std::string& Encoding() const { return encoding_; }
    const std::string& Name() const { return name_; }
    // How many bytes of the input lie before the next line, from where reading started.
    uintmax_t Offset() const { return consumed_ - (end_ - pos_); }

    // A reading that may be stopped: every block read first asks `stop`, and a stop asked for
    // throws Error (ErrorKind::Cancelled), whatever the lines are (a file of line ends alone,
    // one endless line).
    void SetStop(std::stop_token stop) { stop_ = std::move(stop); }

private:
    bool Fill();
    // The line just found in text_ made ready: its line end's CRs dropped, counted, converted.
    void Finish();
    void Convert();

    std::FILE* in_ = nullptr;
    FileRange range_;  // a part of a file, read without a stream
    mutable std::optional<long> linesBefore_;
    std::string name_;
    // The block read into: left as the reads fill it (a reader per file of a market of
    // thousands would clear it each time for nothing). Far below kMaxLineLength, so that a
    // line that lies in one block is never overlong, and small enough to stay in the
    // processor's cache between the read that fills it and the rows read from it (64 KiB
    // read a market a tenth faster than 256 KiB). A small file takes a block its size.
    static constexpr size_t kBlockSize = 64 << 10;
    std::unique_ptr<char[]> block_;
    size_t blockSize_ = kBlockSize;
    size_t pos_ = 0;
    size_t end_ = 0;
    std::string carried_;  // a line across blocks
    std::string converted_;
    std::string_view text_;
    bool overlong_ = false;
    bool skipRest_ = false;  // the rest of an overlong line is still to be passed over
    long number_ = 0;
    std::optional<uintmax_t> expectedSize_;  // a regular file's size when it was opened
    std::optional<uintmax_t> limit_;         // a part of a file: where it ends
    uintmax_t consumed_ = 0;
    void* converter_ = nullptr;  // iconv_t
    std::string encoding_;
    // An encoding in which a line end is more than the byte 0x0A (UTF-16, UTF-32): the whole
    // stream is converted to UTF-8 before it is split into lines.
    std::FILE* wide_ = nullptr;
    std::stop_token stop_;
    char lineEnd_ = '\n';  // '\r' in a file of lone CRs, as its first block shows
    bool lineEndKnown_ = false;
};

// Whether `encoding` writes a line end as more than the byte 0x0A (UTF-16, UTF-32 and the
// like): such a file is converted whole before it is split, and read by one thread.
bool IsWideEncoding(const std::string& encoding);

}  // namespace kestova
