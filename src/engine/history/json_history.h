// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kestova {

// Whether text that starts this way is JSON rather than delimited text: its first byte opens
// an array or an object (no delimited export starts so).
bool LooksLikeJson(std::string_view start);
// Whether the stream's next byte starts JSON; the byte is left to be read.
bool StartsAsJson(std::FILE* in);

// The table of bars a JSON history holds, as comma-separated text with a header line, which
// the history reader then reads as any export. The shapes data services and libraries write:
//   [{"date": ..., "open": ..., ...}, ...]          an array of records
//   [["date", "open", ...], [...], ...]            an array of rows (the first of names, or none)
//   {"results": [...]}, {"data": {"candles": ...}} the table inside a wrapper, found depth first
//   {"columns": [...], "index": [...], "data": [[...]]}   a data frame split
//   {"date": [...], "close": [...]}                columns of equal length
//   {"2024-01-02": {"1. open": ...}, ...}           records keyed by date (and the transpose,
//                                                   {"close": {"2024-01-02": ...}})
//   one record a line (JSON Lines)
// Numbers keep the digits the file writes. Throws Error (ErrorKind::NotText, found
// "json-damaged", "json-no-table" or "json-too-large") naming `name` for text that is not
// JSON, holds no table, or is longer than kMostJsonBytes (JSON is read whole, and its tree
// takes a few times its size).
inline constexpr size_t kMostJsonBytes = size_t{64} << 20;
std::string JsonHistoryAsText(std::string_view json, const std::string& name);

}  // namespace kestova
