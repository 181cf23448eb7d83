// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// One bar of a price history, as the history reader gives it.
namespace kestova {

struct PriceBar {
    std::string symbol;  // empty in a file of one instrument
    std::string date;    // as the file wrote it (with the time column's text after a blank)
    int64_t moment = 0;  // milliseconds since 1970 UTC (a Moment)
    double high = 0;
    double low = 0;
    double close = 0;
    long line = 0;          // where the row stands in the file
    double open = 0;        // read only when asked for (HistoryOptions::readOpen); NaN without one
    double volume = 0;      // likewise (HistoryOptions::readVolume); NaN without one
    std::string name = {};  // the security's name, where the file has a column of names
};

// The order of one symbol's rows.
enum class TimeOrder { Unknown, OldestFirst, NewestFirst };

}  // namespace kestova
