// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_reader.h"

#include <algorithm>
#include <limits>

#include "numbers/number_reading.h"
#include "text/text_check.h"

namespace kestova {
namespace {

constexpr const char* kEncodingHint =
    "give the file's encoding with --encoding, GB18030 for example";

// How exports write a price they do not have.
bool IsMissing(std::string_view field) {
    static constexpr std::string_view kMissing[] = {"",    ".",   "-",    "--",  "null",
                                                    "nan", "n/a", "#n/a", "none"};
    return std::any_of(std::begin(kMissing), std::end(kMissing), [&](std::string_view missing) {
        return SameIgnoringAsciiCase(field, missing);
    });
}

double ReadPrice(std::string_view field, const char* what) {
    if (!field.empty() && field[0] >= '0' && field[0] <= '9' && field.back() >= '0' &&
        field.back() <= '9' && field.find(',') == std::string_view::npos) {
        return StrToFloat(field);  // the common case: digits, no blanks, no grouping
    }
    const std::string_view text = Trimmed(field);
    if (IsMissing(text)) {
        throw Error(std::string("the ") + what + " is missing");
    }
    if (text.find(',') != std::string_view::npos) {
        // "10,015.00", quoted in the file, is 10015.
        std::string plain;
        if (WithoutThousandsGrouping(text, ",", ".", plain)) {
            return ReadNumber(plain);
        }
    }
    return ReadNumber(text);
}

}  // namespace

HistoryReader::HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options)
    : lines_(in, name, options.encoding), dates_(options.dateFormat), readOpen_(options.readOpen) {
    std::vector<Column> header;
    for (;;) {
        if (!lines_.Next()) {
            throw Error(name + " has no header line (date, high, low, close)");
        }
        if (lines_.Overlong()) {
            throw Error(name + ": the header line is longer than 1 MiB");
        }
        const std::string_view text = lines_.Text();
        if (IsBlankLine(text)) {
            continue;
        }
        if (!IsUtf8(text)) {
            throw EncodingError(name + ": the header line is not UTF-8 text; " + kEncodingHint);
        }
        splitter_.SetSeparator(text.find('\t') != std::string_view::npos ? '\t' : ',');
        for (const std::string_view field : splitter_.Split(text)) {
            header.push_back(ColumnNamed(field));
        }
        break;
    }
    layout_.separator = splitter_.Separator();
    layout_.columns = header.size();
    const auto date = FindColumn(header, Column::Date);
    layout_.time = FindColumn(header, Column::Time);
    const auto close = FindColumn(header, Column::Close);
    layout_.high = FindColumn(header, Column::High);
    layout_.low = FindColumn(header, Column::Low);
    if ((!date && !layout_.time) || !close || layout_.high.has_value() != layout_.low.has_value()) {
        throw Error(name +
                    ": the header line must name the columns date, high, low and close, "
                    "or date and close");
    }
    // A lone time column holds whole moments (epoch seconds, for one).
    layout_.date = date ? *date : *layout_.time;
    if (!date) {
        layout_.time.reset();
    }
    layout_.close = *close;
    layout_.open = FindColumn(header, Column::Open);
    layout_.symbol = FindColumn(header, Column::Symbol);
}

HistoryReader::HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options,
                             const HistoryLayout& layout, uintmax_t length, long firstLine)
    : lines_(in, std::move(name), options.encoding, length, firstLine),
      splitter_(layout.separator),
      dates_(options.dateFormat),
      readOpen_(options.readOpen),
      layout_(layout) {}

HistoryReader::RowKind HistoryReader::ReadRow(PriceBar& bar) {
    const long line = lines_.Number();
    if (lines_.Overlong()) {
        throw BadRow{line, "the line is longer than 1 MiB"};
    }
    const std::string_view text = lines_.Text();
    const auto& fields = splitter_.Split(text);
    if (splitter_.SawNonAscii() && !IsUtf8(text)) {
        throw BadRow{line, std::string("a field is not UTF-8 text; ") + kEncodingHint, true};
    }
    try {
        const size_t columns = layout_.columns;
        if (fields.size() < columns) {
            throw Error("expected " + std::to_string(columns) + " fields but found " +
                        std::to_string(fields.size()));
        }
        for (size_t i = columns; i < fields.size(); ++i) {
            if (!Trimmed(fields[i]).empty()) {
                throw Error("expected " + std::to_string(columns) + " fields but found " +
                            std::to_string(fields.size()) +
                            "; a number with a thousands separator must be quoted");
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
            } catch (const Error&) {
                // A missing open costs a candle, not the row.
            }
        }
        if (bar.high < bar.low) {
            throw Error("the high is below the low");
        }
        if (layout_.symbol) {
            bar.symbol.assign(fields[*layout_.symbol]);
        } else {
            bar.symbol.clear();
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
            throw Error("'" + bar.date + "' is not a date" +
                        (dates_.HasFormat() ? " in the format --date-format gives" : ""));
        }
        if (status == DateStatus::Ambiguous || !waiting_.empty()) {
            if (status == DateStatus::Ambiguous) {
                waiting_.push_back({bar, std::string(dateField), std::string(timeField)});
            } else {
                waiting_.push_back({bar, {}, {}});
            }
            return RowKind::Waits;
        }
    } catch (const Error& e) {
        throw BadRow{line, e.Message()};
    }
    return RowKind::Bar;
}

void HistoryReader::ThrowDayOrderUnknown() const {
    const Waiting& first = waiting_.front();
    throw Error(ErrorKind::DayOrderUnknown,
                Name() + ": the dates (" + first.bar.date +
                    " and those after it) could be month/day or day/month; say which "
                    "with --date-format %m/%d/%Y or --date-format %d/%m/%Y",
                {Name(), first.bar.date});
}

void HistoryReader::Place(PriceBar& bar) {
    try {
        const bool sameSymbol = anyBar_ && bar.symbol == lastSymbol_;
        if (!sameSymbol && finishedSymbols_.count(std::hash<std::string>{}(bar.symbol))) {
            throw Error("the rows of " + bar.symbol +
                        " must come together; sort the file by symbol and date");
        }
        if (sameSymbol) {
            if (bar.moment == lastMoment_) {
                throw Error(bar.date + " repeats the date of the bar before it");
            }
            const TimeOrder order =
                bar.moment > lastMoment_ ? TimeOrder::OldestFirst : TimeOrder::NewestFirst;
            if (order_ != TimeOrder::Unknown && order != order_) {
                throw Error(order_ == TimeOrder::OldestFirst
                                ? bar.date +
                                      " does not come after the date before it; the rows must "
                                      "be in time order"
                                : bar.date +
                                      " does not come before the date above it; the rows of "
                                      "a newest-first file must stay newest first");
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
    } catch (const Error& e) {
        throw BadRow{bar.line, e.Message()};
    }
}

bool HistoryReader::Next(PriceBar& bar) {
    for (;;) {
        if (!waiting_.empty() && dates_.Order() != DayOrder::Unknown) {
            Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            bar = std::move(w.bar);
            if (!w.dateField.empty() &&
                dates_.Read(w.dateField, w.timeField, bar.moment) != DateStatus::Read) {
                throw BadRow{bar.line, "'" + bar.date + "' is not a date"};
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
