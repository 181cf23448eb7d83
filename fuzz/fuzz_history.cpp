// SPDX-License-Identifier: GPL-3.0-or-later
// The price-history reader over any input (title lines, any separator, with or without a
// header): the bars it accepts, written back in plain form
// (ISO dates in UTC, shortest numbers), read back as the same bars in the same order, bit for
// bit; every row it refuses names a line of the input (of a JSON input, a row of its table).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/error.h"
#include "history/history_reader.h"
#include "history/json_history.h"
#include "numbers/number_format.h"
#include "reading/delimited_text.h"

namespace {

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string IsoUtc(kestova::Moment moment) {
    const kestova::Moment seconds = moment >= 0 ? moment / 1000 : (moment - 999) / 1000;
    const auto milliseconds = static_cast<int>(moment - seconds * 1000);
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, milliseconds);
    return text;
}

struct Read {
    std::vector<kestova::PriceBar> bars;
    std::vector<kestova::TimeOrder> orders;
};

// Reads every bar; bad rows must name a line of the input. False when the input has no
// usable header or ends unread.
bool ReadAll(const std::string& text, long lines, Read& out) {
    std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (!in) {
        return false;
    }
    bool complete = true;
    try {
        kestova::HistoryReader reader(in, "input");
        kestova::PriceBar bar;
        for (;;) {
            try {
                if (!reader.Next(bar)) {
                    break;
                }
                if (!(bar.low <= bar.high)) {
                    std::abort();
                }
                out.bars.push_back(bar);
                out.orders.push_back(reader.Order());
            } catch (const kestova::BadRow& bad) {
                if (bad.Line() < 1 || bad.Line() > lines || bad.Message().empty()) {
                    std::abort();
                }
            }
        }
    } catch (const kestova::Error&) {
        complete = false;  // no header, or dates whose day order the file never showed
    }
    std::fclose(in);
    return complete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Lines end in line feeds, or in lone CRs where the input holds no line feed. A JSON
    // input's lines are those of the table it holds.
    std::string rows = input;
    if (kestova::LooksLikeJson(input)) {
        try {
            rows = kestova::JsonHistoryAsText(input, "input");
        } catch (const kestova::Error&) {
        }
    }
    const auto feeds = std::count(rows.begin(), rows.end(), '\n');
    const long lines =
        static_cast<long>(feeds > 0 ? feeds : std::count(rows.begin(), rows.end(), '\r')) + 1;
    Read first;
    if (!ReadAll(input, lines, first) || first.bars.empty()) {
        return 0;
    }
    // Plain form writes years 1000 to 9999; an offset may carry a moment just past them.
    constexpr kestova::Moment kFirst = -30'610'137'600'000;  // 1000-01-02
    constexpr kestova::Moment kLast = 253'402'128'000'000;   // 9999-12-30
    for (const kestova::PriceBar& bar : first.bars) {
        if (bar.moment < kFirst || bar.moment > kLast) {
            return 0;
        }
        // A symbol that still begins with ' after the spreadsheet's text guard was dropped
        // has no plain form: the guard would be dropped again.
        if (!bar.symbol.empty() && bar.symbol.front() == '\'') {
            return 0;
        }
    }
    std::string plain = "symbol,date,high,low,close\n";
    for (const kestova::PriceBar& bar : first.bars) {
        plain += kestova::CsvField(bar.symbol) + "," + IsoUtc(bar.moment) + "," +
                 kestova::ShortestText(bar.high) + "," + kestova::ShortestText(bar.low) + "," +
                 kestova::ShortestText(bar.close) + "\n";
    }
    Read again;
    if (!ReadAll(plain, static_cast<long>(first.bars.size()) + 2, again) ||
        again.bars.size() != first.bars.size()) {
        std::abort();
    }
    for (size_t i = 0; i < first.bars.size(); ++i) {
        const kestova::PriceBar& a = first.bars[i];
        const kestova::PriceBar& b = again.bars[i];
        if (a.symbol != b.symbol || a.moment != b.moment || !SameBits(a.high, b.high) ||
            !SameBits(a.low, b.low) || !SameBits(a.close, b.close) ||
            first.orders[i] != again.orders[i]) {
            std::abort();
        }
    }
    return 0;
}
