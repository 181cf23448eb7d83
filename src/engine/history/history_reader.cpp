// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_reader.h"

#include <algorithm>
#include <limits>

#include "numbers/number_format.h"
#include "numbers/number_reading.h"
#include "text/text_check.h"

namespace kestova {
namespace {

// How exports write a price they do not have.
bool IsMissing(std::string_view field) {
    static constexpr std::string_view kMissing[] = {"",    ".",   "-",    "--",  "null",
                                                    "nan", "n/a", "#n/a", "none"};
    return std::any_of(std::begin(kMissing), std::end(kMissing), [&](std::string_view missing) {
        return SameIgnoringAsciiCase(field, missing);
    });
}

// The separator a line's fields are written with: a tab, a semicolon, a comma, or else runs
// of blanks (' ').
char SeparatorOf(std::string_view line) {
    if (line.find('\t') != std::string_view::npos) {
        return '\t';
    }
    const auto semicolons = std::count(line.begin(), line.end(), ';');
    const auto commas = std::count(line.begin(), line.end(), ',');
    if (semicolons > 0 && semicolons >= commas) {
        return ';';
    }
    return commas > 0 ? ',' : ' ';
}

// A time of day in a column of its own: 9:31, 09:31:00, 0931, 1500.
bool LooksLikeTime(std::string_view field) {
    field = Trimmed(field);
    const size_t colon = field.find(':');
    if (colon != std::string_view::npos) {
        return colon >= 1 && colon <= 2 && field.size() >= colon + 3 &&
               std::all_of(field.begin(), field.end(),
                           [](char c) { return (c >= '0' && c <= '9') || c == ':'; });
    }
    return (field.size() == 3 || field.size() == 4) &&
           std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::stoi(std::string(field)) % 100 < 60 && std::stoi(std::string(field)) < 2400;
}

bool LooksLikeNumber(std::string_view field) {
    try {
        ReadNumber(Trimmed(field));
        return true;
    } catch (const Error&) {
        return false;
    }
}

std::string Quoted(const std::vector<std::string_view>& fields) {
    std::string text;
    for (const std::string_view field : fields) {
        text.append(text.empty() ? "" : ", ").append("'").append(Trimmed(field)).append("'");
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
        default:
            return "blanks";
    }
}

}  // namespace

HistoryReader::HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options)
    : lines_(in, name, options.encoding), dates_(options.dateFormat), readOpen_(options.readOpen) {
    if (options.dayOrder != DayOrder::Unknown) {
        dates_.SetOrder(options.dayOrder);
    }
    FindLayout(options);
}

const std::vector<std::string_view>& HistoryReader::Fields(std::string_view line) {
    const std::vector<std::string_view>* fields = &splitter_.Split(line);
    // "2022-02-22 14:26:00<TAB>1.1330<TAB>...", quoted whole: its content is the line.
    if (fields->size() == 1 && splitter_.SawQuotes() && line.size() >= 2 &&
        Trimmed(line).front() == '"' && Trimmed(line).back() == '"' &&
        SeparatorOf(fields->front()) != ' ') {
        unwrapped_.assign(fields->front());
        fields = &splitter_.Split(unwrapped_);
    }
    return *fields;
}

