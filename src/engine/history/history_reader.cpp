// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/history_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/short_text.h"
#include "base/text_check.h"
#include "history/json_history.h"
#include "history/text_evidence.h"
#include "numbers/number_format.h"
#include "numbers/number_reading.h"

namespace kestova {
namespace {

// How many bytes of a line PlainMasksOf looks at at once; a line in the read block may be read
// that far past its end.
constexpr size_t kPlainStep = 16;
static_assert(LineReader::kReadablePast >= kPlainStep);

// The room for the field ends of a row read the short way: rows of up to kPlainFields -
// kPlainStep fields.
constexpr size_t kPlainFields = 64;

// Whether a line leaves a quoted field open at its end: an odd number of quotes ("" inside a
// field is two).
bool OpensQuote(std::string_view line) {
    return std::count(line.begin(), line.end(), '"') % 2 == 1;
}

// Whether the rows of `layout` may be read the short way: single separators that are no blank.
bool PlainLayout(const HistoryLayout& layout) {
    return layout.separator != ' ' && !layout.runs && layout.columns >= 2 &&
           layout.columns <= kPlainFields - kPlainStep;
}

}  // namespace

namespace {

// The stream rows are read from: `in`, or for a JSON history (told by its first byte) the
// text it converts to, kept in `text` and read through `file`.
std::FILE* RowsOf(std::FILE* in, const std::string& name, std::string& text, FileHandle& file) {
    if (!StartsAsJson(in)) {
        return in;
    }
    std::string json;
    char block[1 << 16];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0 && json.size() <= kMostJsonBytes) {
        json.append(block, got);
    }
    if (std::ferror(in)) {
        throw CannotRead(name, "the file could not be read to its end");
    }
    text = JsonHistoryAsText(json, name);
    file.reset(::fmemopen(text.data(), text.size(), "r"));
    if (!file) {
        throw CannotRead(name, std::strerror(errno));
    }
    return file.get();
}

}  // namespace

HistoryReader::HistoryReader(std::FILE* in, std::string name, const HistoryOptions& options)
    : lines_(RowsOf(in, name, jsonText_, jsonFile_), name, options.encoding),
      dates_(options.dateFormat),
      readOpen_(options.readOpen),
      readVolume_(options.readVolume) {
    lines_.SetStop(options.stop);
    if (options.dayOrder != DayOrder::Unknown) {
        dates_.SetOrder(options.dayOrder);
    }
    if (options.encoding) {
        encoding_ = TextEncoding::Given;
    }
    ReadHead(options);
}

HistoryReader::HistoryReader(FileRange range, std::string name, const HistoryOptions& options,
                             const HistoryLayout& layout, TextEncoding encoding,
                             const std::string& encodingName)
    : lines_(std::move(range), std::move(name), {}),
      splitter_(SplitterOf(layout.separator, layout.runs)),
      dates_(options.dateFormat),
      readOpen_(options.readOpen),
      readVolume_(options.readVolume),
      layout_(layout),
      encoding_(encoding) {
    if (options.dayOrder != DayOrder::Unknown) {
        dates_.SetOrder(options.dayOrder);
    }
    plainRows_ = PlainLayout(layout_);
    if (encoding == TextEncoding::Given && options.encoding) {
        lines_.SetEncoding(*options.encoding);
    } else if (encoding == TextEncoding::Gb18030) {
        lines_.SetEncoding("GB18030");
    } else if (encoding == TextEncoding::Detected) {
        lines_.SetEncoding(encodingName);
    }
}

void HistoryReader::ReadHead(const HistoryOptions& options) {
    Head head;
    // The files of a market whose layout is known read only as far as it needs to be seen; the
    // search reads on.
    ReadHeadLines(head, options.layouts ? kMemoFirstLines : kHeadLines);
    if (encoding_ != TextEncoding::Given) {
        RefuseWhatIsNoText(head);
    }
    DecideHeadEncoding(head);
    LendHead(head);
    FoundLayout found = FindLayout(head, options);
    CheckHeadEncoding(head, found, options);
    GiveHeadBack(head);
    layout_ = found.layout;
    splitter_ = SplitterOf(layout_.separator, layout_.runs);
    plainRows_ = PlainLayout(layout_);
    for (ReaderNote& note : found.notes) {
        notes_.push_back(std::move(note));
    }
    // The rows read ahead wait to be handed out, the lines that are none left out.
    for (size_t i = found.firstRow; i < head.lines.size(); ++i) {
        if (i < found.firstRow + kDatesTried) {
            headRows_.append(head.lines[i].text).push_back('\n');
            lastHeadRow_ = head.lines[i].number;
        }
        head_.push_back(std::move(head.lines[i]));
    }
    if (options.dayOrder == DayOrder::Unknown && !options.dateFormat) {
        TakeDayOrderOfHead();
    }
}

bool HistoryReader::NextHeadLine() {
    try {
        return lines_.Next();
    } catch (const BadRow& bad) {
        // A line of the file's start that does not convert from the encoding given.
        const std::string& name = lines_.Name();
        throw Error(ErrorKind::Encoding,
                    name + ", line " + std::to_string(bad.Line()) + ": " + bad.Message(),
                    {.file = name, .line = bad.Line(), .detail = bad.Facts().detail});
    }
}

