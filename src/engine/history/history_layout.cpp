// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <mutex>
#include <numeric>

#include "base/error.h"
#include "base/text_check.h"
#include "history/column_names.h"
#include "history/side_by_side.h"
#include "numbers/number_reading.h"

namespace kestova {
namespace {

// A header lies within this many lines of the file's start.
constexpr size_t kMostNotes = 100;
// The rows the file's number style and the fit of its prices are judged on.
constexpr size_t kSampleRows = 500;

std::string Quoted(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text.append(text.empty() ? "" : ", ").append("'").append(name).append("'");
    }
    return text;
}

std::string SeparatorName(char separator) {
    switch (separator) {
        case '\t':
            return "tabs";
        case ';':
            return "semicolons";
        case ',':
            return "commas";
        case '|':
            return "bars";
        default:
            return "blanks";
    }
}

// Whether a field is a number in either decimal style, as a row's prices are.
bool LooksLikeNumber(std::string_view field) {
    const std::string_view bare = BareNumber(field);
    if (bare.empty()) {
        return false;
    }
    double value = 0;
    return ReadInStyle(bare, NumberStyle{'.'}, value) || ReadInStyle(bare, NumberStyle{','}, value);
}

// A time of day in a column of its own, written with a colon: 9:31, 09:31:00.
bool HasClockTime(std::string_view field) {
    field = Trimmed(field);
    const size_t colon = field.find(':');
    return colon != std::string_view::npos && colon >= 1 && colon <= 2 &&
           field.size() >= colon + 3 && std::all_of(field.begin(), field.end(), [](char c) {
               return (c >= '0' && c <= '9') || c == ':' || c == '.';
           });
}

// A time written as hhmm (0931, 1500): a price could be written so too.
bool HasCompactTime(std::string_view field) {
    field = Trimmed(field);
    if (field.size() < 3 || field.size() > 6 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int value = std::stoi(std::string(field.substr(0, field.size() <= 4 ? field.size() : 4)));
    return value % 100 < 60 && value < 2400;
}

// The fields of a line split by `separator`, a line wrapped whole in quotes split as its
// content ("2022-02-22 14:26:00<TAB>1.1330<TAB>...", split by the tabs).
// A splitter of each kind, kept for the thread: a market of thousands of files splits their
// first lines many times over.
FieldSplitter& KeptSplitter(char separator, bool runs) {
    static thread_local std::vector<std::pair<std::pair<char, bool>, FieldSplitter>> splitters;
    auto kept = std::find_if(splitters.begin(), splitters.end(),
                             [&](const auto& s) { return s.first == std::pair(separator, runs); });
    if (kept == splitters.end()) {
        splitters.emplace_back(std::pair(separator, runs), SplitterOf(separator, runs));
        kept = splitters.end() - 1;
    }
    return kept->second;
}

Fields FieldsOf(std::string_view line, char separator, bool runs = false) {
    FieldSplitter& splitter = KeptSplitter(separator, runs);
    const std::vector<std::string_view>& split = splitter.Split(line);
    if (split.size() == 1 && splitter.SawQuotes() && Trimmed(line).size() >= 2 &&
        Trimmed(line).front() == '"' && Trimmed(line).back() == '"') {
        const std::string content(split.front());
        FieldSplitter inner = SplitterOf(separator, runs);
        const std::vector<std::string_view>& fields = inner.Split(content);
        return Fields(fields.begin(), fields.end());
    }
    return Fields(split.begin(), split.end());
}

std::vector<std::string_view> Views(const Fields& fields) {
    return {fields.begin(), fields.end()};
}

// What the columns of the header (or of the user's --columns) say each column is.
struct Roles {
    std::vector<Column> columns;
    std::vector<std::string> names;  // as written
    // Adjusted prices ("Adj Close"): read as the price where the header names no plain one,
    // else passed over.
    struct Adjusted {
        size_t column;
        Column price;
        bool read;
    };
    std::vector<Adjusted> adjusted = {};
};

// An adjusted price read where the file has no plain one; passed over where it has both.
void TakeAdjustedPrices(Roles& roles) {
    for (size_t k = 0; k < roles.columns.size(); ++k) {
        if (roles.columns[k] != Column::Ignored && roles.columns[k] != Column::Unknown) {
            continue;
        }
        const Column price = AdjustedPriceNamed(roles.names[k]);
        if (price == Column::Unknown) {
            continue;
        }
        const bool plain = FindColumn(roles.columns, price).has_value();
        if (!plain) {
            roles.columns[k] = price;
        }
        roles.adjusted.push_back({k, price, !plain});
    }
}

// The one-letter headers of data libraries (t or d, o, h, l, c, v), read as such only where
// every name of the header is one of those letters: elsewhere a letter names nothing.
Column ColumnOfLetter(std::string_view name) {
    static constexpr std::pair<char, Column> kLetters[] = {
        {'d', Column::Date}, {'t', Column::Date},  {'o', Column::Open},   {'h', Column::High},
        {'l', Column::Low},  {'c', Column::Close}, {'v', Column::Ignored}};
    if (name.size() == 1) {
        for (const auto& [letter, column] : kLetters) {
            if (AsciiLower(name.front()) == letter) {
                return column;
            }
        }
    }
    return Column::Unknown;
}

Roles RolesOfNames(const Fields& fields) {
    Roles roles;
    const bool letters =
        fields.size() >= 2 && std::all_of(fields.begin(), fields.end(), [](const std::string& f) {
            return ColumnOfLetter(Trimmed(f)) != Column::Unknown;
        });
    for (const std::string_view field : fields) {
        roles.columns.push_back(letters ? ColumnOfLetter(Trimmed(field)) : ColumnNamed(field));
        roles.names.emplace_back(Trimmed(field));
    }
    TakeAdjustedPrices(roles);
    return roles;
}

Roles RolesOfOption(const std::vector<std::string>& option) {
    Roles roles;
    for (const std::string& name : option) {
        const Column column = name == "-" || name == "skip" ? Column::Ignored : ColumnNamed(name);
        roles.columns.push_back(column == Column::Unknown ? Column::Ignored : column);
        roles.names.push_back(name);
    }
    return roles;
}

// How many of the columns a price file has a header names: each role once.
size_t KnownCount(const std::vector<Column>& columns) {
    size_t known = 0;
    for (size_t k = 0; k < columns.size(); ++k) {
        const Column c = columns[k];
        const bool counts = c != Column::Unknown && c != Column::Ignored &&
                            c != Column::RowNumber && c != Column::Offset;
        known += counts && std::find(columns.begin(), columns.begin() + static_cast<long>(k), c) ==
                               columns.begin() + static_cast<long>(k);
    }
    return known;
}

// The roles a --columns example gives the fields of a row: what the header or the positions
// made of them, "-" for the rest.
std::vector<std::string> ExampleRoles(const std::vector<Column>& columns) {
    std::vector<std::string> roles;
    for (const Column c : columns) {
        const std::string_view role = RoleName(c);
        roles.emplace_back(role.empty() ? "-" : role);
    }
    return roles;
}

// The columns a header leaves unsaid, guessed for an example the user may follow: a price
// column named in a way the table does not know takes the price its name seems to say (Hoch
// Kurs: the high), the first column of dates the date, and the columns of numbers left the
// prices a row without a header would have, in that order. Columns it cannot guess stay
// Unknown.
std::vector<Column> Guessed(std::vector<Column> columns, const std::vector<std::string>& names,
                            const std::vector<std::string>* row, const DateReader& dates) {
    for (size_t k = 0; k < columns.size(); ++k) {
        if (columns[k] == Column::Unknown && k < names.size()) {
            const Column price = PriceNamed(names[k]);
            if (price != Column::Unknown && !FindColumn(columns, price)) {
                columns[k] = price;
            }
        }
    }
    if (!row) {
        return columns;
    }
    std::vector<size_t> numbers;
    for (size_t k = 0; k < columns.size() && k < row->size(); ++k) {
        Moment moment = 0;
        if (columns[k] != Column::Unknown) {
            continue;
        }
        if (!FindColumn(columns, Column::Date) && !FindColumn(columns, Column::Time) &&
            dates.Read(Trimmed((*row)[k]), {}, moment) != DateStatus::Invalid) {
            columns[k] = Column::Date;
        } else if (LooksLikeNumber((*row)[k])) {
            numbers.push_back(k);
        }
    }
    std::vector<Column> missing;
    for (const Column price : {Column::Open, Column::High, Column::Low, Column::Close}) {
        if (!FindColumn(columns, price)) {
            missing.push_back(price);
        }
    }
    // Fewer columns than prices missing: the close first, then the high and the low.
    if (numbers.size() < missing.size()) {
        std::vector<Column> wanted;
        for (const Column price : {Column::Close, Column::High, Column::Low, Column::Open}) {
            if (std::find(missing.begin(), missing.end(), price) != missing.end() &&
                wanted.size() < numbers.size()) {
                wanted.push_back(price);
            }
        }
        if (wanted.size() == 2 && wanted[1] == Column::High) {
            wanted.pop_back();  // a high wants its low
        }
        missing.clear();
        for (const Column price : {Column::Open, Column::High, Column::Low, Column::Close}) {
            if (std::find(wanted.begin(), wanted.end(), price) != wanted.end()) {
                missing.push_back(price);
            }
        }
    }
    for (size_t p = 0; p < missing.size() && p < numbers.size(); ++p) {
        columns[numbers[p]] = missing[p];
    }
    return columns;
}

// The rows of the sample read with a layout: how many hold open, high, low and close that do
// not fit together (a close or an open outside low..high, a high below the low).
struct Fit {
    size_t rows = 0;
    size_t misfits = 0;
};

// The prices of the sample's rows, by column, for the check of how they fit together.
using Sample = std::vector<std::vector<double>>;

// `open` is `close` for a file without opens.
Fit FitOf(const Sample& sample, size_t high, size_t low, size_t close, size_t open) {
    Fit fit;
    for (const std::vector<double>& row : sample) {
        const double h = row[high];
        const double l = row[low];
        const double c = row[close];
        const double o = row[open];
        if (!std::isfinite(h) || !std::isfinite(l) || !std::isfinite(c) || !std::isfinite(o)) {
            continue;
        }
        ++fit.rows;
        if (h < l || c < l || c > h || o < l || o > h) {
            ++fit.misfits;
        }
    }
    return fit;
}

// The code and name a title line starts with, as trading software writes one over the export
// of a symbol: "600519 贵州茅台 日线 前复权", "SH#600519 贵州茅台". The code is letters and
// digits (a '#', '.' or '_' between), with a digit among them; the name, what follows it up to
// the period's word.
void TitleOf(std::string_view line, std::string& code, std::string& name) {
    std::vector<std::string_view> words;
    for (size_t at = 0; at < line.size();) {
        while (at < line.size() && IsBlank(line[at])) {
            ++at;
        }
        const size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) {
            ++at;
        }
        if (at > start) {
            words.push_back(line.substr(start, at - start));
        }
    }
    if (words.empty() || words.front().size() > 24) {
        return;
    }
    const std::string_view first = words.front();
    const bool codeLike =
        std::all_of(first.begin(), first.end(),
                    [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '#' ||
                               c == '.' || c == '_';
                    }) &&
        std::any_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!codeLike) {
        return;
    }
    code.assign(first);
    static constexpr std::string_view kPeriods[] = {
        "日线",    "周线",     "月线",     "季线",     "年线",   "分钟线", "1分钟线",
        "5分钟线", "15分钟线", "30分钟线", "60分钟线", "前复权", "后复权", "不复权"};
    if (words.size() > 1 &&
        std::find(std::begin(kPeriods), std::end(kPeriods), words[1]) == std::end(kPeriods)) {
        name.assign(words[1]);
    }
}

