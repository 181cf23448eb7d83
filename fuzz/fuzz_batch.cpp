// SPDX-License-Identifier: GPL-3.0-or-later
// The batch reader over any input: every row it accepts writes back to a CSV line that reads as
// the same row, bit for bit; every row it refuses names its line, in order, within the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "batch_input.h"
#include "numbers/number_format.h"
#include "reading/delimited_text.h"

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!in) {
        return 0;
    }
    // Lines end in line feeds, or in lone CRs where the input holds no line feed.
    const auto feeds = std::count(data, data + size, '\n');
    const long lines =
        static_cast<long>(feeds > 0 ? feeds : std::count(data, data + size, '\r')) + 1;
    kestova::BatchInput input(in, "input");
    kestova::BatchRow row;
    long lastBad = 0;
    kestova::FieldSplitter splitter;
    for (;;) {
        try {
            if (!input.Next(row)) {
                break;
            }
            std::string line = kestova::CsvField(row.symbol) + "," +
                               kestova::ShortestText(row.low) + "," +
                               kestova::ShortestText(row.high);
            if (row.offset) {
                line += "," + kestova::ShortestText(*row.offset);
            }
            const kestova::BatchRow again = kestova::ParseBatchFields(splitter.Split(line));
            if (again.symbol != row.symbol || !SameBits(again.low, row.low) ||
                !SameBits(again.high, row.high) ||
                again.offset.has_value() != row.offset.has_value() ||
                (row.offset && !SameBits(*again.offset, *row.offset))) {
                std::abort();
            }
        } catch (const kestova::BadRow& bad) {
            if (bad.Line() <= lastBad || bad.Line() > lines || bad.Message().empty()) {
                std::abort();
            }
            lastBad = bad.Line();
        } catch (const kestova::Error& e) {
            // The input cannot be read on (UTF-16 by its byte-order mark that does not convert):
            // said with a reason, never a crash.
            if (e.Message().empty()) {
                std::abort();
            }
            break;
        }
    }
    std::fclose(in);
    return 0;
}