bool HistoryReader::StartsWithDate(std::string_view line) const {
    FieldSplitter splitter(SeparatorOf(line));
    const std::vector<std::string_view>& fields = splitter.Split(line);
    for (size_t k = 0; k < fields.size() && k < 4; ++k) {
        Moment moment = 0;
        const std::string_view field = Trimmed(fields[k]);
        if (!field.empty() && dates_.Read(field, {}, moment) != DateStatus::Invalid) {
            return true;
        }
    }
    return false;
}

void HistoryReader::JoinQuotedHeadLine(Head& head) {
    std::string& text = head.lines.back().text;
    while (OpensQuote(text) && text.size() < kMaxLineLength) {
        if (!NextHeadLine()) {
            head.ended = true;
            return;
        }
        text.append("\n").append(lines_.Text());
        head.bytes += lines_.Text().size() + 1;
        if (lines_.Overlong()) {
            head.ended = true;  // the row will say it
            return;
        }
    }
}

void HistoryReader::ReadHeadLines(Head& head, size_t most) {
    const std::string& name = lines_.Name();
    while (!head.ended && head.lines.size() < most && head.bytes < kHeadBytes) {
        const uintmax_t offset = lines_.Offset();
        if (!NextHeadLine()) {
            head.ended = true;
            break;
        }
        if (lines_.Overlong()) {
            if (head.lines.size() < 2) {
                throw Error(ErrorKind::NoHeader, name + ": the header line is longer than 1 MiB",
                            {.file = name, .line = lines_.Number()});
            }
            head.lines.push_back({std::string(lines_.Text()), offset, lines_.Number()});
            head.ended = true;  // the rows will say it
            break;
        }
        head.lines.push_back({std::string(lines_.Text()), offset, lines_.Number()});
        head.bytes += head.lines.back().text.size();
        // A row whose field is quoted across lines is one line of the head: the search sees
        // it whole. Notes and headers, which start with no date, are never joined.
        if (OpensQuote(head.lines.back().text) && StartsWithDate(head.lines.back().text))
            [[unlikely]] {
            JoinQuotedHeadLine(head);
        }
    }
}

// What is no text at all says what it is: its first bytes, or control bytes among its first
// lines, which text exports never hold.
void HistoryReader::RefuseWhatIsNoText(const Head& head) const {
    std::vector<std::string_view> first;
    for (size_t i = 0; i < head.lines.size() && i < 10; ++i) {
        first.push_back(head.lines[i].text);
    }
    if (const std::optional<NotText> kind = NotTextOf(first)) {
        const std::string& name = lines_.Name();
        const bool binary = std::string_view(kind->key) == "binary";
        throw Error(ErrorKind::NotText,
                    name + (binary ? " holds binary data, not text"
                                   : " is " + std::string(kind->what) + ", not a text file"),
                    {.file = name, .found = kind->key, .detail = kind->what});
    }
}

// The encoding, where nobody named it: a UTF-16 byte-order mark, else what the lines read so far
// show (ChooseEncoding); the lines of a file taken as GB18030 are converted.
void HistoryReader::DecideHeadEncoding(Head& head) {
    if (encoding_ == TextEncoding::Undecided && !lines_.Encoding().empty()) {
        encoding_ = TextEncoding::Given;  // UTF-16, from its byte-order mark
    }
    if (encoding_ != TextEncoding::Undecided) {
        return;
    }
    std::vector<NumberedLine> lines;
    lines.reserve(head.lines.size());
    for (const HeadLine& line : head.lines) {
        lines.push_back({line.text, line.number});
    }
    const EncodingChoice choice = ChooseEncoding(lines);
    if (choice.encoding == TextEncoding::Undecided) {
        return;
    }
    encoding_ = choice.encoding;
    encodingDecidedAt_ = choice.decidedAt;
    if (choice.encoding == TextEncoding::Utf8) {
        return;
    }
    for (HeadLine& line : head.lines) {
        if (!IsAscii(line.text)) {
            if (std::optional<std::string> converted = ToUtf8(line.text, choice.name)) {
                line.text = std::move(*converted);
            } else {
                line.notInEncoding = true;
            }
        }
    }
    lines_.SetEncoding(choice.name);
    notes_.push_back({choice.encoding == TextEncoding::Gb18030 ? ReaderNote::Kind::Encoding
                                                               : ReaderNote::Kind::CodePage,
                      lines_.Name() + " is not UTF-8 text: read as " + choice.name});
}

// The lines are lent to the layout's search (a byte-order mark taken off the first), and given
// back after it.
void HistoryReader::LendHead(Head& head) {
    head.texts.clear();
    head.texts.reserve(head.lines.size());
    for (HeadLine& line : head.lines) {
        head.texts.push_back(std::move(line.text));
    }
    if (!head.texts.empty() && WithoutBom(head.texts.front()).size() != head.texts.front().size()) {
        head.lines.front().text = head.texts.front();
        head.texts.front() = std::string(WithoutBom(head.texts.front()));
    }
}

