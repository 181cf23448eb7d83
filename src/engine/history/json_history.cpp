// SPDX-License-Identifier: GPL-3.0-or-later
#include "json_history.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include "base/error.h"
#include "reading/delimited_text.h"

namespace kestova {
namespace {

// A JSON value with its scalars as the file writes them: numbers keep their digits.
struct Value {
    enum class Type : unsigned char { Scalar, Object, Array };
    Type type = Type::Scalar;
    std::string text = {};               // a scalar's cell: a string's text, a number's digits
    std::vector<std::string> keys = {};  // an object's, one a value
    std::vector<Value> values = {};      // an object's or an array's

    bool IsObject() const { return type == Type::Object; }
    bool IsArray() const { return type == Type::Array; }
    const Value* Find(std::string_view key) const {
        const auto at = std::find(keys.begin(), keys.end(), key);
        return at == keys.end() ? nullptr : &values[static_cast<size_t>(at - keys.begin())];
    }
};

// Deeper than any table of bars: refused before the tree costs the stack.
constexpr int kMostDepth = 64;

// Builds the tree as the parser meets the values.
class TreeBuilder {
public:
    using Json = nlohmann::json;

    bool null() { return Add(Value{}); }
    bool boolean(bool value) { return Add(Value{.text = value ? "true" : "false"}); }
    bool number_integer(Json::number_integer_t value) {
        return Add(Value{.text = std::to_string(value)});
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return Add(Value{.text = std::to_string(value)});
    }
    bool number_float(Json::number_float_t, const std::string& digits) {
        return Add(Value{.text = digits});
    }
    bool string(std::string& text) { return Add(Value{.text = std::move(text)}); }
    bool binary(Json::binary_t&) { return Add(Value{}); }
    bool start_object(std::size_t) { return Open(Value::Type::Object); }
    bool key(std::string& key) {
        open_.back()->keys.push_back(std::move(key));
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(Value::Type::Array); }
    bool end_array() { return Close(); }
    // The parser says "[json.exception.parse_error.101] parse error at line 2, column 28:
    // syntax error while parsing ...; last read: ...": the place and the reason are kept.
    bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception& error) {
        const std::string_view what = error.what();
        const size_t place = what.find("line ");
        const size_t colon = what.find(": ", place == std::string_view::npos ? 0 : place);
        if (place != std::string_view::npos && colon != std::string_view::npos) {
            place_ = what.substr(place, colon - place);
            reason_ = what.substr(colon + 2, what.find("; last read") - colon - 2);
        } else {
            place_ = "byte " + std::to_string(at);
            reason_ = what;
        }
        return false;
    }
    // What stopped the parser: "is not JSON at line 2, column 28 (syntax error ...)".
    std::string Problem() const {
        return tooDeep_ ? "nests values more than " + std::to_string(kMostDepth) + " deep"
                        : "is not JSON at " + place_ + " (" + reason_ + ")";
    }
    void SetLine(size_t line) {
        place_ = "line " + std::to_string(line) +
                 place_.substr(std::min(place_.find(','), place_.size()));
    }

    Value& Root() { return root_; }
    // Whether a whole value was read before the parser stopped: one record a line, where the
    // text goes on.
    bool Whole() const { return whole_; }

private:
    bool Add(Value value) {
        if (open_.empty()) {
            root_ = std::move(value);
            whole_ = !root_.IsObject() && !root_.IsArray();
            return true;
        }
        open_.back()->values.push_back(std::move(value));
        return true;
    }
    bool Open(Value::Type type) {
        if (static_cast<int>(open_.size()) >= kMostDepth) {
            tooDeep_ = true;
            return false;
        }
        // A value does not move while it is open: its container takes no other until then.
        Add(Value{.type = type});
        open_.push_back(open_.empty() ? &root_ : &open_.back()->values.back());
        return true;
    }
    bool Close() {
        open_.pop_back();
        whole_ = open_.empty();
        return true;
    }

    Value root_;
    std::vector<Value*> open_;
    bool whole_ = false;
    bool tooDeep_ = false;
    std::string place_;
    std::string reason_;
};

struct Table {
    std::vector<std::string> names;  // empty: the rows come without names
    std::vector<std::vector<std::string>> rows;
};

bool IsScalar(const Value& value) {
    return !value.IsObject() && !value.IsArray();
}

const std::string& CellOf(const Value& value) {
    return value.text;
}

// "1. open" (the numbered names some services write) is "open".
std::string NameOf(std::string_view name) {
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) {
        ++digits;
    }
    if (digits > 0 && name.substr(digits).starts_with(". ")) {
        name.remove_prefix(digits + 2);
    }
    return std::string(name);
}

// A key a day or a moment is written by (2024-01-02, 1704153600000, 2024-01-02 16:00:00):
// the index of a table keyed by date.
bool LooksLikeMoment(std::string_view key) {
    return !key.empty() && std::isdigit(static_cast<unsigned char>(key.front())) &&
           key.find_first_not_of("0123456789-/.: TZ+") == std::string_view::npos;
}