void HistoryReader::FindLayout(const HistoryOptions& options) {
    const std::string& name = lines_.Name();
    // Title lines come before the header; past a few, the first line was the header after all.
    constexpr int kMostTitleLines = 5;
    std::optional<Error> firstProblem;
    std::vector<Column> header;
    for (int tried = 0;;) {
        const uintmax_t before = lines_.Offset();
        bool more = false;
        try {
            more = lines_.Next();
        } catch (const BadRow& bad) {
            // A line before the rows that does not convert from the encoding given.
            throw Error(ErrorKind::Encoding,
                        name + ", line " + std::to_string(bad.Line()) + ": " + bad.Message(),
                        {.file = name, .line = bad.Line(), .detail = bad.Facts().detail});
        }
        if (!more) {
            if (firstProblem) {
                throw *firstProblem;
            }
            throw Error(ErrorKind::NoHeader, name + " has no header line (date, high, low, close)",
                        {.file = name});
        }
        if (lines_.Overlong()) {
            throw Error(ErrorKind::NoHeader, name + ": the header line is longer than 1 MiB",
                        {.file = name, .line = lines_.Number()});
        }
        const std::string_view text = lines_.Text();
        if (IsBlankLine(text)) {
            continue;
        }
        if (!IsUtf8(text)) {
            throw Error(ErrorKind::Encoding, name + ": the header line is not UTF-8 text",
                        {.file = name, .line = lines_.Number(), .detail = "UTF-8"});
        }
        const char separator = SeparatorOf(text);
        splitter_ =
            separator == ' ' ? FieldSplitter(' ', Blanks::Separate) : FieldSplitter(separator);
        const std::vector<std::string_view>& fields = Fields(text);
        const std::string line = std::to_string(lines_.Number());
        header.clear();
        for (size_t i = 0; i < fields.size(); ++i) {
            header.push_back(ColumnNamed(fields[i]));
        }
        if (options.columns) {
            header.clear();
            for (const std::string& column : *options.columns) {
                header.push_back(ColumnNamed(column));
            }
        } else if (!header.empty() && Trimmed(fields[0]).empty() &&
                   !FindColumn(header, Column::Date) && fields.size() > 1) {
            header[0] = Column::Date;  // a table saved with its index: ",open,close,high,low"
        }
        Moment moment = 0;
        const bool firstIsDate =
            !fields.empty() && dates_.Read(Trimmed(fields[0]), {}, moment) != DateStatus::Invalid;
        const bool known = FindColumn(header, Column::Close) &&
                           (FindColumn(header, Column::Date) || FindColumn(header, Column::Time));
        if (known && !(options.columns && !firstIsDate)) {
            // A header line, or with --columns the first row.
            pendingRow_ = options.columns.has_value();
        } else if (options.columns) {
            notes_.push_back(
                {ReaderNote::Kind::PassedOver,
                 name + ", line " + line + " passed over: " + std::string(Trimmed(text))});
            continue;
        } else if (firstIsDate && fields.size() >= 2 &&
                   std::count_if(fields.begin() + 1, fields.end(), LooksLikeNumber) >= 1) {
            // No header: date[, time], open, high, low, close[, volume...] by position.
            header.assign(fields.size(), Column::Unknown);
            header[0] = Column::Date;
            size_t next = 1;
            if (fields.size() > 2 && LooksLikeTime(fields[1])) {
                header[next++] = Column::Time;
            }
            const size_t prices = fields.size() - next;
            if (prices >= 4) {
                header[next] = Column::Open;
                header[next + 1] = Column::High;
                header[next + 2] = Column::Low;
                header[next + 3] = Column::Close;
            } else {
                header[next] = Column::Close;
            }
            pendingRow_ = true;
            layout_.headerless = true;
            notes_.push_back(
                {ReaderNote::Kind::Positions,
                 name + " has no header line: its columns are taken by position, " +
                     std::string(fields.size() > next + 3 && prices >= 4
                                     ? (next == 2 ? "date, time, open, high, low, close"
                                                  : "date, open, high, low, close")
                                     : (next == 2 ? "date, time, close" : "date, close"))});
        } else {
            if (!firstProblem) {
                std::vector<std::string_view> unknown;
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (header[i] == Column::Unknown) {
                        unknown.push_back(fields[i]);
                    }
                }
                ErrorFacts facts{.file = name,
                                 .line = lines_.Number(),
                                 .found = Quoted(unknown),
                                 .detail = SeparatorName(separator)};
                for (const std::string_view field : fields) {
                    facts.names.emplace_back(Trimmed(field));
                }
                firstProblem =
                    Error(ErrorKind::NoHeader,
                          name + ", line " + line + ": no header names the date and close " +
                              "columns; the line read as one, separated by " +
                              SeparatorName(separator) + ", holds " + Quoted(fields) +
                              (unknown.empty() ? ""
                                               : ", of which " + Quoted(unknown) +
                                                     " are no column this program knows"),
                          std::move(facts));
            }
            if (++tried > kMostTitleLines) {
                throw *firstProblem;
            }
            notes_.push_back(
                {ReaderNote::Kind::PassedOver,
                 name + ", line " + line + " passed over: " + std::string(Trimmed(text))});
            continue;
        }
        if (pendingRow_) {
            pendingOffset_ = before;
        }
        layout_.separator = separator;
        layout_.decimalComma = separator == ';';
        layout_.columns = header.size();
        break;
    }
    const auto date = FindColumn(header, Column::Date);
    layout_.time = FindColumn(header, Column::Time);
    const auto close = FindColumn(header, Column::Close);
    layout_.high = FindColumn(header, Column::High);
    layout_.low = FindColumn(header, Column::Low);
    if (layout_.high.has_value() != layout_.low.has_value()) {
        throw Error(ErrorKind::HalfRange,
                    name + ": the header names " +
                        (layout_.high ? "a high but no low" : "a low but no high") +
                        "; name both, or neither for a file of closes",
                    {.file = name, .found = layout_.high ? "high" : "low"});
    }
    // A lone time column holds whole moments (epoch seconds, for one).
    layout_.date = date ? *date : *layout_.time;
    if (!date) {
        layout_.time.reset();
    }
    layout_.close = *close;
    layout_.open = FindColumn(header, Column::Open);
    layout_.symbol = FindColumn(header, Column::Symbol);
    layout_.name = FindColumn(header, Column::Name);
}