void HistoryReader::GiveHeadBack(Head& head) {
    for (size_t i = 0; i < head.lines.size() && i < head.texts.size(); ++i) {
        if (head.lines[i].text.empty()) {
            head.lines[i].text = std::move(head.texts[i]);
        }
    }
}

bool HistoryReader::ReadHeadOn(Head& head, size_t most) {
    if (head.lines.size() >= most || head.ended) {
        return false;
    }
    GiveHeadBack(head);
    ReadHeadLines(head, most);
    DecideHeadEncoding(head);
    LendHead(head);
    return true;
}

// The layout: the one another file of the market showed, where it fits; else the search's,
// remembered for the files after it.
FoundLayout HistoryReader::FindLayout(Head& head, const HistoryOptions& options) {
    const std::string& name = lines_.Name();
    const long firstLine = head.lines.empty() ? 1 : head.lines.front().number;
    std::optional<FoundLayout> known;
    if (options.layouts && !options.columns) {
        known = options.layouts->Find(head.texts, name, firstLine);
        if (!known && ReadHeadOn(head, kMemoHeadLines)) {
            known = options.layouts->Find(head.texts, name, firstLine);
        }
    }
    if (known) {
        return std::move(*known);
    }
    ReadHeadOn(head, kHeadLines);
    FoundLayout found =
        FindHistoryLayout(head.texts, name, firstLine, options.columns, options.dateFormat);
    if (options.layouts && !options.columns) {
        options.layouts->Remember(head.texts, found);
    }
    return found;
}

// The header and the lines above it are text in the file's encoding, or the file is read in an
// encoding it is not in.
void HistoryReader::CheckHeadEncoding(const Head& head, const FoundLayout& found,
                                      const HistoryOptions& options) const {
    const std::string& name = lines_.Name();
    for (size_t i = 0; i < found.firstRow && i < head.texts.size(); ++i) {
        if (IsUtf8(head.texts[i])) {
            continue;
        }
        const bool given = encoding_ == TextEncoding::Given;
        const std::string encoding = lines_.Encoding().empty() ? "UTF-8" : lines_.Encoding();
        // The encodings to offer: those the file's start, bytes as read, reads right in. Where
        // its lines were converted already, none is tried, and none offered.
        const bool raw = encoding_ == TextEncoding::Utf8 || encoding_ == TextEncoding::Undecided;
        throw Error(
            ErrorKind::Encoding,
            name + ", line " + std::to_string(head.lines[i].number) + ": the line is " +
                (given ? "not valid " + encoding + " text" : "neither UTF-8 nor GB18030 text"),
            {.file = name,
             .line = head.lines[i].number,
             .detail = encoding,
             .names = raw ? EncodingsThatRead(head.texts, name, head.lines.front().number, options)
                          : std::vector<std::string>{}});
    }
}

std::vector<std::string> EncodingsThatRead(const std::vector<std::string>& head,
                                           const std::string& name, long firstLine,
                                           const HistoryOptions& options) {
    static constexpr const char* kEncodings[] = {"GB18030",      "BIG5",         "CP949",
                                                 "SHIFT_JIS",    "WINDOWS-1252", "WINDOWS-1250",
                                                 "WINDOWS-1251", "WINDOWS-1254", "KOI8-R"};
    // Each reading with what it understood: a header of names above rows taken by position, then
    // the prices named. Where several read the file, those that understand the most.
    std::vector<std::pair<std::string, int>> reading;
    for (const char* encoding : kEncodings) {
        std::vector<std::string> converted;
        converted.reserve(head.size());
        for (const std::string& line : head) {
            std::optional<std::string> text =
                IsAscii(line) ? std::optional<std::string>(line) : ToUtf8(line, encoding);
            if (!text) {
                break;
            }
            converted.push_back(std::move(*text));
        }
        if (converted.size() < head.size()) {
            continue;
        }
        try {
            const FoundLayout found =
                FindHistoryLayout(converted, name, firstLine, options.columns, options.dateFormat);
            const HistoryLayout& layout = found.layout;
            reading.emplace_back(encoding,
                                 4 * int{found.header.has_value()} + int{layout.open.has_value()} +
                                     int{layout.high.has_value()} + int{layout.low.has_value()});
        } catch (const Error&) {
        }
    }
    int most = 0;
    for (const auto& [encoding, named] : reading) {
        most = std::max(most, named);
    }
    std::vector<std::string> best;
    for (const auto& [encoding, named] : reading) {
        if (named == most && best.size() < 2) {
            best.push_back(encoding);
        }
    }
    return best;
}

void HistoryReader::TakeDayOrderOfHead() {
    // Dates such as 03/04/2024 are read in the order the first that shows it shows (29/12/2023:
    // day first). Where the rows read ahead show one order and never the other, the file's
    // rows are read in it from the first: none waits, and every part of a file read by
    // threads reads them alike.
    DayOrder shown = DayOrder::Unknown;
    bool first = true;
    for (const HeadLine& line : head_) {
        const std::vector<std::string_view>& fields = splitter_.Split(line.text);
        if (line.notInEncoding || fields.size() < layout_.columns) {
            continue;
        }
        // A file whose dates need no day order (2024-01-02) shows none: its rows are not read
        // for it twice.
        if (first && !DateReader::NeedsDayOrder(Trimmed(fields[layout_.date]))) {
            return;
        }
        first = false;
        const DayOrder order = DateReader::OrderShownBy(Trimmed(fields[layout_.date]));
        if (order == DayOrder::Unknown) {
            continue;
        }
        if (shown != DayOrder::Unknown && order != shown) {
            return;  // the rows settle it one by one
        }
        shown = order;
    }
    if (shown != DayOrder::Unknown) {
        dates_.SetOrder(shown);
    }
}