// Passes over line `i` of the head (numbered `number` in the file), which is no row: it is
// said, and the first such line may be a title naming the file's symbol.
void PassOver(FoundLayout& found, const std::vector<std::string>& head, size_t i,
              const std::string& file, long number) {
    if (found.passedOver.empty()) {
        TitleOf(head[i], found.layout.titleCode, found.layout.titleName);
    }
    found.passedOver.push_back(i);
    found.notes.push_back(
        {ReaderNote::Kind::PassedOver,
         file + ", line " + std::to_string(number) + " passed over: " + Excerpt(Trimmed(head[i]))});
}

// Whether the layout's rows are split in a way the memo of a market's layouts checks.
bool PlainLayoutOf(const HistoryLayout& layout) {
    return layout.separator != ' ' && !layout.runs && !layout.headerless;
}

// Many misfits in a sample of many rows; in a file of a few rows, most of them.
bool FitsBadly(const Fit& fit) {
    if (fit.rows < 5) {
        return fit.misfits >= 2 && fit.misfits * 2 > fit.rows;
    }
    return fit.misfits >= 3 && fit.misfits * 5 > fit.rows;
}

constexpr char kSeparators[] = {'\t', ';', ',', '|', ' '};

// The separator under which a line is a row, if any: the one SeparatorOf sees first.
std::optional<char> RowSeparatorOf(std::string_view line, const DateReader& dates) {
    if (LooksLikeRow(Views(FieldsOf(line, SeparatorOf(line))), dates)) {
        return SeparatorOf(line);
    }
    for (const char separator : kSeparators) {
        if (separator != SeparatorOf(line) &&
            LooksLikeRow(Views(FieldsOf(line, separator)), dates)) {
            return separator;
        }
    }
    return std::nullopt;
}

