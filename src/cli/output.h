// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.h"
#include "numbers/number_format.h"
#include "options.h"
#include "ratios/levels.h"
#include "text/delimited_text.h"

// Standard output in large checked blocks, and the JSON texts the outputs share.
namespace kestova::cli {

// Standard output in large blocks: the batch mode writes millions of short rows, so text and
// numbers go straight into one buffer that is written out when full. Every write is checked:
// a failed one (a full disk, a closed output) throws Error("cannot write <what>: <reason>"),
// "the output" unless told what the file is.
class Output {
public:
    explicit Output(std::FILE* file, std::string what = "the output", size_t block = 1 << 20)
        : file_(file), what_(std::move(what)), block_(block), buffer_(new char[block]) {}
    // Writes what is left without reporting: the run already ends with another error.
    ~Output() {
        if (used_ > 0 && !failed_) {
            std::fwrite(buffer_.get(), 1, used_, file_);
        }
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    Output& operator<<(std::string_view text) {
        if (used_ + text.size() > block_) {
            Flush();
            if (text.size() > block_) {
                Write(text.data(), text.size());
                return *this;
            }
        }
        std::memcpy(buffer_.get() + used_, text.data(), text.size());
        used_ += text.size();
        return *this;
    }
    Output& operator<<(char c) {
        if (used_ == block_) {
            Flush();
        }
        buffer_[used_++] = c;
        return *this;
    }
    // The shortest decimal form that reads back as the same double.
    Output& Number(double value) {
        if (block_ - used_ < kLongestNumber) {
            Flush();
        }
        char* start = buffer_.get() + used_;
        used_ += static_cast<size_t>(WriteShortest(start, value) - start);
        return *this;
    }
    // A JSON array of numbers.
    Output& Numbers(std::span<const double> values) {
        *this << '[';
        for (size_t i = 0; i < values.size(); ++i) {
            if (i) {
                *this << ',';
            }
            Number(values[i]);
        }
        return *this << ']';
    }
    // Writes out the buffer and flushes the stream.
    void Flush() {
        const size_t used = used_;
        used_ = 0;
        Write(buffer_.get(), used);
        if (std::fflush(file_) != 0) {
            Fail(errno);
        }
    }
    // The end of the output: everything written, or the error.
    void Finish() { Flush(); }
    // Whether a write failed.
    bool Failed() const { return failed_; }

private:
    void Write(const char* data, size_t size) {
        if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
            Fail(errno);
        }
    }
    [[noreturn]] void Fail(int error) {
        failed_ = true;
        throw Error("cannot write " + what_ + ": " + std::strerror(error));
    }

    static constexpr size_t kLongestNumber = 32;
    std::FILE* file_;
    std::string what_;
    size_t block_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
};

inline std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            json += escape;
        } else {
            json += c;
        }
    }
    json += '"';
    return json;
}

inline std::string JsonStringArray(const std::vector<std::string>& items) {
    std::string json = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) {
            json += ',';
        }
        json += JsonString(items[i]);
    }
    json += ']';
    return json;
}

// The levels of one move as members of a JSON object, its braces left to the caller:
// "low", "high", "offset", "ratios" (the labels, already as a JSON array), then one array per
// column shown, named after its mode (or projection_up, projection_down).
inline void WriteJsonLevels(Output& out, double low, double high, double offset,
                            std::string_view ratiosJson, const std::vector<std::string>& names,
                            const std::vector<std::vector<double>>& columns) {
    out << "\"low\":";
    out.Number(low);
    out << ",\"high\":";
    out.Number(high);
    out << ",\"offset\":";
    out.Number(offset);
    out << ",\"ratios\":" << ratiosJson;
    for (size_t c = 0; c < names.size(); ++c) {
        out << ",\"" << names[c] << "\":";
        out.Numbers(columns[c]);
    }
}

}  // namespace kestova::cli
