// SPDX-License-Identifier: GPL-3.0-or-later
#include "reading/line_reader.h"

#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/text_check.h"
#include "reading/delimited_text.h"

namespace kestova {
namespace {

// A stream of UTF-8 converted from another stream as it is read. Bytes that do not convert
// fail the read with EILSEQ.
struct ConvertingStream {
    std::FILE* source;
    iconv_t cd;
    std::vector<char> input = std::vector<char>(64 << 10);
    size_t start = 0;  // the unconverted bytes in `input`
    size_t end = 0;
    bool sourceEnded = false;

    // A stream of `encoding` converted to UTF-8, whose first bytes `read` were already read
    // from `source`. Nothing where iconv does not know the encoding.
    static std::FILE* Open(std::FILE* source, const std::string& encoding,
                           std::string_view read = {}) {
        const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            return nullptr;
        }
        auto* stream = new ConvertingStream{source, cd};
        if (read.size() > stream->input.size()) {
            stream->input.resize(read.size());
        }
        std::copy(read.begin(), read.end(), stream->input.begin());
        stream->end = read.size();
        std::FILE* converted = ::fopencookie(
            stream, "rb", {ConvertingStream::Read, nullptr, nullptr, ConvertingStream::Close});
        if (!converted) {
            ConvertingStream::Close(stream);
        }
        return converted;
    }

    static ssize_t Read(void* cookie, char* buffer, size_t size) {
        auto* s = static_cast<ConvertingStream*>(cookie);
        for (;;) {
            char* in = s->input.data() + s->start;
            size_t inLeft = s->end - s->start;
            char* out = buffer;
            size_t outLeft = size;
            const size_t done = ::iconv(s->cd, &in, &inLeft, &out, &outLeft);
            const int error = errno;
            s->start = static_cast<size_t>(in - s->input.data());
            const size_t written = size - outLeft;
            if (done == static_cast<size_t>(-1) && error == EILSEQ) {
                if (written > 0) {
                    return static_cast<ssize_t>(written);  // the failure comes with the next read
                }
                errno = EILSEQ;
                return -1;
            }
            if (written > 0) {
                return static_cast<ssize_t>(written);
            }
            // Nothing converted: more input is needed (or an incomplete character waits).
            if (s->sourceEnded) {
                if (s->start != s->end) {
                    errno = EILSEQ;  // the file ends inside a character
                    return -1;
                }
                return 0;
            }
            std::memmove(s->input.data(), s->input.data() + s->start, s->end - s->start);
            s->end -= s->start;
            s->start = 0;
            const size_t got =
                std::fread(s->input.data() + s->end, 1, s->input.size() - s->end, s->source);
            s->end += got;
            if (got == 0) {
                if (std::ferror(s->source)) {
                    return -1;
                }
                s->sourceEnded = true;
            }
        }
    }
    static int Close(void* cookie) {
        auto* s = static_cast<ConvertingStream*>(cookie);
        ::iconv_close(s->cd);
        delete s;
        return 0;
    }
};

// Why a read failed, as a message says it.
std::string ReadFailure(int error) {
    return error == EBADMSG ? "the packed file is damaged or cut short" : std::strerror(error);
}

}  // namespace

bool IsWideEncoding(const std::string& encoding) {
    const iconv_t cd = ::iconv_open(encoding.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char newline[] = "\n";
    char* in = newline;
    size_t inLeft = 1;
    char encoded[16];
    char* out = encoded;
    size_t outLeft = sizeof encoded;
    const bool converted = ::iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    ::iconv_close(cd);
    // A byte-order mark, where the encoding writes one, comes before the line end.
    return converted && !(out - encoded == 1 && encoded[0] == '\n');
}

LineReader::LineReader(std::FILE* in, std::string name, std::optional<std::string> encoding)
    : in_(in), name_(std::move(name)) {
    struct stat st {};
    const int fd = ::fileno(in_);
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const long offset = std::ftell(in_);
        if (offset >= 0 && static_cast<uintmax_t>(offset) <= static_cast<uintmax_t>(st.st_size)) {
            expectedSize_ = static_cast<uintmax_t>(st.st_size) - static_cast<uintmax_t>(offset);
            // A small file (one symbol of a market's thousands) takes a block its size.
            blockSize_ =
                static_cast<size_t>(std::clamp<uintmax_t>(*expectedSize_ + 1, 4096, kBlockSize));
        }
    }
    // Filled as lines are read: only the bytes past its end need a value.
    block_.reset(new char[blockSize_ + kReadablePast]);
    std::fill_n(block_.get() + blockSize_, kReadablePast, '\0');
    if (encoding) {
        SetEncoding(*encoding);
    }
}

void LineReader::SetEncoding(const std::string& encoding) {
    if (converter_) {
        ::iconv_close(static_cast<iconv_t>(converter_));
        converter_ = nullptr;
    }
    if (encoding == "UTF-8" || encoding == "utf-8") {
        encoding_ = encoding;
        return;
    }
    if (IsWideEncoding(encoding)) {
        if (consumed_ > 0 || wide_) {
            throw Error("the encoding " + encoding + " cannot be taken up in mid-file");
        }
        wide_ = ConvertingStream::Open(in_, encoding);
        if (!wide_) {
            throw Error("unknown encoding '" + encoding + "'");
        }
        encoding_ = encoding;
        in_ = wide_;
        expectedSize_.reset();  // UTF-8 bytes are counted now, not the file's
        return;
    }
    const iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw Error("unknown encoding '" + encoding + "'");
    }
    encoding_ = encoding;
    converter_ = cd;
}