// A line read as a header: the separator under which it names the most columns.
struct HeaderReading {
    char separator = ',';
    size_t known = 0;
};
HeaderReading ReadAsHeader(std::string_view line) {
    HeaderReading best{SeparatorOf(line), 0};
    for (const char separator : kSeparators) {
        const size_t known = KnownCount(RolesOfNames(FieldsOf(line, separator)).columns);
        if (known > best.known || (known == best.known && separator == SeparatorOf(line))) {
            best = {separator, known};
        }
    }
    return best;
}

// The separator of the rows: the one under which the most of them look like rows with one
// number of fields; of equals, `preferred` (the header's), then tabs, semicolons, commas.
char RowsSeparator(const std::vector<std::string>& head, size_t from, char preferred,
                   const DateReader& dates) {
    char best = preferred;
    size_t bestRows = 0;
    for (const char separator : {preferred, '\t', ';', ',', '|', ' '}) {
        std::vector<size_t> counts;
        for (size_t i = from; i < head.size() && counts.size() < 50; ++i) {
            if (IsBlankLine(head[i])) {
                continue;
            }
            const Fields fields = FieldsOf(head[i], separator);
            counts.push_back(LooksLikeRow(Views(fields), dates) ? fields.size() : 0);
        }
        size_t rows = 0;
        for (const size_t count : counts) {
            rows = std::max<size_t>(rows, count == 0 ? 0
                                                     : static_cast<size_t>(std::count(
                                                           counts.begin(), counts.end(), count)));
        }
        if (rows > bestRows) {
            bestRows = rows;
            best = separator;
        }
        // Every line a row of one number of fields under the header's separator: no other
        // separator does better, and of equals the header's wins.
        if (separator == preferred && rows == counts.size() && rows > 0) {
            return preferred;
        }
    }
    return best;
}

}  // namespace

std::string HistoryLayout::NameOf(size_t column, std::string_view role) const {
    if (column < names.size() && !names[column].empty()) {
        return names[column];
    }
    return std::string(role);
}

FieldSplitter SplitterOf(char separator, bool runs) {
    if (separator == ' ') {
        return FieldSplitter(' ', Blanks::Separate);
    }
    return FieldSplitter(separator, runs ? Blanks::Runs : Blanks::AreText);
}

char SeparatorOf(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) {
        return '\t';
    }
    const auto semicolons = std::count(line.begin(), line.end(), ';');
    const auto commas = std::count(line.begin(), line.end(), ',');
    const auto bars = std::count(line.begin(), line.end(), '|');
    if (bars > 0 && bars >= semicolons && bars >= commas) {
        return '|';
    }
    if (semicolons > 0 && semicolons >= commas) {
        return ';';
    }
    return commas > 0 ? ',' : ' ';
}