size_t IndexOfName(std::vector<std::string>& names, std::string name) {
    const auto at = std::find(names.begin(), names.end(), name);
    if (at != names.end()) {
        return static_cast<size_t>(at - names.begin());
    }
    names.push_back(std::move(name));
    return names.size() - 1;
}

// Aggregate bars as market-data interfaces write them, keyed by letters: {"t": ..., "o": ...,
// "h": ..., "l": ..., "c": ..., "v": ..., "vw": ..., "n": ...}.
void SpellOutLetterKeys(std::vector<std::string>& names) {
    static constexpr std::pair<std::string_view, std::string_view> kLetters[] = {
        {"t", "time"},  {"o", "open"},   {"h", "high"},  {"l", "low"},
        {"c", "close"}, {"v", "volume"}, {"vw", "vwap"}, {"n", "trades"}};
    auto has = [&](std::string_view key) {
        return std::find(names.begin(), names.end(), key) != names.end();
    };
    if (!has("t") || !has("c")) {
        return;
    }
    for (std::string& name : names) {
        for (const auto& [letter, word] : kLetters) {
            if (name == letter) {
                name = word;
                break;
            }
        }
    }
}

// A record's scalars into `row`, by the names met so far (the record's new ones added).
void PlaceRecord(const Value& record, std::vector<std::string>& names,
                 std::vector<std::string>& row) {
    for (size_t i = 0; i < record.keys.size(); ++i) {
        if (IsScalar(record.values[i])) {
            const size_t column = IndexOfName(names, NameOf(record.keys[i]));
            row.resize(std::max(row.size(), column + 1));
            row[column] = CellOf(record.values[i]);
        }
    }
}

// Rows of records: the names are every record's keys in the order first met.
Table TableOfRecords(const Value& records) {
    Table table;
    for (const Value& record : records.values) {
        std::vector<std::string> row;
        PlaceRecord(record, table.names, row);
        table.rows.push_back(std::move(row));
    }
    SpellOutLetterKeys(table.names);
    return table;
}

template <typename Test>
bool AllOf(const std::vector<Value>& values, Test test) {
    return !values.empty() && std::all_of(values.begin(), values.end(), test);
}

bool IsRowOfScalars(const Value& row) {
    return row.IsArray() && std::all_of(row.values.begin(), row.values.end(), IsScalar);
}

// Rows of cells: the first is of names where none of its cells is a number.
Table TableOfRows(const Value& rows) {
    Table table;
    bool first = true;
    for (const Value& row : rows.values) {
        std::vector<std::string> cells;
        for (const Value& cell : row.values) {
            cells.push_back(CellOf(cell));
        }
        const bool names = std::none_of(cells.begin(), cells.end(), [](const std::string& c) {
            return c.empty() || std::isdigit(static_cast<unsigned char>(c.front())) ||
                   c.front() == '-' || c.front() == '.';
        });
        if (first && names) {
            std::transform(cells.begin(), cells.end(), cells.begin(), NameOf);
            table.names = std::move(cells);
        } else {
            table.rows.push_back(std::move(cells));
        }
        first = false;
    }
    return table;
}

std::optional<Table> TableOfArray(const Value& array) {
    if (AllOf(array.values, std::mem_fn(&Value::IsObject))) {
        return TableOfRecords(array);
    }
    if (AllOf(array.values, IsRowOfScalars)) {
        return TableOfRows(array);
    }
    return std::nullopt;
}