// Makes the next line current in text_, line_ and overlong_: first the rows queued by ReadHead,
// then the rest of the file. Returns false only at the end of the file. ReadRow and CheckEncoding
// work on these members, so they must follow a call that returned true.
bool HistoryReader::NextLine() {
    if (!head_.empty()) {
        // Moved into a member because the queue's entry is about to go, and text_ must still have
        // its characters afterwards.
        converted_ = std::move(head_.front().text);
        line_ = head_.front().number;
        const bool notInEncoding = head_.front().notInEncoding;
        // Removed before anything is thrown, so a caller that catches the BadRow and asks again
        // gets the following line, not the same one for ever.
        head_.pop_front();
        if (notInEncoding) {
            text_ = converted_;
            throw BadRow(line_, RowProblem::NotInEncoding, "the line is not valid GB18030 text",
                         {.detail = "GB18030"});
        }
        text_ = converted_;
        // Worked out again from the length, as the queue's entry does not bring the answer along.
        overlong_ = text_.size() >= kMaxLineLength;
        return true;
    }
    if (!lines_.Next()) {
        return false;
    }
    text_ = lines_.Text();
    line_ = lines_.Number();
    overlong_ = lines_.Overlong();
    return true;
}

bool HistoryReader::CheckEncoding() {
    if (encoding_ == TextEncoding::Gb18030 || encoding_ == TextEncoding::Detected) {
        return false;  // converted as it was read
    }
    if (encoding_ == TextEncoding::Given) {
        if (lines_.Encoding().empty() || lines_.Encoding() == "UTF-8" ||
            lines_.Encoding() == "utf-8") {
            if (!IsUtf8(text_)) {
                throw BadRow(line_, RowProblem::NotInEncoding, "the line is not valid UTF-8 text",
                             {.detail = "UTF-8"});
            }
        }
        return false;
    }
    if (encoding_ == TextEncoding::Utf8) {
        if (!IsUtf8(text_)) {
            throw BadRow(line_, RowProblem::NotInEncoding, "the line is not valid UTF-8 text",
                         {.detail = "UTF-8"});
        }
        return false;
    }
    // ASCII so far: this line decides.
    if (IsUtf8(text_)) {
        encoding_ = TextEncoding::Utf8;
        encodingDecidedAt_ = line_;
        return false;
    }
    std::optional<std::string> converted = IsGb18030(text_) ? FromGb18030(text_) : std::nullopt;
    if (!converted) {
        throw BadRow(line_, RowProblem::NotInEncoding, "the line is neither UTF-8 nor GB18030 text",
                     {.detail = "UTF-8"});
    }
    encoding_ = TextEncoding::Gb18030;
    encodingDecidedAt_ = line_;
    lines_.SetEncoding("GB18030");
    notes_.push_back({ReaderNote::Kind::Encoding, Name() +
                                                      " is not UTF-8 text: read as GB18030 "
                                                      "from line " +
                                                      std::to_string(FileLine(line_))});
    converted_ = std::move(*converted);
    text_ = converted_;
    return true;
}

// Splits a line, and splits it again if it is one quoted field around a whole row. The line must
// not be blank, as Trimmed(line).front() needs a character; Next passes blank lines over first.
const std::vector<std::string_view>& HistoryReader::Fields(std::string_view line) {
    const std::vector<std::string_view>* fields = &splitter_.Split(line);
    // "2022-02-22 14:26:00<TAB>1.1330<TAB>...", quoted whole: its content is the line.
    if (fields->size() == 1 && splitter_.SawQuotes() && line.size() >= 2 &&
        Trimmed(line).front() == '"' && Trimmed(line).back() == '"') {
        // Kept in a member because the fields returned are views, which must still have their text
        // after this call.
        unwrapped_.assign(fields->front());
        fields = &splitter_.Split(unwrapped_);
    }
    return *fields;
}

bool HistoryReader::ReadPrice(std::string_view field, size_t column, const char* role,
                              double& price) const {
    if (ReadPlainPrice(field, layout_.numbers.decimal, price) ||
        ReadInStyle(field, layout_.numbers, price)) {
        return true;
    }
    if (IsMissingMark(field)) {
        return false;
    }
    const std::string_view text = Trimmed(field);
    const std::string style = layout_.numbers.decimal == ',' ? "decimal commas" : "decimal points";
    double other = 0;
    const bool otherStyle =
        ReadInStyle(text, NumberStyle{layout_.numbers.decimal == ',' ? '.' : ','}, other);
    throw BadRow(line_, RowProblem::NotANumber,
                 "'" + Excerpt(text) + "' is not a number" +
                     (otherStyle ? " in the file's style of " + style : std::string()),
                 {.column = layout_.NameOf(column, role), .found = Excerpt(text)});
}