HistoryReader::HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options,
                             const HistoryLayout& layout, uintmax_t length, long firstLine)
    : lines_(in, std::move(name), options.encoding, length, firstLine),
      splitter_(layout.separator == ' ' ? FieldSplitter(' ', Blanks::Separate)
                                        : FieldSplitter(layout.separator)),
      dates_(options.dateFormat),
      readOpen_(options.readOpen),
      layout_(layout) {}

double HistoryReader::ReadPrice(std::string_view field, const char* what) const {
    if (!field.empty() && field[0] >= '0' && field[0] <= '9' && field.back() >= '0' &&
        field.back() <= '9' && field.find(',') == std::string_view::npos) {
        return StrToFloat(field);  // the common case: digits, no blanks, no grouping
    }
    const std::string_view text = Trimmed(field);
    if (IsMissing(text)) {
        throw BadRow(lines_.Number(), RowProblem::Missing,
                     std::string("the ") + what + " is missing", {.column = what});
    }
    try {
        return ReadPriceText(text);
    } catch (const BadRow&) {
        throw;
    } catch (const Error& e) {
        throw BadRow(lines_.Number(), RowProblem::NotANumber, e.Message(),
                     {.column = what, .found = std::string(text)});
    }
}

double HistoryReader::ReadPriceText(std::string_view text) const {
    if (text.find(',') != std::string_view::npos) {
        if (layout_.decimalComma && text.find('.') == std::string_view::npos) {
            std::string point(text);  // "1,0637" of a spreadsheet saved with semicolons
            std::replace(point.begin(), point.end(), ',', '.');
            return ReadNumber(point);
        }
        // "10,015.00", quoted in the file, is 10015.
        std::string plain;
        if (WithoutThousandsGrouping(text, ",", ".", plain)) {
            return ReadNumber(plain);
        }
    }
    return ReadNumber(text);
}