// {"columns": [...], "index": [...], "data": [[...], ...]}: a data frame split in three.
std::optional<Table> TableOfSplitFrame(const Value& object) {
    const Value* columns = object.Find("columns");
    const Value* data = object.Find("data");
    if (!columns || !data || !columns->IsArray() || !data->IsArray() ||
        !AllOf(columns->values, IsScalar) || !AllOf(data->values, IsRowOfScalars)) {
        return std::nullopt;
    }
    Table table;
    const Value* index = object.Find("index");
    const bool indexed = index && index->IsArray() && index->values.size() == data->values.size();
    if (indexed) {
        table.names.push_back("date");
    }
    for (const Value& name : columns->values) {
        table.names.push_back(NameOf(CellOf(name)));
    }
    for (size_t i = 0; i < data->values.size(); ++i) {
        std::vector<std::string> row;
        if (indexed) {
            row.push_back(CellOf(index->values[i]));
        }
        for (const Value& cell : data->values[i].values) {
            row.push_back(CellOf(cell));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// {"date": [...], "close": [...]}: columns of one length, side by side.
std::optional<Table> TableOfColumns(const Value& object) {
    Table table;
    std::vector<const Value*> columns;
    for (size_t i = 0; i < object.keys.size(); ++i) {
        const Value& column = object.values[i];
        if (IsRowOfScalars(column) && !column.values.empty()) {
            if (!columns.empty() && column.values.size() != columns.front()->values.size()) {
                return std::nullopt;
            }
            table.names.push_back(NameOf(object.keys[i]));
            columns.push_back(&column);
        }
    }
    if (columns.size() < 2) {
        return std::nullopt;
    }
    for (size_t i = 0; i < columns.front()->values.size(); ++i) {
        std::vector<std::string> row;
        for (const Value* column : columns) {
            row.push_back(CellOf(column->values[i]));
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// {"2024-01-02": {"open": ...}, ...}, or its transpose {"close": {"2024-01-02": ...}, ...}.
std::optional<Table> TableOfKeyedRecords(const Value& object) {
    if (!AllOf(object.values, [](const Value& v) { return v.IsObject() && !v.keys.empty(); })) {
        return std::nullopt;
    }
    Table table{{"date"}, {}};
    if (std::all_of(object.keys.begin(), object.keys.end(), LooksLikeMoment)) {
        for (size_t i = 0; i < object.keys.size(); ++i) {
            std::vector<std::string> row{object.keys[i]};
            PlaceRecord(object.values[i], table.names, row);
            table.rows.push_back(std::move(row));
        }
        return table;
    }
    const Value& first = object.values.front();
    if (!std::all_of(first.keys.begin(), first.keys.end(), LooksLikeMoment)) {
        return std::nullopt;
    }
    // Each column keyed by date: the rows are the first column's dates.
    for (const std::string& column : object.keys) {
        table.names.push_back(NameOf(column));
    }
    for (const std::string& day : first.keys) {
        std::vector<std::string> row{day};
        for (const Value& column : object.values) {
            const Value* cell = column.Find(day);
            row.push_back(cell && IsScalar(*cell) ? CellOf(*cell) : std::string());
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::optional<Table> TableIn(const Value& value, int depth) {
    if (depth > 8) {
        return std::nullopt;
    }
    if (value.IsArray()) {
        if (std::optional<Table> table = TableOfArray(value)) {
            return table;
        }
    } else if (value.IsObject()) {
        for (auto shape : {TableOfSplitFrame, TableOfColumns, TableOfKeyedRecords}) {
            if (std::optional<Table> table = shape(value)) {
                return table;
            }
        }
    }
    for (const Value& inner : value.values) {
        if (std::optional<Table> table = TableIn(inner, depth + 1)) {
            return table;
        }
    }
    return std::nullopt;
}

// The parse of `json` as one value, else as one record a line; nullopt and the builder's error
// where neither reads.
std::optional<Value> Parse(std::string_view json, TreeBuilder& first) {
    if (nlohmann::json::sax_parse(json, &first)) {
        return std::move(first.Root());
    }
    if (!first.Whole()) {
        return std::nullopt;
    }
    Value lines{.type = Value::Type::Array};
    size_t start = 0;
    for (size_t number = 1; start < json.size(); ++number) {
        size_t end = json.find('\n', start);
        end = end == std::string_view::npos ? json.size() : end;
        const std::string_view line = json.substr(start, end - start);
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) {
            TreeBuilder builder;
            if (!nlohmann::json::sax_parse(line, &builder)) {
                first = std::move(builder);
                first.SetLine(number);
                return std::nullopt;
            }
            lines.values.push_back(std::move(builder.Root()));
        }
        start = end + 1;
    }
    return lines;
}

void AppendRow(std::string& text, const std::vector<std::string>& cells, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (i > 0) {
            text += ',';
        }
        if (i < cells.size()) {
            text += CsvField(cells[i]);
        }
    }
    text += '\n';
}

}  // namespace

bool LooksLikeJson(std::string_view start) {
    return !start.empty() && (start.front() == '[' || start.front() == '{');
}

bool StartsAsJson(std::FILE* in) {
    const int first = std::getc(in);
    if (first == EOF) {
        return false;
    }
    std::ungetc(first, in);
    const char start = static_cast<char>(first);
    return LooksLikeJson(std::string_view(&start, 1));
}

std::string JsonHistoryAsText(std::string_view json, const std::string& name) {
    if (json.size() > kMostJsonBytes) {
        throw Error(ErrorKind::NotText,
                    name + " is JSON of more than " + std::to_string(kMostJsonBytes >> 20) +
                        " MiB, which is read whole: export the history as CSV",
                    {.file = name, .found = "json-too-large"});
    }
    if (json.starts_with("\xEF\xBB\xBF")) {
        json.remove_prefix(3);
    }
    TreeBuilder builder;
    const std::optional<Value> root = Parse(json, builder);
    if (!root) {
        throw Error(
            ErrorKind::NotText,
            name + " starts as JSON but " + builder.Problem() + ": export it again, or as CSV",
            {.file = name, .found = "json-damaged", .detail = builder.Problem()});
    }
    const std::optional<Table> table = TableIn(*root, 0);
    if (!table || table->rows.empty()) {
        throw Error(ErrorKind::NotText,
                    name +
                        " is JSON without a table of bars (records of a date and prices): "
                        "export the history as CSV",
                    {.file = name, .found = "json-no-table"});
    }
    size_t width = table->names.size();
    for (const auto& row : table->rows) {
        width = std::max(width, row.size());
    }
    std::string text;
    if (!table->names.empty()) {
        AppendRow(text, table->names, width);
    }
    for (const auto& row : table->rows) {
        AppendRow(text, row, width);
    }
    return text;
}

}  // namespace kestova