namespace {

// Where the fields of a plain line end: the separators found sixteen bytes at a time. False
// for a line with a quote or a byte outside ASCII, or of more than `most` - kPlainStep fields.
// Where kPlainStep bytes past the line may be read (`readablePast`), its last bytes are read in
// place.
template <size_t kMost>
bool FieldEnds(std::string_view line, bool readablePast, char separator,
               std::array<uint32_t, kMost>& ends, size_t& count) {
    const char* bytes = line.data();
    const size_t n = line.size();
    count = 0;
    auto take = [&](size_t at, unsigned separators) {
        if (count + kPlainStep >= kMost) {
            return false;  // perhaps too many: the long way counts them
        }
        for (; separators != 0; separators &= separators - 1) {
            ends[count++] =
                static_cast<uint32_t>(at + static_cast<size_t>(std::countr_zero(separators)));
        }
        return true;
    };
    size_t at = 0;
    for (; at + kPlainStep <= n; at += kPlainStep) {
        const PlainMasks masks = PlainMasksOf(bytes + at, separator);
        if (masks.other != 0 || !take(at, masks.separators)) {
            return false;
        }
    }
    if (at < n) {
        char tail[kPlainStep] = {};
        const char* last = bytes + at;
        if (!readablePast) {
            std::memcpy(tail, last, n - at);
            last = tail;
        }
        const unsigned inLine = (1u << (n - at)) - 1;
        const PlainMasks masks = PlainMasksOf(last, separator);
        if ((masks.other & inLine) != 0 || !take(at, masks.separators & inLine)) {
            return false;
        }
    }
    ends[count++] = static_cast<uint32_t>(n);
    return true;
}

bool EndsInBlank(std::string_view field) {
    return !field.empty() && (IsBlank(field.front()) || IsBlank(field.back()));
}

}  // namespace

HistoryReader::RowKind HistoryReader::ReadPlainRow(PriceBar& bar) {
    // The common row read in one pass: ASCII without quotes, the layout's fields, prices of
    // digits and the decimal mark, each in its bar's range. Any other row, bad ones among
    // them, goes the long way, which says what is wrong with it.
    std::array<uint32_t, kPlainFields> ends;  // filled up to count
    size_t count = 0;
    const std::string_view line = text_;
    const bool readablePast = lines_.ReadablePast(line);
    if (!FieldEnds(line, readablePast, layout_.separator, ends, count) ||
        count != layout_.columns) {
        return RowKind::NotPlain;
    }
    const auto field = [&](size_t k) {
        const size_t start = k == 0 ? 0 : ends[k - 1] + 1;
        return std::string_view(line.data() + start, ends[k] - start);
    };
    const char decimal = layout_.numbers.decimal;
    if (!ReadPlainPrice(field(layout_.close), decimal, bar.close)) {
        return RowKind::NotPlain;
    }
    if (layout_.high) {
        if (!ReadPlainPrice(field(*layout_.high), decimal, bar.high) ||
            !ReadPlainPrice(field(*layout_.low), decimal, bar.low)) {
            return RowKind::NotPlain;
        }
    } else {
        bar.high = bar.low = bar.close;
    }
    if (!(bar.low > 0) || bar.high < bar.low || bar.close > bar.high || bar.close < bar.low) {
        return RowKind::NotPlain;
    }
    bar.open = std::numeric_limits<double>::quiet_NaN();
    if (readOpen_ && layout_.open) {
        double open = 0;
        if (ReadPlainPrice(field(*layout_.open), decimal, open)) {
            bar.open = open;
        } else if (ReadInStyle(field(*layout_.open), layout_.numbers, open)) {
            bar.open = open;  // a missing open costs a candle, not the row
        }
    }
    if (!std::isnan(bar.open) && (bar.open > bar.high || bar.open < bar.low)) [[unlikely]] {
        return RowKind::NotPlain;  // the long way widens the bar's range
    }
    bar.volume = std::numeric_limits<double>::quiet_NaN();
    if (readVolume_ && layout_.volume && *layout_.volume < layout_.columns) {
        double volume = 0;
        if (ReadPlainPrice(field(*layout_.volume), decimal, volume) ||
            ReadInStyle(field(*layout_.volume), layout_.numbers, volume)) {
            bar.volume = volume;  // a volume that does not read costs its bar, not the row
        }
    }
    if (layout_.symbol) {
        const std::string_view symbol = field(*layout_.symbol);
        if (EndsInBlank(symbol) ||
            (!symbol.empty() && (symbol.front() == '\'' || symbol.front() == '='))) {
            return RowKind::NotPlain;
        }
        if (std::string_view(bar.symbol) != symbol) {
            bar.symbol.assign(symbol);
        }
    } else {
        TakeFileSymbol(bar);
    }
    if (layout_.name) [[unlikely]] {
        bar.name.assign(Trimmed(field(*layout_.name)));
    }
    const std::string_view date = field(layout_.date);
    const std::string_view time = layout_.time ? field(*layout_.time) : std::string_view();
    if (EndsInBlank(date) || EndsInBlank(time)) {
        return RowKind::NotPlain;
    }
    return ReadDate(bar, line_, date, time);
}