bool LooksLikeRow(const std::vector<std::string_view>& fields, const DateReader& dates) {
    if (fields.size() < 2) {
        return false;
    }
    // The date stands among the first fields: after a symbol, a name, a row number.
    const size_t most = std::min<size_t>(fields.size() - 1, 4);
    for (size_t d = 0; d < most; ++d) {
        Moment moment = 0;
        const std::string_view field = Trimmed(fields[d]);
        if (field.empty() || dates.Read(field, {}, moment) == DateStatus::Invalid) {
            continue;
        }
        // A bare number of 9 or more digits reads as an epoch too: a number must follow it, or
        // the mark of a price missing (a row of a day without a price).
        for (size_t k = d + 1; k < fields.size(); ++k) {
            if (LooksLikeNumber(fields[k]) ||
                (IsMissingMark(fields[k]) && !Trimmed(fields[k]).empty())) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// One search of a file's layout, step by step: the rows found, the header chosen, the rows'
// separator, a sample of rows, each column's role, the decimal mark and the fit of the prices.
// Each step reads what those before it found; a step that finds the file cannot be read right
// throws, naming what it saw.
class LayoutSearch {
public:
    LayoutSearch(const std::vector<std::string>& head, const std::string& file, long firstLine,
                 const std::optional<std::vector<std::string>>& columns,
                 const std::optional<std::string>& dateFormat)
        : head_(head), file_(file), firstLine_(firstLine), columns_(columns), dates_(dateFormat) {}

    FoundLayout Run() {
        lines_ = FindRows(head_, dates_);
        ChooseHeader();
        found_.firstRow = RowsFrom();
        found_.header = header_;
        if (!header_ && !columns_ && !lines_.firstRow) {
            RefuseWithoutHeaderOrRow();
        }
        for (const size_t i : lines_.before) {
            if (i != header_) {
                PassOver(found_, head_, i, file_, LineNumber(i));
            }
        }
        SplitRows();
        for (size_t i = RowsFrom(); i < head_.size() && sample_.size() < kSampleRows; ++i) {
            if (!IsBlankLine(head_[i])) {
                sample_.push_back(FieldsOf(head_[i], layout().separator, layout().runs));
            }
        }
        if (!header_ && !columns_) {
            TakeRolesByPosition();
        }
        SettleRoles();
        layout().numbers.decimal = DecimalMarkOf(sample_, roles_.columns, layout().separator);
        CheckPricesFit();
        return std::move(found_);
    }

private:
    HistoryLayout& layout() { return found_.layout; }
    long LineNumber(size_t i) const { return firstLine_ + static_cast<long>(i); }
    size_t RowsFrom() const { return lines_.firstRow.value_or(head_.size()); }
    long HeaderLine() const { return header_ ? LineNumber(*header_) : LineNumber(RowsFrom()); }
    const Fields* FirstSampleRow() const { return sample_.empty() ? nullptr : &sample_.front(); }

    void ChooseHeader();
    [[noreturn]] void RefuseWithoutHeaderOrRow() const;
    void SplitRows();
    void TakeRolesByPosition();
    void SettleRoles();
    void SayAdjustedPrices();
    char SeparatorOfNamedRows() const;
    // Whether --columns of these roles reads the sample right: its dates as dates, its closes
    // as numbers, its prices fitting together. A remedy is offered only then.
    bool ReadsRight(const std::vector<Column>& roles) const;
    std::vector<std::string> RemedyRoles(const std::vector<Column>& roles) const {
        return ReadsRight(roles) ? ExampleRoles(roles) : std::vector<std::string>{};
    }
    void RefuseSeriesSideBySide() const;
    void RefuseUnknownPrices();
    void RefuseWithoutDateOrClose();
    void RefuseHalfRange();
    void CheckPricesFit();

    const std::vector<std::string>& head_;
    const std::string& file_;
    const long firstLine_;
    const std::optional<std::vector<std::string>>& columns_;
    const DateReader dates_;

    FoundLayout found_;
    HeadRows lines_;
    std::optional<size_t> header_;
    Roles roles_;
    std::vector<Fields> sample_;
};

// The header: the line before the rows that names the most columns; or the user's names.
// After the header, a line that is no header's (it holds a number) is a row, a bad one where
// its date is no date: it is read, and said, as a row.
void LayoutSearch::ChooseHeader() {
    if (columns_) {
        if (!lines_.firstRow) {
            throw Error(ErrorKind::NoHeader,
                        file_ + ": no line among its first " + std::to_string(kMostNotes) +
                            " starts a row with a date",
                        {.file = file_});
        }
        roles_ = RolesOfOption(*columns_);
        return;
    }
    size_t best = 0;
    for (const size_t i : lines_.before) {
        const size_t known = ReadAsHeader(head_[i]).known;
        if (known > best) {
            best = known;
            header_ = i;
        }
    }
    if (!header_) {
        return;
    }
    for (size_t i = *header_ + 1; i < RowsFrom(); ++i) {
        const Fields fields = FieldsOf(head_[i], SeparatorOf(head_[i]));
        if (!IsBlankLine(head_[i]) && fields.size() >= 2 &&
            std::any_of(fields.begin(), fields.end(),
                        [](const std::string& f) { return LooksLikeNumber(f); })) {
            lines_.firstRow = i;
            break;
        }
    }
    while (!lines_.before.empty() && lines_.before.back() >= RowsFrom()) {
        lines_.before.pop_back();
    }
}

// Neither a header nor a row: what the first line holds, and what is not known.
void LayoutSearch::RefuseWithoutHeaderOrRow() const {
    if (lines_.before.empty()) {
        throw Error(ErrorKind::NoHeader, file_ + " has no header line (date, high, low, close)",
                    {.file = file_});
    }
    const size_t first = lines_.before.front();
    const char separator = SeparatorOf(head_[first]);
    const Roles named = RolesOfNames(FieldsOf(head_[first], separator));
    std::vector<std::string> unknown;
    for (size_t k = 0; k < named.columns.size(); ++k) {
        if (named.columns[k] == Column::Unknown) {
            unknown.push_back(named.names[k]);
        }
    }
    // The columns a row of so many fields most often holds.
    const size_t n = named.names.size();
    std::vector<std::string> example =
        n >= 5   ? std::vector<std::string>{"date", "open", "high", "low", "close"}
        : n == 4 ? std::vector<std::string>{"date", "high", "low", "close"}
                 : std::vector<std::string>{"date", "close"};
    example.resize(std::max(n, example.size()), "-");
    throw Error(ErrorKind::NoHeader,
                file_ + ", line " + std::to_string(LineNumber(first)) +
                    ": no header names the date and close columns; the line read as one, "
                    "separated by " +
                    SeparatorName(separator) + ", holds " + Quoted(named.names) +
                    (unknown.empty()
                         ? ""
                         : ", of which " + Quoted(unknown) + " are no column this program knows"),
                {.file = file_,
                 .line = LineNumber(first),
                 .found = Quoted(unknown),
                 .detail = SeparatorName(separator),
                 .names = named.names,
                 .roles = example});
}

// How the rows are split: as the header is, unless the rows are written otherwise (a header of
// tabs over rows of commas, as some exports have it); runs of the separator are one where the
// header is padded with them.
void LayoutSearch::SplitRows() {
    const char headerSeparator =
        header_ ? ReadAsHeader(head_[*header_]).separator : SeparatorOfNamedRows();
    layout().separator = lines_.firstRow
                             ? RowsSeparator(head_, *lines_.firstRow, headerSeparator, dates_)
                             : headerSeparator;
    if (!header_) {
        return;
    }
    const char separator = headerSeparator;
    const bool runs =
        separator != ' ' && head_[*header_].find(std::string(2, separator)) != std::string::npos;
    roles_ = RolesOfNames(FieldsOf(head_[*header_], separator, runs));
    if (!lines_.firstRow || layout().separator == separator ||
        FieldsOf(head_[*lines_.firstRow], separator, runs).size() >= roles_.names.size()) {
        layout().separator = separator;
        layout().runs = runs;
    }
}

// The columns the user named: the separator under which the first row has a date where the
// user says it is (02.01.2024;10,5;11,25 splits at semicolons, though commas give as many
// fields); a comma where none does.
char LayoutSearch::SeparatorOfNamedRows() const {
    const auto date = FindColumn(roles_.columns, Column::Date);
    if (!columns_ || !lines_.firstRow || !date) {
        return ',';
    }
    for (const char separator : {'\t', ';', '|', ',', ' '}) {
        const Fields fields = FieldsOf(head_[*lines_.firstRow], separator);
        Moment moment = 0;
        if (fields.size() == roles_.columns.size() &&
            dates_.Read(Trimmed(fields[*date]), {}, moment) != DateStatus::Invalid) {
            return separator;
        }
    }
    return ',';
}

void LayoutSearch::TakeRolesByPosition() {
    const Fields& first = sample_.front();
    if (first.size() < 2) {
        throw Error(ErrorKind::NoHeader,
                    file_ + ", line " + std::to_string(LineNumber(RowsFrom())) +
                        ": no header names the columns, and the rows have no columns to "
                        "take by position",
                    {.file = file_, .line = LineNumber(RowsFrom())});
    }
    const PositionalRoles positions = RolesByPosition(sample_);
    roles_.columns = positions.columns;
    layout().headerless = true;
    found_.notes.push_back(
        {ReaderNote::Kind::Positions,
         file_ + " has no header line: its columns are taken by position, " + positions.described});
}

bool LayoutSearch::ReadsRight(const std::vector<Column>& roles) const {
    const auto close = FindColumn(roles, Column::Close);
    const auto date = FindColumn(roles, Column::Date);
    const auto time = FindColumn(roles, Column::Time);
    if (!close || (!date && !time) || sample_.empty()) {
        return false;
    }
    const size_t day = date ? *date : *time;
    for (const Fields& row : sample_) {
        Moment moment = 0;
        if (row.size() != roles.size() || !LooksLikeNumber(row[*close]) ||
            dates_.Read(Trimmed(row[day]), {}, moment) == DateStatus::Invalid) {
            return false;
        }
    }
    HistoryLayout trial = found_.layout;
    trial.columns = roles.size();
    trial.date = day;
    trial.close = *close;
    trial.high = FindColumn(roles, Column::High);
    trial.low = FindColumn(roles, Column::Low);
    trial.open = FindColumn(roles, Column::Open);
    if (trial.high.has_value() != trial.low.has_value()) {
        return false;
    }
    return !trial.high || !FitOfPriceColumns(sample_, trial).readWrong;
}

void LayoutSearch::SayAdjustedPrices() {
    std::vector<std::string> read;
    std::vector<std::string> passed;
    std::string readRoles;
    std::string passedRoles;
    for (const auto& [k, price, taken] : roles_.adjusted) {
        (taken ? read : passed).push_back(roles_.names[k]);
        std::string& roles = taken ? readRoles : passedRoles;
        roles += (roles.empty() ? "" : ", ") + std::string(RoleName(price));
    }
    const std::string at = file_ + ", line " + std::to_string(HeaderLine()) + ": ";
    if (!read.empty()) {
        found_.notes.push_back({ReaderNote::Kind::AdjustedPrices,
                                at + Quoted(read) + " read as the " + readRoles +
                                    (read.size() == 1 ? ": the file has no plain one"
                                                      : ": the file has no plain ones")});
    }
    if (!passed.empty()) {
        found_.notes.push_back({ReaderNote::Kind::AdjustedPrices,
                                at + Quoted(passed) + " passed over: the plain " + passedRoles +
                                    (passed.size() == 1 ? " is" : " are") + " read"});
    }
}

// Each column's role, settled from the header's (or the user's, or the positions') names and
// the rows: the checks that refuse a file whose columns cannot be known come here.
void LayoutSearch::SettleRoles() {
    SayAdjustedPrices();
    std::vector<Column>& named = roles_.columns;
    if (!sample_.empty() && sample_.front().size() > named.size() &&
        (columns_ || (sample_.size() >= 3 &&
                      std::all_of(sample_.begin(), sample_.end(), [&](const Fields& row) {
                          return row.size() == sample_.front().size();
                      })))) {
        // Names for the first columns only (the user's, or a header that leaves the last
        // columns of every row unnamed): the rest are passed over.
        roles_.names.resize(sample_.front().size());
        named.resize(sample_.front().size(), Column::Ignored);
    }
    if (header_) {
        // Lines between the header and the rows (a header of several rows): one that names the
        // date's column gives it.
        for (size_t i = *header_ + 1; i < RowsFrom(); ++i) {
            const Fields fields = FieldsOf(head_[i], SeparatorOf(head_[i]));
            for (size_t k = 0; k < fields.size() && k < named.size(); ++k) {
                if (ColumnNamed(fields[k]) == Column::Date && !FindColumn(named, Column::Date)) {
                    named[k] = Column::Date;
                }
            }
        }
    }
    // A price named as the last price is the close where nothing else is.
    if (!FindColumn(named, Column::Close)) {
        if (const auto last = FindColumn(named, Column::LastPrice)) {
            named[*last] = Column::Close;
        }
    }
    // The date of a table saved with its index: the first column, nameless or named as what
    // is no price, where its fields are dates.
    if (!FindColumn(named, Column::Date) && !FindColumn(named, Column::Time) && !sample_.empty() &&
        !named.empty() &&
        (named[0] == Column::RowNumber || named[0] == Column::Unknown ||
         named[0] == Column::LastPrice)) {
        Moment moment = 0;
        if (dates_.Read(Trimmed(sample_.front()[0]), {}, moment) != DateStatus::Invalid) {
            named[0] = Column::Date;
        }
    }
    RefuseSeriesSideBySide();
    RefuseUnknownPrices();
    // A series: a date and one column of numbers that no known name says, its value.
    if (!FindColumn(named, Column::Close) && named.size() == 2 && FindColumn(named, Column::Date) &&
        !sample_.empty()) {
        const size_t other = *FindColumn(named, Column::Date) == 0 ? 1 : 0;
        if (named[other] == Column::Unknown &&
            std::any_of(sample_.begin(), sample_.end(), [&](const Fields& row) {
                return row.size() > other && LooksLikeNumber(row[other]);
            })) {
            named[other] = Column::Close;
        }
    }
    RefuseWithoutDateOrClose();
    RefuseHalfRange();
    const auto date = FindColumn(named, Column::Date);
    const auto time = FindColumn(named, Column::Time);
    // A lone time column holds whole moments (epoch seconds, for one).
    layout().date = date ? *date : *time;
    layout().time = date ? time : std::nullopt;
    layout().close = *FindColumn(named, Column::Close);
    layout().open = FindColumn(named, Column::Open);
    layout().symbol = FindColumn(named, Column::Symbol);
    layout().name = FindColumn(named, Column::Name);
    layout().columns = named.size();
    if (header_ || columns_) {
        layout().names = roles_.names;
        // The volume, known and not used for the move: the first column named so (a header of
        // one letter each calls it v).
        const bool letters = std::all_of(roles_.names.begin(), roles_.names.end(),
                                         [](const std::string& n) { return n.size() == 1; });
        for (size_t k = 0; k < named.size() && !layout().volume; ++k) {
            if (named[k] == Column::Ignored &&
                (IsVolumeName(roles_.names[k]) ||
                 (letters && AsciiLower(roles_.names[k][0]) == 'v'))) {
                layout().volume = k;
            }
        }
    }
}

// A sheet of several series side by side is never read as one: refused, naming them, with the
// first series' columns where they read it right.
void LayoutSearch::RefuseSeriesSideBySide() const {
    if (!header_) {
        return;
    }
    std::vector<std::string> above;
    if (*header_ > 0 && std::find(lines_.before.begin(), lines_.before.end(), *header_ - 1) !=
                            lines_.before.end()) {
        above = FieldsOf(head_[*header_ - 1], ReadAsHeader(head_[*header_]).separator);
    }
    const std::vector<SideSeries> series =
        SeriesSideBySide(roles_.columns, roles_.names, above, sample_);
    if (series.empty()) {
        return;
    }
    std::vector<std::string> names;
    std::vector<std::string> said;
    for (const SideSeries& one : series) {
        names.push_back(one.name);
        if (!one.name.empty()) {
            said.push_back(one.name);
        }
    }
    const std::string count = std::to_string(series.size());
    throw Error(ErrorKind::SeveralSeries,
                file_ + ", line " + std::to_string(HeaderLine()) + ": the sheet holds " + count +
                    " series side by side" +
                    (said.size() == series.size() ? " (" + Quoted(said) + ")" : std::string()) +
                    ", each with prices of its own; one file is read as one series",
                {.file = file_,
                 .line = HeaderLine(),
                 .found = count,
                 .names = names,
                 .roles = RemedyRoles(series.front().roles)});
}

// A column of prices whose name the table does not know is named: passed over where the header
// names what the reading needs, else refused, the reading unsure.
void LayoutSearch::RefuseUnknownPrices() {
    std::vector<Column>& named = roles_.columns;
    std::vector<std::string> unknownPrices;
    for (size_t k = 0; k < named.size(); ++k) {
        if (named[k] == Column::Unknown && LooksLikePrice(roles_.names[k])) {
            unknownPrices.push_back(roles_.names[k]);
        }
        if (named[k] == Column::LastPrice) {
            named[k] = Column::Ignored;  // a second close
        }
    }
    if (unknownPrices.empty()) {
        return;
    }
    // A name that seems to say a price the header leaves unnamed ("Highest" beside no high) may
    // be that price: never passed over.
    const bool saysNoMissingPrice =
        std::all_of(unknownPrices.begin(), unknownPrices.end(), [&](const std::string& name) {
            const Column price = PriceNamed(name);
            return price == Column::Unknown || FindColumn(named, price).has_value();
        });
    if (saysNoMissingPrice && NamesWhatTheReadingNeeds(named)) {
        // Other columns (an exchange's close time, a chart's indicators) are passed over.
        found_.notes.push_back({ReaderNote::Kind::UnknownColumns,
                                file_ + ", line " + std::to_string(HeaderLine()) +
                                    ": the columns " + Quoted(unknownPrices) +
                                    " are no column this program knows: passed over"});
        return;
    }
    throw Error(ErrorKind::UnknownColumns,
                file_ + ", line " + std::to_string(HeaderLine()) + ": the header names " +
                    Quoted(unknownPrices) +
                    ", which look like prices but are no column this program knows",
                {.file = file_,
                 .line = HeaderLine(),
                 .names = unknownPrices,
                 .roles = RemedyRoles(Guessed(named, roles_.names, FirstSampleRow(), dates_))});
}

void LayoutSearch::RefuseWithoutDateOrClose() {
    const std::vector<Column>& named = roles_.columns;
    const auto close = FindColumn(named, Column::Close);
    const bool noDate = !FindColumn(named, Column::Date) && !FindColumn(named, Column::Time);
    if (close && !noDate) {
        return;
    }
    std::vector<std::string> unknown;
    for (size_t k = 0; k < named.size(); ++k) {
        if (named[k] == Column::Unknown) {
            unknown.push_back(roles_.names[k]);
        }
    }
    const std::vector<Column> example = Guessed(named, roles_.names, FirstSampleRow(), dates_);
    throw Error(ErrorKind::NoHeader,
                file_ + ", line " + std::to_string(HeaderLine()) + ": the header names no " +
                    (noDate && !close ? "date and no close"
                     : noDate         ? "date"
                                      : "close") +
                    " column; it holds " + Quoted(roles_.names) +
                    (unknown.empty()
                         ? ""
                         : ", of which " + Quoted(unknown) + " are no column this program knows"),
                {.file = file_,
                 .line = HeaderLine(),
                 .found = Quoted(unknown),
                 .detail = SeparatorName(layout().separator),
                 .names = roles_.names,
                 .roles = RemedyRoles(example)});
}

// A high without a low, or a low without a high: a name the table does not know may be the
// other end, misspelt ("hgih"), and is said.
void LayoutSearch::RefuseHalfRange() {
    const std::vector<Column>& named = roles_.columns;
    layout().high = FindColumn(named, Column::High);
    layout().low = FindColumn(named, Column::Low);
    if (layout().high.has_value() == layout().low.has_value()) {
        return;
    }
    std::vector<std::string> unknown;
    for (size_t k = 0; k < named.size(); ++k) {
        if (named[k] == Column::Unknown && !Trimmed(roles_.names[k]).empty()) {
            unknown.push_back(roles_.names[k]);
        }
    }
    throw Error(
        ErrorKind::HalfRange,
        file_ + ": the header names " +
            (layout().high ? "a high but no low" : "a low but no high") +
            (unknown.empty() ? std::string()
                             : " (" + Quoted(unknown) + (unknown.size() == 1 ? " is" : " are") +
                                   " no column this program knows)") +
            "; name both, or neither for a file of closes",
        {.file = file_, .found = layout().high ? "high" : "low", .names = unknown});
}

// How the prices fit together, read as the header says: many rows whose close or open lies
// outside their low and high are columns read wrong, not bad rows.
void LayoutSearch::CheckPricesFit() {
    const HistoryLayout& shape = layout();
    if (!shape.high) {
        return;
    }
    const PriceColumnsFit fit = FitOfPriceColumns(sample_, shape);
    if (!fit.readWrong) {
        return;
    }
    const std::vector<size_t>& priceColumns = fit.asNamed;
    std::vector<std::string> swapped;
    std::vector<Column> corrected = roles_.columns;
    constexpr std::array<Column, 4> kRoles{Column::High, Column::Low, Column::Close, Column::Open};
    for (size_t r = 0; r < fit.best.size(); ++r) {
        corrected[fit.best[r]] = kRoles[r];
        if (fit.best[r] != priceColumns[r]) {
            swapped.push_back(shape.NameOf(priceColumns[r], RoleName(kRoles[r])));
        }
    }
    const std::string share =
        std::to_string(fit.misfits) + " of " + std::to_string(fit.rows) + " rows";
    throw Error(ErrorKind::SwappedColumns,
                file_ + ": in " + share +
                    " read first the close or the open lies outside the low and the "
                    "high" +
                    (swapped.empty() ? "; the columns do not hold what " +
                                           std::string(shape.headerless ? "their places say"
                                                                        : "the header names")
                                     : "; the columns " + Quoted(swapped) + " look swapped"),
                {.file = file_,
                 .line = HeaderLine(),
                 .found = share,
                 .names = swapped,
                 .roles = fit.best.empty() ? std::vector<std::string>{} : RemedyRoles(corrected)});
}

}  // namespace

bool NamesWhatTheReadingNeeds(const std::vector<Column>& roles) {
    const auto count = [&](Column role) { return std::count(roles.begin(), roles.end(), role); };
    for (const Column role :
         {Column::Date, Column::Time, Column::Open, Column::High, Column::Low, Column::Close}) {
        if (count(role) > 1) {
            return false;
        }
    }
    return (count(Column::Date) == 1 || count(Column::Time) == 1) && count(Column::Close) == 1 &&
           count(Column::High) == count(Column::Low);
}

HeadRows FindRows(const std::vector<std::string>& head, const DateReader& dates) {
    HeadRows lines;
    for (size_t i = 0; i < head.size() && !lines.firstRow; ++i) {
        if (IsBlankLine(head[i])) {
            continue;
        }
        if (RowSeparatorOf(head[i], dates)) {
            lines.firstRow = i;
        } else if (lines.before.size() < kMostNotes) {
            lines.before.push_back(i);
        } else {
            break;
        }
    }
    return lines;
}

PositionalRoles RolesByPosition(const std::vector<Fields>& sample) {
    // date[, time], open, high, low, close[, volume...] by position. A column is a time only
    // where it cannot be a price: written with a colon, or an hhmm that comes again and again
    // within one day.
    const Fields& first = sample.front();
    PositionalRoles roles;
    std::vector<Column>& named = roles.columns;
    named.assign(first.size(), Column::Ignored);
    named[0] = Column::Date;
    size_t next = 1;
    if (first.size() > 2) {
        bool clock = HasClockTime(first[1]);
        if (!clock && HasCompactTime(first[1]) && sample.size() >= 2) {
            size_t sameDay = 0;
            size_t compact = 0;
            for (size_t r = 0; r < sample.size(); ++r) {
                compact += sample[r].size() > 1 && HasCompactTime(sample[r][1]);
                sameDay += r > 0 && !sample[r].empty() && !sample[r - 1].empty() &&
                           sample[r][0] == sample[r - 1][0];
            }
            clock = compact == sample.size() && sameDay * 2 >= sample.size() - 1;
        }
        if (clock) {
            named[next++] = Column::Time;
        }
    }
    const size_t prices = first.size() - next;
    if (prices >= 4) {
        named[next] = Column::Open;
        named[next + 1] = Column::High;
        named[next + 2] = Column::Low;
        named[next + 3] = Column::Close;
    } else {
        named[next] = Column::Close;
    }
    roles.described = prices >= 4 ? (next == 2 ? "date, time, open, high, low, close"
                                               : "date, open, high, low, close")
                                  : (next == 2 ? "date, time, close" : "date, close");
    return roles;
}

char DecimalMarkOf(const std::vector<Fields>& sample, const std::vector<Column>& roles,
                   char separator) {
    size_t points = 0;
    size_t commas = 0;
    for (const Fields& row : sample) {
        for (size_t k = 0; k < row.size() && k < roles.size(); ++k) {
            if (roles[k] == Column::Date || roles[k] == Column::Time ||
                roles[k] == Column::Symbol || roles[k] == Column::Name) {
                continue;
            }
            std::string_view bare = BareNumber(row[k]);
            if (!bare.empty() &&
                std::string_view("KMBkmb").find(bare.back()) != std::string_view::npos) {
                bare.remove_suffix(1);  // a volume: 318.20K, 2.05M
            }
            const DecimalEvidence evidence = EvidenceOf(bare);
            points += evidence == DecimalEvidence::Point;
            commas += evidence == DecimalEvidence::Comma;
        }
    }
    return commas > points ? ',' : points > commas ? '.' : separator == ';' ? ',' : '.';
}

PriceColumnsFit FitOfPriceColumns(const std::vector<Fields>& sample, const HistoryLayout& layout) {
    PriceColumnsFit result;
    std::vector<size_t>& priceColumns = result.asNamed;
    priceColumns = {*layout.high, *layout.low, layout.close};
    if (layout.open) {
        priceColumns.push_back(*layout.open);
    }
    Sample prices;
    for (const Fields& row : sample) {
        std::vector<double> values(layout.columns, NAN);
        for (const size_t k : priceColumns) {
            double value = 0;
            if (k < row.size() && ReadInStyle(row[k], layout.numbers, value)) {
                values[k] = value;
            }
        }
        prices.push_back(std::move(values));
    }
    const Fit asNamed =
        FitOf(prices, *layout.high, *layout.low, layout.close, layout.open.value_or(layout.close));
    result.rows = asNamed.rows;
    result.misfits = asNamed.misfits;
    if (!FitsBadly(asNamed)) {
        return result;
    }
    result.readWrong = true;
    // The order of the same columns that fits best says which look swapped: the fewest
    // misfits, and of those the order that moves the fewest columns.
    std::vector<size_t> order = priceColumns;
    std::sort(order.begin(), order.end());
    std::pair<size_t, size_t> fewest{asNamed.misfits, priceColumns.size() + 1};
    do {
        const Fit fit =
            FitOf(prices, order[0], order[1], order[2], order.size() == 4 ? order[3] : order[2]);
        size_t moved = 0;
        for (size_t r = 0; r < order.size(); ++r) {
            moved += order[r] != priceColumns[r];
        }
        if (std::pair{fit.misfits, moved} < fewest && !FitsBadly(fit)) {
            fewest = {fit.misfits, moved};
            result.best = order;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return result;
}

FoundLayout FindHistoryLayout(const std::vector<std::string>& head, const std::string& file,
                              long firstLine,
                              const std::optional<std::vector<std::string>>& columns,
                              const std::optional<std::string>& dateFormat) {
    return LayoutSearch(head, file, firstLine, columns, dateFormat).Run();
}

struct LayoutMemo::Entry {
    std::string header;    // the header line as the file writes it
    size_t rowsAfter = 1;  // from the header to the first row: more for a header of several rows
    FoundLayout found;
};

struct LayoutMemo::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;  // room for kMemoEntries made at once: entries never move
};

// A market of one client's exports has a layout or two: a few are kept.
constexpr size_t kMemoEntries = 8;

LayoutMemo::LayoutMemo() : state_(std::make_unique<State>()) {
    state_->entries.reserve(kMemoEntries);
}
LayoutMemo::~LayoutMemo() = default;

std::optional<FoundLayout> LayoutMemo::Find(const std::vector<std::string>& head,
                                            const std::string& file, long firstLine) const {
    // Entries are only ever added, each in place once made: they are read without the lock,
    // up to the count taken with it.
    size_t count = 0;
    {
        const std::lock_guard lock(state_->mutex);
        count = state_->entries.size();
    }
    for (size_t e = 0; e < count; ++e) {
        const Entry& entry = state_->entries[e];
        const HistoryLayout& layout = entry.found.layout;
        for (size_t h = 0; h < head.size() && h <= kMostNotes; ++h) {
            if (head[h] != entry.header) {
                continue;
            }
            // The rows under it read as the layout's: as many fields, prices in its style.
            const size_t first = h + entry.rowsAfter;
            size_t rows = 0;
            FieldSplitter& splitter = KeptSplitter(layout.separator, layout.runs);
            bool fits = first < head.size();
            for (size_t i = first; i < head.size() && rows < 20 && fits; ++i, ++rows) {
                const std::vector<std::string_view>& fields = splitter.Split(head[i]);
                double price = 0;
                fits = fields.size() == layout.columns &&
                       ReadPlainPrice(Trimmed(fields[layout.close]), layout.numbers.decimal, price);
            }
            if (!fits) {
                break;
            }
            FoundLayout found;
            found.layout = layout;
            found.layout.titleCode.clear();
            found.layout.titleName.clear();
            found.header = h;
            found.firstRow = first;
            for (size_t i = 0; i < first; ++i) {
                if (i != h && !IsBlankLine(head[i])) {
                    PassOver(found, head, i, file, firstLine + static_cast<long>(i));
                }
            }
            return found;
        }
    }
    return std::nullopt;
}

void LayoutMemo::Remember(const std::vector<std::string>& head, const FoundLayout& found) {
    if (!found.header || *found.header >= head.size() || found.firstRow <= *found.header ||
        !PlainLayoutOf(found.layout)) {
        return;
    }
    const std::lock_guard lock(state_->mutex);
    for (const Entry& entry : state_->entries) {
        if (entry.header == head[*found.header]) {
            return;
        }
    }
    if (state_->entries.size() < kMemoEntries) {
        state_->entries.push_back({head[*found.header], found.firstRow - *found.header, found});
    }
}

}  // namespace kestova
