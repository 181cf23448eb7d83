// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "numbers/number_format.h"
#include "options.h"
#include "ratios/levels.h"
#include "reading/delimited_text.h"

// Standard output in large checked blocks, and the JSON texts the outputs share.
namespace kestova::cli {

// How a run writes its rows, from its options: its CSV written as TSV (a tab between fields,
// no quotes; a tab, line break or backslash inside a field written \t, \n, \r, \\), and its
// numbers with at most so many decimals. The default writes them as they are (a picture, the
// help).
struct PrintStyle {
    bool tsv = false;
    std::optional<int> decimals;
};
inline PrintStyle StyleOf(const Options& options) {
    return {options.tsv, DecimalsOption(options)};
}

// Standard output in large blocks: the batch mode writes millions of short rows, so text and
// numbers go straight into one buffer that is written out when full. Every write is checked:
// a failed one (a full disk, a closed output) throws Error("cannot write <what>: <reason>"),
// "the output" unless told what the file is.
class Output {
public:
    // What is written is the run's rows, in `style`.
    Output(std::FILE* file, const PrintStyle& style, std::string what = "the output",
           size_t block = 1 << 20)
        : file_(file),
          what_(std::move(what)),
          block_(block),
          buffer_(new char[block]),
          tsv_(style.tsv),
          decimals_(style.decimals) {}
    // Writes what is left without reporting: the run already ends with another error.
    ~Output() {
        if (used_ > 0 && !failed_) {
            try {
                Write(buffer_.get(), used_);
            } catch (const Error&) {
                // Said by the error that ends the run.
            }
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
    // The most bytes a number takes.
    static constexpr size_t kLongestNumber = 32;
    // Room for `size` bytes (at most Block()) written straight into the buffer, numbers with
    // NumberAt; Wrote(end) then keeps what was written up to `end`.
    char* Room(size_t size) {
        if (block_ - used_ < size) {
            Flush();
        }
        return buffer_.get() + used_;
    }
    void Wrote(const char* end) { used_ = static_cast<size_t>(end - buffer_.get()); }
    size_t Block() const { return block_; }
    // The shortest decimal form that reads back as the same double.
    Output& Number(double value) {
        Wrote(NumberAt(Room(kLongestNumber), value));
        return *this;
    }
    // Number's text written at `start`, in room of kLongestNumber bytes; returns its end.
    char* NumberAt(char* start, double value) const {
        if (decimals_) [[unlikely]] {
            // Rounded as asked, the zeros that end it dropped: 19.8900000000001 is 19.89.
            std::string text = FormatPrice(value, ".", *decimals_);
            if (text.find('.') != std::string::npos) {
                while (text.back() == '0') {
                    text.pop_back();
                }
                if (text.back() == '.') {
                    text.pop_back();
                }
            }
            if (text == "-0") {
                text = "0";
            }
            std::memcpy(start, text.data(), std::min(text.size(), kLongestNumber));
            return start + std::min(text.size(), kLongestNumber);
        }
        return WriteShortest(start, value);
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
    // The decimals numbers are rounded to, where the run asked.
    std::optional<int> Decimals() const { return decimals_; }
    PrintStyle Style() const { return {tsv_, decimals_}; }

private:
    void Write(const char* data, size_t size) {
        if (tsv_) {
            converted_.clear();
            ToTsv(std::string_view(data, size));
            data = converted_.data();
            size = converted_.size();
        }
        if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
            Fail(errno);
        }
    }
    // CSV as TSV, as it streams by: the quotes' state is kept from one block to the next.
    void ToTsv(std::string_view csv) {
        for (const char c : csv) {
            if (quoted_) {
                if (quoteSeen_) {
                    quoteSeen_ = false;
                    if (c == '"') {
                        converted_ += '"';  // "" inside quotes: a quote
                        continue;
                    }
                    quoted_ = false;  // the closing quote: c is after the field
                } else if (c == '"') {
                    quoteSeen_ = true;
                    continue;
                } else {
                    Escaped(c);
                    continue;
                }
            }
            if (c == '"' && fieldStart_) {
                quoted_ = true;
                fieldStart_ = false;
                continue;
            }
            fieldStart_ = c == ',' || c == '\n';
            if (c == ',') {
                converted_ += '\t';
            } else if (c == '\n') {
                converted_ += '\n';
            } else {
                Escaped(c);
            }
        }
    }
    void Escaped(char c) {
        switch (c) {
            case '\t':
                converted_ += "\\t";
                break;
            case '\n':
                converted_ += "\\n";
                break;
            case '\r':
                converted_ += "\\r";
                break;
            case '\\':
                converted_ += "\\\\";
                break;
            default:
                converted_ += c;
        }
    }
    [[noreturn]] void Fail(int error) {
        failed_ = true;
        throw Error("cannot write " + what_ + ": " + std::strerror(error));
    }

    std::FILE* file_;
    std::string what_;
    size_t block_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
    bool tsv_;
    std::optional<int> decimals_;
    std::string converted_;
    bool quoted_ = false;
    bool quoteSeen_ = false;
    bool fieldStart_ = true;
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