LineReader::LineReader(FileRange range, std::string name, std::optional<std::string> encoding)
    : range_(std::move(range)),
      name_(std::move(name)),
      block_(new char[kBlockSize + kReadablePast]) {
    std::fill_n(block_.get() + kBlockSize, kReadablePast, '\0');
    expectedSize_ = range_.length;
    limit_ = range_.length;
    // A file is split only at line feeds: its parts' lines end in them.
    lineEndKnown_ = true;
    if (encoding) {
        if (IsWideEncoding(*encoding)) {
            throw Error("the encoding " + *encoding + " cannot be read in parts");
        }
        SetEncoding(*encoding);
    }
}

long LineReader::FileLine(long line) const {
    if (!range_.linesBefore) {
        return line;
    }
    if (!linesBefore_) {
        linesBefore_ = range_.linesBefore();
    }
    return *linesBefore_ + line;
}

LineReader::~LineReader() {
    if (converter_) {
        ::iconv_close(static_cast<iconv_t>(converter_));
    }
    if (wide_) {
        std::fclose(wide_);
    }
}

bool LineReader::Fill() {
    if (stop_.stop_requested()) [[unlikely]] {
        throw Error(ErrorKind::Cancelled, "the reading of " + name_ + " was stopped",
                    {.file = name_});
    }
    size_t want = blockSize_;
    if (limit_) {
        want = static_cast<size_t>(std::min<uintmax_t>(want, *limit_ - consumed_));
    }
    if (range_.fd >= 0) {
        const ssize_t got = want == 0 ? 0
                                      : ::pread(range_.fd, block_.get(), want,
                                                static_cast<off_t>(range_.offset + consumed_));
        if (got < 0) {
            throw CannotRead(name_, ReadFailure(errno));
        }
        end_ = static_cast<size_t>(got);
    } else {
        end_ = want == 0 ? 0 : std::fread(block_.get(), 1, want, in_);
    }
    pos_ = 0;
    const bool first = consumed_ == 0 && !limit_;
    consumed_ += end_;
    if (first && !wide_ && encoding_.empty() && end_ >= 2) {
        // A byte-order mark of UTF-16 (or UTF-32): the text is converted as a stream, from its
        // first byte, as if its encoding had been given.
        const std::string_view start(block_.get(), end_);
        if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
            const bool utf32 = start.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
                               start.starts_with(std::string_view("\0\0\xFE\xFF", 4));
            encoding_ = utf32 ? "UTF-32" : "UTF-16";
            wide_ = ConvertingStream::Open(in_, encoding_, start);
            if (!wide_) {
                throw CannotRead(name_, ReadFailure(errno));
            }
            in_ = wide_;
            expectedSize_.reset();
            consumed_ = 0;
            end_ = 0;
            return Fill();
        }
    }
    if (end_ > 0) {
        return true;
    }
    if (in_ && std::ferror(in_)) {
        if (wide_ && errno == EILSEQ) {
            throw CannotRead(name_, "the file is not valid " + encoding_ + " text");
        }
        throw CannotRead(name_, ReadFailure(errno));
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
        const char* start = block_.get() + pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, lineEnd_, end_ - pos_));
        if (newline) {
            pos_ += static_cast<size_t>(newline - start) + 1;
            skipRest_ = false;
        } else {
            pos_ = end_;
        }
    }
    overlong_ = false;
    if (pos_ == end_ && !Fill()) {
        return false;
    }
    if (!lineEndKnown_) [[unlikely]] {
        // Lines that end in a lone CR (old Mac text, some clients' exports): a first block with
        // a CR and no line feed.
        const std::string_view block(block_.get() + pos_, end_ - pos_);
        lineEnd_ =
            block.find('\n') == std::string_view::npos && block.find('\r') != std::string_view::npos
                ? '\r'
                : '\n';
        lineEndKnown_ = true;
    }
    // Most lines: the whole line in the block, handed out where it lies.
    const char* start = block_.get() + pos_;
    if (const auto* newline = static_cast<const char*>(std::memchr(start, lineEnd_, end_ - pos_))) {
        text_ = std::string_view(start, static_cast<size_t>(newline - start));
        pos_ += text_.size() + 1;
        Finish();
        return true;
    }
    // A line across blocks (or the input's last, without a line end): copied, up to the cap.
    carried_.clear();
    for (;;) {
        if (pos_ == end_ && !Fill()) {
            break;
        }
        start = block_.get() + pos_;
        const size_t left = end_ - pos_;
        const auto* newline = static_cast<const char*>(std::memchr(start, lineEnd_, left));
        const size_t length = newline ? static_cast<size_t>(newline - start) : left;
        const size_t room = kMaxLineLength - carried_.size();
        carried_.append(start, std::min(length, room));
        pos_ += std::min(length, room);
        if (length > room) {
            overlong_ = true;
            skipRest_ = true;
            break;
        }
        if (newline) {
            ++pos_;
            break;
        }
    }
    text_ = carried_;
    Finish();
    return true;
}

void LineReader::Finish() {
    // CRLF, and the CR CR LF some exports write.
    while (!text_.empty() && text_.back() == '\r') {
        text_.remove_suffix(1);
    }
    ++number_;
    if (number_ == 1) {
        text_ = WithoutBom(text_);
    }
    // A line of ASCII reads the same in every encoding the reader converts from.
    if (converter_ && !overlong_ && !IsAscii(text_)) {
        Convert();
    }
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
        throw BadRow(number_, RowProblem::NotInEncoding,
                     "the line is not valid " + encoding_ + " text", {.detail = encoding_});
    }
    converted_.resize(converted_.size() - outLeft);
    text_ = converted_;
}

}  // namespace kestova
