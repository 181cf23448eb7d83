// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names price files give their columns, in the languages traders export in: one table, in
// column_names.cpp, to extend when a new export comes.
namespace kestova {

// What a column of a batch or a price history holds, by the name in its header.
enum class Column {
    Unknown,    // a name this program does not know
    Ignored,    // known, and not used: volume, turnover, adjusted prices, changes in percent
    RowNumber,  // a table's row numbers, as pandas writes them: an empty name, "Unnamed: 0"
    Symbol,
    Name,  // the security's name beside its code: 名称, name
    Date,
    Time,
    Open,
    High,
    Low,
    Close,
    // A price that is the close where no column is named the close: Price, Last, Último,
    // Цена, 最新价; a series' value.
    LastPrice,
    Offset,
};

// The column a header name stands for: in any case, blanks, quotes, angle brackets (<CLOSE>),
// a trailing "." or "*" and a unit in brackets ("收盘价(元)", "Close (USD)") around it
// ignored. Exact names only: "Adj Close" is not the close.
Column ColumnNamed(std::string_view name);

// The price an adjusted or vendor-fixed column holds ("Adj Close", "adjusted_close",
// "close_adj", <CloseFixed>): the open, high, low or close; Unknown for any other name.
// Read as that price where the file has no plain one.
Column AdjustedPriceNamed(std::string_view name);

// Whether a name the table does not know looks like the name of a price (a high, a low, an
// open, a close, in any of the table's languages): such a column is never passed over without
// a word.
bool LooksLikePrice(std::string_view name);
// The price such a name seems to say ("Hoch Kurs": the high), where it says which; Unknown
// otherwise.
Column PriceNamed(std::string_view name);

// The name as the table compares it: trimmed, brackets and units taken off, in lower case
// (ASCII, Latin-1 and Latin Extended-A letters, Cyrillic).
std::string FoldedName(std::string_view name);

// Whether a column known and not used for the move is a bar's volume ("Volume", "成交量(手)",
// <VOL>, 거래량): the price view draws it under the candles.
bool IsVolumeName(std::string_view name);

// The index of the first field that names `column`.
std::optional<size_t> FindColumn(const std::vector<Column>& header, Column column);

// The role a column plays, in plain English for messages: "date", "high", "close"...
std::string_view RoleName(Column column);

}  // namespace kestova