void HistoryReader::TakeFileSymbol(PriceBar& bar) const {
    // Empty, but in a market of files; assigned only where it changes.
    if (std::string_view(bar.symbol) != fileSymbol_) {
        bar.symbol.assign(fileSymbol_);
    }
    if (!fileName_.empty() && std::string_view(bar.name) != fileName_) [[unlikely]] {
        bar.name.assign(fileName_);
    }
}

HistoryReader::RowKind HistoryReader::ReadRow(PriceBar& bar) {
    const long line = line_;
    if (overlong_) {
        throw BadRow(line, RowProblem::Overlong, "the line is longer than 1 MiB");
    }
    if (plainRows_) [[likely]] {
        if (const RowKind kind = ReadPlainRow(bar); kind != RowKind::NotPlain) {
            return kind;
        }
    }
    const std::vector<std::string_view>* split = &splitter_.Split(text_);
    if (splitter_.SawQuotes() && OpensQuote(text_)) [[unlikely]] {
        JoinQuotedLines();
        split = &splitter_.Split(text_);
    }
    // A line of ASCII reads the same in every encoding: only another one is checked, and
    // perhaps converted, once the split has shown it.
    if (splitter_.SawNonAscii()) [[unlikely]] {
        if (CheckEncoding()) {
            split = &splitter_.Split(text_);
        }
    }
    if (split->size() == 1) [[unlikely]] {
        split = &Fields(text_);  // a line wrapped whole in quotes, or no row at all
    }
    const std::vector<std::string_view>& fields = *split;
    // A line without a separator among the rows is no row: a note such as "数据来源:交易软件".
    if (fields.size() == 1 && layout_.columns > 1) {
        notes_.push_back(
            {ReaderNote::Kind::PassedOver, Name() + ", line " + std::to_string(FileLine(line)) +
                                               " passed over: " + Excerpt(Trimmed(text_))});
        return RowKind::Skipped;
    }
    const size_t columns = layout_.columns;
    if (fields.size() < columns) {
        throw BadRow(line, RowProblem::TooFewFields,
                     "expected " + std::to_string(columns) + " fields but found " +
                         std::to_string(fields.size()));
    }
    for (size_t i = columns; i < fields.size(); ++i) {
        if (!Trimmed(fields[i]).empty()) {
            PassOverSideCells(fields, line);
            break;
        }
    }
    if (ReadPrices(fields, line, bar) == RowKind::Skipped) {
        return RowKind::Skipped;
    }
    TakeSymbolOfRow(fields, bar);
    const std::string_view dateField = Trimmed(fields[layout_.date]);
    const std::string_view timeField =
        layout_.time ? Trimmed(fields[*layout_.time]) : std::string_view();
    return ReadDate(bar, line, dateField, timeField);
}

void HistoryReader::JoinQuotedLines() {
    const long first = line_;
    joined_.assign(text_);
    while (OpensQuote(joined_) && joined_.size() < kMaxLineLength && NextLine()) {
        joined_.append("\n").append(text_);
    }
    line_ = first;  // the row is named by its first line
    overlong_ = joined_.size() >= kMaxLineLength;
    text_ = joined_;
}

void HistoryReader::PassOverSideCells(const std::vector<std::string_view>& fields, long line) {
    // Cells right of the header's columns (a user's notes and sums beside the history) are
    // passed over where the row's own columns read whole and no number looks split in two.
    double high = 0;
    double low = 0;
    double close = 0;
    const bool whole =
        ReadInStyle(fields[layout_.close], layout_.numbers, close) &&
        (!layout_.high || (ReadInStyle(fields[*layout_.high], layout_.numbers, high) &&
                           ReadInStyle(fields[*layout_.low], layout_.numbers, low) && high >= low &&
                           close >= low && close <= high));
    if (!whole || SplitThousands(fields)) {
        ThrowTooManyFields(fields, line);
    }
    if (rowsWithSideCells_++ == 0) {
        notes_.push_back({ReaderNote::Kind::SideCells,
                          Name() + ", line " + std::to_string(FileLine(line)) +
                              ": cells right of the header's columns passed over (here and in "
                              "the rows after it that have them)"});
    }
}