HistoryReader::RowKind HistoryReader::ReadRow(PriceBar& bar) {
    const long line = lines_.Number();
    if (lines_.Overlong()) {
        throw BadRow(line, RowProblem::Overlong, "the line is longer than 1 MiB");
    }
    const std::string_view text = lines_.Text();
    if (!rowSeparatorKnown_) {
        // A header written with tabs over rows written with commas, as some exports have it.
        rowSeparatorKnown_ = true;
        const char separator = SeparatorOf(text);
        if (separator != layout_.separator && !layout_.headerless &&
            splitter_.Split(text).size() < layout_.columns && separator != ' ') {
            layout_.separator = separator;
            layout_.decimalComma = separator == ';';
            splitter_ = FieldSplitter(separator);
        }
    }
    const std::vector<std::string_view>* split = &splitter_.Split(text);
    if (split->size() == 1) [[unlikely]] {
        split = &Fields(text);  // a line wrapped whole in quotes, or no row at all
    }
    const std::vector<std::string_view>& fields = *split;
    if (splitter_.SawNonAscii() && !IsUtf8(text)) {
        throw BadRow(line, RowProblem::NotInEncoding, "a field is not UTF-8 text",
                     {.detail = "UTF-8"});
    }
    // A line without a separator among the rows is no row: a note such as "数据来源:通达信".
    if (fields.size() == 1 && layout_.columns > 1) {
        notes_.push_back(
            {ReaderNote::Kind::PassedOver, Name() + ", line " + std::to_string(line) +
                                               " passed over: " + std::string(Trimmed(text))});
        return RowKind::Skipped;
    }
    try {
        const size_t columns = layout_.columns;
        if (fields.size() < columns) {
            throw BadRow(line, RowProblem::TooFewFields,
                         "expected " + std::to_string(columns) + " fields but found " +
                             std::to_string(fields.size()));
        }
        for (size_t i = columns; i < fields.size(); ++i) {
            if (!Trimmed(fields[i]).empty()) {
                // "1,500" unquoted splits into "1" and "500": a thousands separator. Any other
                // extra field is an extra column.
                bool thousands = false;
                for (size_t k = 0; k + 1 < fields.size() && !thousands; ++k) {
                    const std::string_view a = Trimmed(fields[k]);
                    const std::string_view b = Trimmed(fields[k + 1]);
                    const auto digits = [](std::string_view t) {
                        return std::all_of(t.begin(), t.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
                    };
                    thousands = !a.empty() && a.size() <= 3 && digits(a) && b.size() >= 3 &&
                                digits(b.substr(0, 3)) &&
                                (b.size() == 3 || (b[3] == '.' && digits(b.substr(4))));
                }
                throw BadRow(
                    line, RowProblem::TooManyFields,
                    "expected " + std::to_string(columns) + " fields but found " +
                        std::to_string(fields.size()) +
                        (thousands ? "; a number with a thousands separator must be quoted" : ""));
            }
        }
        // A day without trading has no price at all; only a row without a close can be one.
        if (IsBlankLine(fields[layout_.close])) {
            const std::optional<size_t> prices[] = {layout_.open, layout_.high, layout_.low};
            if (std::all_of(std::begin(prices), std::end(prices), [&](const auto& column) {
                    return !column || IsBlankLine(fields[*column]);
                })) {
                ++daysWithoutTrading_;
                return RowKind::Skipped;
            }
        }
        bar.close = ReadPrice(fields[layout_.close], "close");
        if (layout_.high) {
            bar.high = ReadPrice(fields[*layout_.high], "high");
            bar.low = ReadPrice(fields[*layout_.low], "low");
        } else {
            bar.high = bar.low = bar.close;
        }
        bar.open = std::numeric_limits<double>::quiet_NaN();
        if (readOpen_ && layout_.open) {
            try {
                bar.open = ReadPrice(fields[*layout_.open], "open");
            } catch (const BadRow&) {
                // A missing open costs a candle, not the row.
            }
        }
        // Vendors mark a suspended day with prices of 0: a day without trading. A price of 0 or
        // below on a day that traded is no price.
        if (!(bar.low > 0 && bar.close > 0)) [[unlikely]] {
            if (bar.close == 0 && bar.high == 0 && bar.low == 0) {
                ++daysWithoutTrading_;
                return RowKind::Skipped;
            }
            const bool low = !(bar.low > 0);
            throw BadRow(line, RowProblem::NotAbove0,
                         std::string("the ") + (low ? "low" : "close") + " is " +
                             ShortestText(low ? bar.low : bar.close) + "; a price must be above 0",
                         {.column = low ? "low" : "close",
                          .found = ShortestText(low ? bar.low : bar.close)});
        }
        if (bar.high < bar.low) {
            throw BadRow(line, RowProblem::HighBelowLow, "the high is below the low");
        }
        if (layout_.symbol) {
            std::string_view symbol = fields[*layout_.symbol];
            if (!symbol.empty() && (IsBlank(symbol.front()) || IsBlank(symbol.back()))) {
                symbol = Trimmed(symbol);
            }
            if (!symbol.empty() && symbol.front() == '\'') {
                symbol.remove_prefix(1);  // a spreadsheet's text guard: '000938 is 000938
            }
            bar.symbol.assign(symbol);
        } else {
            bar.symbol.clear();
        }
        if (layout_.name) [[unlikely]] {
            bar.name.assign(Trimmed(fields[*layout_.name]));
        }
        const std::string_view dateField = fields[layout_.date];
        const std::string_view timeField =
            layout_.time ? fields[*layout_.time] : std::string_view();
        bar.date.assign(Trimmed(dateField));
        if (!Trimmed(timeField).empty()) {
            bar.date.append(" ").append(Trimmed(timeField));
        }
        bar.line = line;
        if (!dates_.HasFormat() && !sawDayOrderDates_ && DateReader::NeedsDayOrder(dateField)) {
            sawDayOrderDates_ = true;
        }
        if (dates_.Order() == DayOrder::Unknown && !dates_.HasFormat()) {
            const DayOrder shown = DateReader::OrderShownBy(dateField);
            if (shown != DayOrder::Unknown) {
                dates_.SetOrder(shown);
            }
        }
        const DateStatus status = dates_.Read(dateField, timeField, bar.moment);
        if (status == DateStatus::Invalid) {
            throw BadRow(line, RowProblem::NotADate,
                         "'" + bar.date + "' is not a date" +
                             (dates_.HasFormat() ? " in the date format given" : ""),
                         {.column = "date", .found = bar.date});
        }
        if (status == DateStatus::Ambiguous || !waiting_.empty()) {
            if (status == DateStatus::Ambiguous) {
                waiting_.push_back({bar, std::string(dateField), std::string(timeField)});
            } else {
                waiting_.push_back({bar, {}, {}});
            }
            return RowKind::Waits;
        }
    } catch (const BadRow&) {
        throw;
    } catch (const Error& e) {
        throw BadRow(line, e.Message());
    }
    return RowKind::Bar;
}

void HistoryReader::ThrowDayOrderUnknown() const {
    const Waiting& first = waiting_.front();
    throw Error(ErrorKind::DayOrderUnknown,
                Name() + ": the dates (" + first.bar.date +
                    " and those after it) could be month/day or day/month",
                {.file = Name(), .found = first.bar.date});
}

void HistoryReader::Place(PriceBar& bar) {
    try {
        const bool sameSymbol = anyBar_ && bar.symbol == lastSymbol_;
        if (!sameSymbol && finishedSymbols_.count(std::hash<std::string>{}(bar.symbol))) {
            throw BadRow(bar.line, RowProblem::NotTogether,
                         "the rows of " + bar.symbol +
                             " must come together; sort the file by symbol and date",
                         {.found = bar.symbol});
        }
        if (sameSymbol) {
            if (bar.moment == lastMoment_) {
                throw BadRow(bar.line, RowProblem::RepeatedDate,
                             bar.date + " repeats the date of the bar before it",
                             {.found = bar.date});
            }
            const TimeOrder order =
                bar.moment > lastMoment_ ? TimeOrder::OldestFirst : TimeOrder::NewestFirst;
            if (order_ != TimeOrder::Unknown && order != order_) {
                throw BadRow(bar.line, RowProblem::OutOfOrder,
                             order_ == TimeOrder::OldestFirst
                                 ? bar.date +
                                       " does not come after the date before it; the rows must "
                                       "be in time order"
                                 : bar.date +
                                       " does not come before the date above it; the rows of "
                                       "a newest-first file must stay newest first",
                             {.found = bar.date});
            }
            order_ = order;
        } else {
            if (anyBar_) {
                finishedSymbols_.insert(std::hash<std::string>{}(lastSymbol_));
            }
            lastSymbol_ = bar.symbol;
            order_ = TimeOrder::Unknown;
        }
        anyBar_ = true;
        lastMoment_ = bar.moment;
    } catch (const BadRow&) {
        throw;
    } catch (const Error& e) {
        throw BadRow(bar.line, e.Message());
    }
}

bool HistoryReader::Next(PriceBar& bar) {
    if (pendingRow_) {
        // The first row, read with the header: its line is still the reader's.
        pendingRow_ = false;
        const RowKind kind = ReadRow(bar);
        if (kind == RowKind::Bar) {
            Place(bar);
            return true;
        }
    }
    for (;;) {
        if (!waiting_.empty() && dates_.Order() != DayOrder::Unknown) {
            Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            bar = std::move(w.bar);
            if (!w.dateField.empty() &&
                dates_.Read(w.dateField, w.timeField, bar.moment) != DateStatus::Read) {
                throw BadRow(bar.line, RowProblem::NotADate, "'" + bar.date + "' is not a date",
                             {.column = "date", .found = bar.date});
            }
            Place(bar);
            return true;
        }
        if (!lines_.Next()) {
            if (waiting_.empty()) {
                return false;
            }
            ThrowDayOrderUnknown();
        }
        if (IsBlankLine(lines_.Text())) {
            continue;
        }
        const RowKind kind = ReadRow(bar);
        if (kind == RowKind::Bar) {
            Place(bar);
            return true;
        }
        // Rows wait for the file to show its day order, but not for ever: a file that has not
        // shown it in so many rows is taken not to.
        if (kind == RowKind::Waits && waiting_.size() >= kMostWaitingRows) {
            ThrowDayOrderUnknown();
        }
    }
}

}  // namespace kestova
