// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/delimited_text.h"

#include <algorithm>
#include <array>

namespace kestova {
namespace {

// The ratio list's blanks: the space and every control character but NUL.
bool IsListBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

struct ColumnName {
    std::string_view name;
    Column column;
};

// The names traders' files use. Exact names only: "Adj Close" is not the close.
constexpr std::array kColumnNames = {
    ColumnName{"symbol", Column::Symbol},   ColumnName{"code", Column::Symbol},
    ColumnName{"ts_code", Column::Symbol},  ColumnName{"ticker", Column::Symbol},
    ColumnName{"代码", Column::Symbol},     ColumnName{"股票代码", Column::Symbol},
    ColumnName{"证券代码", Column::Symbol}, ColumnName{"name", Column::Name},
    ColumnName{"名称", Column::Name},       ColumnName{"股票名称", Column::Name},
    ColumnName{"证券名称", Column::Name},   ColumnName{"简称", Column::Name},
    ColumnName{"date", Column::Date},       ColumnName{"datetime", Column::Date},
    ColumnName{"trade_date", Column::Date}, ColumnName{"timestamp", Column::Date},
    ColumnName{"日期", Column::Date},       ColumnName{"交易日期", Column::Date},
    ColumnName{"time", Column::Time},       ColumnName{"时间", Column::Time},
    ColumnName{"open", Column::Open},       ColumnName{"开盘", Column::Open},
    ColumnName{"开盘价", Column::Open},     ColumnName{"high", Column::High},
    ColumnName{"最高", Column::High},       ColumnName{"最高价", Column::High},
    ColumnName{"low", Column::Low},         ColumnName{"最低", Column::Low},
    ColumnName{"最低价", Column::Low},      ColumnName{"close", Column::Close},
    ColumnName{"price", Column::Close},     ColumnName{"dtyyyymmdd", Column::Date},
    ColumnName{"open_time", Column::Date},  ColumnName{"snapped_at", Column::Date},
    ColumnName{"date_time", Column::Date},  ColumnName{"日期时间", Column::Date},
    ColumnName{"收盘", Column::Close},      ColumnName{"收盘价", Column::Close},
    ColumnName{"offset", Column::Offset},
};

}  // namespace

std::string_view WithoutBom(std::string_view text) {
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.remove_prefix(kUtf8Bom.size());
    }
    return text;
}

const std::vector<std::string_view>& FieldSplitter::Split(std::string_view line) {
    fields_.clear();
    unquoted_.clear();
    // Unquoting never lengthens a field: with this room the views into it never move.
    unquoted_.reserve(line.size());
    const bool list = blanks_ == Blanks::Separate;
    auto separates = [&](char c) { return c == separator_ || (list && IsListBlank(c)); };
    unsigned char bytes = 0;
    quoted_ = false;
    size_t p = 0;
    const size_t n = line.size();
    if (list) {
        while (p < n && IsListBlank(line[p])) {
            ++p;
        }
        if (p == n) {
            nonAscii_ = false;
            return fields_;
        }
    }
    for (;;) {
        if (p < n && line[p] == '"') {
            quoted_ = true;
            const size_t start = unquoted_.size();
            ++p;
            while (p < n) {
                if (line[p] == '"') {
                    if (p + 1 < n && line[p + 1] == '"') {
                        unquoted_ += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                bytes |= static_cast<unsigned char>(line[p]);
                unquoted_ += line[p++];
            }
            if (!list) {
                for (; p < n && line[p] != separator_; ++p) {
                    bytes |= static_cast<unsigned char>(line[p]);
                    unquoted_ += line[p];
                }
            }
            fields_.emplace_back(unquoted_.data() + start, unquoted_.size() - start);
        } else {
            // One pass over the bytes: fields are short, and a search call per field costs
            // more than the field.
            const size_t start = p;
            while (p < n && !separates(line[p])) {
                bytes |= static_cast<unsigned char>(line[p]);
                ++p;
            }
            fields_.push_back(line.substr(start, p - start));
        }
        if (list) {
            while (p < n && IsListBlank(line[p])) {
                ++p;
            }
            if (p < n && line[p] == separator_) {
                if (p + 1 == n) {
                    fields_.emplace_back();
                }
                ++p;
                while (p < n && IsListBlank(line[p])) {
                    ++p;
                }
            }
            if (p >= n) {
                break;
            }
        } else {
            if (p >= n) {
                break;
            }
            ++p;  // the separator
        }
    }
    nonAscii_ = bytes >= 0x80;
    return fields_;
}

std::string CsvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

Column ColumnNamed(std::string_view name) {
    std::string_view trimmed = Trimmed(name);
    // Terminals and brokers write <DATE>, <CLOSE>.
    if (trimmed.size() > 2 && trimmed.front() == '<' && trimmed.back() == '>') {
        trimmed = Trimmed(trimmed.substr(1, trimmed.size() - 2));
    }
    for (const ColumnName& known : kColumnNames) {
        if (SameIgnoringAsciiCase(trimmed, known.name)) {
            return known.column;
        }
    }
    return Column::Unknown;
}

std::optional<size_t> FindColumn(const std::vector<Column>& header, Column column) {
    const auto it = std::find(header.begin(), header.end(), column);
    if (it == header.end()) {
        return std::nullopt;
    }
    return static_cast<size_t>(it - header.begin());
}

}  // namespace kestova