bool HistoryReader::SplitThousands(const std::vector<std::string_view>& fields) {
    const auto digits = [](std::string_view t) {
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    for (size_t k = 0; k + 1 < fields.size(); ++k) {
        const std::string_view a = Trimmed(fields[k]);
        const std::string_view b = Trimmed(fields[k + 1]);
        if (!a.empty() && a.size() <= 3 && digits(a) && b.size() >= 3 && digits(b.substr(0, 3)) &&
            (b.size() == 3 || (b[3] == '.' && digits(b.substr(4))))) {
            return true;
        }
    }
    return false;
}

void HistoryReader::ThrowTooManyFields(const std::vector<std::string_view>& fields,
                                       long line) const {
    const size_t columns = layout_.columns;
    // "1,500" unquoted splits into "1" and "500": a thousands separator. Any other
    // extra field is an extra column.
    // A row whose fields but its last make a whole row has one column too many, not a
    // number split in two.
    double high = 0;
    double low = 0;
    double close = 0;
    const bool wholeWithoutLast =
        fields.size() == columns + 1 &&
        ReadInStyle(fields[layout_.close], layout_.numbers, close) &&
        (!layout_.high || (ReadInStyle(fields[*layout_.high], layout_.numbers, high) &&
                           ReadInStyle(fields[*layout_.low], layout_.numbers, low) && high >= low));
    const bool thousands = !wholeWithoutLast && SplitThousands(fields);
    throw BadRow(line, RowProblem::TooManyFields,
                 "expected " + std::to_string(columns) + " fields but found " +
                     std::to_string(fields.size()) +
                     (thousands ? "; a number with a thousands separator must be quoted" : ""));
}

HistoryReader::RowKind HistoryReader::ReadPrices(const std::vector<std::string_view>& fields,
                                                 long line, PriceBar& bar) {
    // A day without trading has a price missing, or prices of 0 with the close carried.
    bool whole = ReadPrice(fields[layout_.close], layout_.close, "close", bar.close);
    if (layout_.high) {
        whole = ReadPrice(fields[*layout_.high], *layout_.high, "high", bar.high) && whole;
        whole = ReadPrice(fields[*layout_.low], *layout_.low, "low", bar.low) && whole;
    } else {
        bar.high = bar.low = bar.close;
    }
    if (!whole) {
        ++daysWithoutTrading_;
        return RowKind::Skipped;
    }
    bar.open = std::numeric_limits<double>::quiet_NaN();
    if (readOpen_ && layout_.open) {
        double open = 0;
        if (ReadInStyle(fields[*layout_.open], layout_.numbers, open)) {
            bar.open = open;  // a missing open costs a candle, not the row
        }
    }
    bar.volume = std::numeric_limits<double>::quiet_NaN();
    if (readVolume_ && layout_.volume && *layout_.volume < fields.size()) {
        double volume = 0;
        if (ReadInStyle(fields[*layout_.volume], layout_.numbers, volume)) {
            bar.volume = volume;
        }
    }
    if (!(bar.low > 0 && bar.close > 0 && bar.high > 0)) [[unlikely]] {
        // Vendors mark a suspended day with prices of 0; a history adjusted backwards goes
        // below 0 in its early years. Neither is a price to find a move in.
        if (bar.high == 0 && bar.low == 0) {
            ++daysWithoutTrading_;
        } else {
            ++rowsAtOrBelowZero_;
        }
        return RowKind::Skipped;
    }
    if (bar.high < bar.low) {
        throw BadRow(line, RowProblem::HighBelowLow, "the high is below the low");
    }
    // A vendor's data error of a few bars (real index and exchange histories have them): the
    // bar's range widened to take in its close or open, counted. Many such bars are columns
    // read wrong, which the layout's check of the first rows refuses before.
    const bool openOutside = !std::isnan(bar.open) && (bar.open > bar.high || bar.open < bar.low);
    if (bar.close > bar.high || bar.close < bar.low || openOutside) [[unlikely]] {
        bar.low = std::min({bar.low, bar.close, std::isnan(bar.open) ? bar.low : bar.open});
        bar.high = std::max({bar.high, bar.close, std::isnan(bar.open) ? bar.high : bar.open});
        ++rowsWidened_;
    }
    return RowKind::Bar;
}

void HistoryReader::TakeSymbolOfRow(const std::vector<std::string_view>& fields,
                                    PriceBar& bar) const {
    if (layout_.symbol) {
        std::string_view symbol = Trimmed(fields[*layout_.symbol]);
        if (!symbol.empty() && symbol.front() == '\'') {
            symbol.remove_prefix(1);  // a spreadsheet's text guard: '000938 is 000938
        } else if (symbol.size() >= 3 && symbol.front() == '=' && symbol[1] == '"' &&
                   symbol.back() == '"') {
            symbol = symbol.substr(2, symbol.size() - 3);  // another guard: ="000938"
        }
        bar.symbol.assign(symbol);
    } else {
        TakeFileSymbol(bar);
    }
    if (layout_.name) [[unlikely]] {
        bar.name.assign(Trimmed(fields[*layout_.name]));
    }
}

void HistoryReader::ThrowNotADate(const PriceBar& bar, std::string_view dateField,
                                  std::string_view timeField) const {
    std::string format;
    if (!dates_.HasFormat()) {
        std::vector<WrittenDate> dates;
        FieldSplitter splitter = SplitterOf(layout_.separator, layout_.runs);
        for (size_t at = 0; at < headRows_.size();) {
            const size_t end = headRows_.find('\n', at);
            const std::vector<std::string_view>& fields =
                splitter.Split(std::string_view(headRows_).substr(at, end - at));
            at = end + 1;
            if (fields.size() > layout_.date && (!layout_.time || fields.size() > *layout_.time)) {
                dates.push_back(
                    {std::string(Trimmed(fields[layout_.date])),
                     layout_.time ? std::string(Trimmed(fields[*layout_.time])) : std::string()});
            }
        }
        if (bar.line > lastHeadRow_) {
            dates.push_back({std::string(dateField), std::string(timeField)});
        }
        format = DateFormatReading(dates).value_or("");
    }
    throw BadRow(bar.line, RowProblem::NotADate,
                 "'" + Excerpt(bar.date) + "' is not a date" +
                     (dates_.HasFormat() ? " in the date format given" : ""),
                 {.column = layout_.NameOf(layout_.date, "date"),
                  .found = Excerpt(bar.date),
                  .detail = format});
}

HistoryReader::RowKind HistoryReader::ReadDate(PriceBar& bar, long line, std::string_view dateField,
                                               std::string_view timeField) {
    CopyInto(bar.date, dateField);
    if (!timeField.empty()) {
        bar.date.append(" ").append(timeField);
    }
    bar.line = line;
    DateShape shape;
    const DateStatus status = dates_.Read(dateField, timeField, bar.moment, &shape);
    if (shape.needsOrder && !dates_.HasFormat()) {
        sawDayOrderDates_ = true;
        if (dates_.Order() == DayOrder::Unknown && shape.shows != DayOrder::Unknown) {
            dates_.SetOrder(shape.shows);
        }
    }
    if (status == DateStatus::Invalid) {
        ThrowNotADate(bar, dateField, timeField);
    }
    if (status == DateStatus::Ambiguous || !waiting_.empty()) {
        if (status == DateStatus::Ambiguous) {
            waitingAllDotted_ = waitingAllDotted_ && shape.dotted;
            waiting_.push_back({bar, std::string(dateField), std::string(timeField), shape.dotted});
        } else {
            waiting_.push_back({bar, {}, {}, false});
        }
        return RowKind::Waits;
    }
    return RowKind::Bar;
}

// Needs at least one waiting row, whose date it quotes. This is an Error and not a BadRow because
// the doubt concerns the file's dates as a whole, not one line.
void HistoryReader::ThrowDayOrderUnknown() const {
    const Waiting& first = waiting_.front();
    throw Error(ErrorKind::DayOrderUnknown,
                Name() + ": the dates (" + first.bar.date +
                    " and those after it) could be month/day or day/month",
                {.file = Name(), .found = first.bar.date});
}

void HistoryReader::Place(PriceBar& bar) {
    const bool sameSymbol = anyBar_ && bar.symbol == lastSymbol_;
    if (!sameSymbol && !finishedSymbols_.Empty() &&
        finishedSymbols_.Contains(HashOfName(bar.symbol))) {
        throw BadRow(
            bar.line, RowProblem::NotTogether,
            "the rows of " + bar.symbol + " must come together; sort the file by symbol and date",
            {.found = bar.symbol});
    }
    if (sameSymbol) {
        if (bar.moment == lastMoment_) {
            throw BadRow(bar.line, RowProblem::RepeatedDate,
                         bar.date + " repeats the date of the bar before it", {.found = bar.date});
        }
        const TimeOrder order =
            bar.moment > lastMoment_ ? TimeOrder::OldestFirst : TimeOrder::NewestFirst;
        if (order_ != TimeOrder::Unknown && order != order_) {
            throw BadRow(bar.line, RowProblem::OutOfOrder,
                         order_ == TimeOrder::OldestFirst
                             ? bar.date +
                                   " does not come after the date before it; the rows must be "
                                   "in time order"
                             : bar.date +
                                   " does not come before the date above it; the rows of a "
                                   "newest-first file must stay newest first",
                         {.found = bar.date});
        }
        order_ = order;
    } else {
        if (anyBar_ && layout_.symbol) {
            finishedSymbols_.Insert(HashOfName(lastSymbol_));
        }
        lastSymbol_ = bar.symbol;
        order_ = TimeOrder::Unknown;
    }
    anyBar_ = true;
    lastMoment_ = bar.moment;
}

// Tells whether the waiting rows can be handed out now. atEnd means that no more rows will be
// waited for, which Next also says when the queue is full. Only then may dates with points settle
// it: 03.04.2024 becomes 3 April if every ambiguous date so far had points.
bool HistoryReader::SettleWaiting(bool atEnd) {
    if (waiting_.empty()) {
        return false;
    }
    if (dates_.Order() == DayOrder::Unknown) {
        // Dates written with points are day first where nothing in the file says otherwise.
        if (!atEnd || !waitingAllDotted_) {
            return false;
        }
        dates_.SetOrder(DayOrder::DayFirst);
    }
    return true;
}

bool HistoryReader::Next(PriceBar& bar) {
    for (;;) {
        if (!waiting_.empty() && dates_.Order() != DayOrder::Unknown) {
            Waiting w = std::move(waiting_.front());
            waiting_.pop_front();
            bar = std::move(w.bar);
            if (!w.dateField.empty() &&
                dates_.Read(w.dateField, w.timeField, bar.moment) != DateStatus::Read) {
                ThrowNotADate(bar, w.dateField, w.timeField);
            }
            Place(bar);
            return true;
        }
        if (!NextLine()) {
            if (SettleWaiting(true)) {
                continue;
            }
            if (waiting_.empty()) {
                return false;
            }
            ThrowDayOrderUnknown();
        }
        if (IsBlankLine(text_)) {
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
            if (!SettleWaiting(true)) {
                ThrowDayOrderUnknown();
            }
        }
    }
}

}  // namespace kestova
