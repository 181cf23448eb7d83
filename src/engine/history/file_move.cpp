// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/file_move.h"

#include <algorithm>
#include <map>
#include <memory>

#include "base/files.h"
#include "history/history_layout.h"
#include "history/history_reader.h"
#include "history/market_files.h"
#include "history/text_evidence.h"
#include "reading/delimited_text.h"
#include "reading/line_reader.h"
#include "reading/packed_files.h"

namespace kestova {
namespace {

// A bar the window keeps, as the reader gives bars to the rules (its date's text reused).
void CopyBar(const PriceBarShown& shown, PriceBar& bar) {
    bar.date = shown.date;
    bar.moment = shown.moment;
    bar.open = shown.open;
    bar.high = shown.high;
    bar.low = shown.low;
    bar.close = shown.close;
    bar.volume = shown.volume;
}

// A name of `listed` other than the one it has: the latest becomes its name, in the file's
// time order, the others its former names.
void TakeName(SymbolName& listed, const std::string& name, TimeOrder order) {
    std::vector<std::string>& former = listed.formerNames;
    const auto known = std::find(former.begin(), former.end(), name);
    if (name.empty()) {
        return;
    }
    if (order == TimeOrder::NewestFirst && !listed.name.empty()) {
        if (known == former.end()) {
            former.push_back(name);  // older than the names read before it
        }
        return;
    }
    if (known != former.end()) {
        former.erase(known);  // a name taken again
    }
    if (!listed.name.empty()) {
        former.insert(former.begin(), std::move(listed.name));
    }
    listed.name = name;
}

HistoryMove FirstSymbolSwingIn(std::FILE* in, const std::string& path,
                               const HistoryOptions& options,
                               const std::optional<std::string>& wanted,
                               const std::stop_token& stop) {
    HistoryReader reader(in, path, options);
    SymbolSwing swing(SwingRule{kDefaultLookback, std::nullopt});
    HistoryMove move;
    PriceBar bar;
    std::optional<std::string> symbol;  // the one read
    bool ended = false;                 // its rows are over: the rest only lists symbols
    LastBars kept(kWindowBars);
    for (long rows = 0;; ++rows) {
        if (rows % 4096 == 0 && stop.stop_requested()) {
            throw Error(ErrorKind::Cancelled, "the reading of " + path + " was stopped",
                        {.file = path});
        }
        try {
            if (!reader.Next(bar)) {
                break;
            }
        } catch (const BadRow& bad) {
            if (!ended && ReadsDatesOtherwise(bad)) {
                throw bad.At(bad.Line(), path);  // the dates before it may be read wrong
            }
            // Read past, as the command line's --skip-bad does, and counted.
            if (!ended && move.skippedRows++ == 0) {
                move.firstSkipped = bad.At(bad.Line(), path);
            }
            continue;
        } catch (const Error&) {
            if (ended) {
                break;  // a fault past the symbol read: the list ends there
            }
            throw;
        }
        if (!reader.HasSymbols()) {
            // One instrument: every row is its.
        } else if (move.symbols.empty() || move.symbols.back().symbol != bar.symbol) {
            if (move.symbols.size() == kListedSymbols && ended) {
                break;
            }
            if (move.symbols.size() < kListedSymbols) {
                move.symbols.push_back({bar.symbol, bar.name});
            }
        } else if (bar.name != move.symbols.back().name) {
            // A stock renamed: the latest name is its, the others are kept to be found by.
            TakeName(move.symbols.back(), bar.name, reader.Order());
        }
        if (ended || (wanted && bar.symbol != *wanted)) {
            continue;
        }
        if (symbol && bar.symbol != *symbol) {
            ended = true;
            continue;
        }
        symbol = bar.symbol;
        if (!reader.HasSymbols()) {
            move.name = bar.name;
        }
        swing.Add(bar, reader.Order());
        kept.Add(bar, reader.Order());
    }
    std::optional<SwingResult> result = swing.Result();
    if (!result) {
        if (wanted) {
            throw Error(ErrorKind::NoBars, path + " holds no rows of " + *wanted,
                        {.file = path, .found = *wanted});
        }
        if (move.skippedRows > 0) {
            throw *move.firstSkipped;  // nothing but bad rows
        }
        throw Error(ErrorKind::NoBars, path + " holds no bar", {.file = path});
    }
    result->symbol = symbol.value_or("");
    if (reader.HasSymbols() && symbol) {
        for (const SymbolName& listed : move.symbols) {
            if (listed.symbol == *symbol) {
                move.name = listed.name;  // its latest
            }
        }
    }
    result->lastBars = kept.Take();
    move.swing = std::move(*result);
    move.daysWithoutTrading = reader.DaysWithoutTrading();
    move.rowsAtOrBelowZero = reader.RowsAtOrBelowZero();
    return move;
}

// A market of files (a folder, a zip archive of many): its symbols, each file's, and the move
// of the one wanted (else the first).
HistoryMove MarketSwing(const std::vector<ExportFile>& exports, const HistoryOptions& base,
                        const std::optional<std::string>& wanted, const std::stop_token& stop) {
    LayoutMemo layouts;
    HistoryOptions options = base;
    options.layouts = &layouts;
    std::vector<SymbolName> symbols;
    MarketSymbols inFiles;  // a symbol in two files is refused, as the command line refuses it
    std::optional<size_t> chosen;
    std::optional<SymbolName> chosenName;     // of a file of one instrument, as the market calls it
    std::optional<std::string> chosenSymbol;  // of a file with a column of symbols
    std::unique_ptr<ZipReader> zip;
    for (size_t i = 0; i < exports.size() && symbols.size() < kListedSymbols; ++i) {
        if (stop.stop_requested()) {
            throw Error(ErrorKind::Cancelled, "the reading was stopped", {});
        }
        try {
            const FileHandle in = OpenExportFile(exports[i], zip);
            HistoryReader reader(in.get(), exports[i].Name(), options);
            SymbolName symbol = SymbolOfFile(reader.Layout(), exports[i]);
            if (reader.Layout().symbol) {
                PriceBar bar;
                if (!reader.Next(bar)) {
                    continue;
                }
                symbol = {bar.symbol, bar.name};
            }
            if (std::optional<Error> twice = inFiles.Add(exports[i], {HashOfName(symbol.symbol)})) {
                throw *twice;
            }
            if (!chosen && (!wanted || *wanted == symbol.symbol)) {
                chosen = i;
                if (reader.Layout().symbol) {
                    chosenSymbol = symbol.symbol;
                } else {
                    chosenName = symbol;
                }
            }
            symbols.push_back(std::move(symbol));
        } catch (const Error& e) {
            if (e.Kind() == ErrorKind::SymbolInTwoFiles) {
                throw;
            }
            continue;  // a file that is no export: the market's others are listed
        }
    }
    if (!chosen) {
        if (wanted) {
            throw Error(ErrorKind::NoBars, exports.front().path + " holds no rows of " + *wanted,
                        {.file = exports.front().path, .found = *wanted});
        }
        throw Error(ErrorKind::NoBars, exports.front().path + " holds no file of prices",
                    {.file = exports.front().path});
    }
    const ExportFile& file = exports[*chosen];
    std::unique_ptr<ZipReader> own;
    const FileHandle in = OpenExportFile(file, own);
    HistoryMove move = FirstSymbolSwingIn(in.get(), file.Name(), base, chosenSymbol, stop);
    if (chosenName) {
        // A file of one instrument: the market's symbol for it.
        move.swing.symbol = chosenName->symbol;
        move.name = chosenName->name;
    }
    move.symbols = std::move(symbols);
    return move;
}

}  // namespace

HistoryOptions ReadingOptions(const ReadingChoices& choices, std::stop_token stop) {
    return HistoryOptions{choices.encoding, choices.dateFormat, true,
                          choices.columns,  choices.dayOrder,   nullptr,
                          std::move(stop),  /*readVolume=*/true};
}

HistoryMove FirstSymbolSwing(const std::string& path, const ReadingChoices& choices,
                             const std::optional<std::string>& wanted, std::stop_token stop) {
    // Unless told, the reader finds the file's encoding from the file, as the command line's
    // does.
    const HistoryOptions options = ReadingOptions(choices, stop);
    const auto holdsNone = [&] {
        return Error(ErrorKind::NoBars, path + " holds no file of prices", {.file = path});
    };
    if (IsMarket({path})) {
        const std::vector<ExportFile> exports = ExportsOf({path});
        if (exports.empty()) {
            throw holdsNone();
        }
        return MarketSwing(exports, options, wanted, stop);
    }
    const Packing packing = PackingOf(path);
    if (packing == Packing::Zip) {
        ZipReader zip(path);  // a zip archive of one export: that export
        if (zip.Members().empty()) {
            throw holdsNone();
        }
        const FileHandle in = zip.Open(0);
        return FirstSymbolSwingIn(in.get(),
                                  ExportFile{path, zip.Members().front(), 0, packing}.Name(),
                                  options, wanted, stop);
    }
    const FileHandle in = packing == Packing::Gzip ? OpenGzip(path) : OpenRegularFile(path);
    return FirstSymbolSwingIn(in.get(), path, options, wanted, stop);
}

SwingResult SwingOfPeriod(const std::vector<PriceBarShown>& bars, const Period& period, int64_t now,
                          bool* latestInProgress) {
    PeriodBars periods(period, now);
    SymbolSwing swing(SwingRule{kDefaultLookback, std::nullopt});
    std::vector<PriceBarShown> combined;
    std::optional<TimeOrder> order;  // of the combined bars: Unknown for the first, as read
    const auto take = [&](const std::vector<PriceBar>& done) {
        for (const PriceBar& bar : done) {
            swing.Add(bar, order ? TimeOrder::OldestFirst : TimeOrder::Unknown);
            order = TimeOrder::OldestFirst;
            combined.push_back(
                {bar.date, bar.open, bar.high, bar.low, bar.close, bar.moment, bar.volume});
        }
    };
    PriceBar bar;
    for (size_t i = 0; i < bars.size(); ++i) {
        CopyBar(bars[i], bar);
        take(periods.Add(bar, i == 0 ? TimeOrder::Unknown : TimeOrder::OldestFirst));
    }
    take(periods.Finish());
    std::optional<SwingResult> result = swing.Result();
    if (!result) {
        throw Error(ErrorKind::NoBars, "no bars to combine");
    }
    result->lastBars = std::move(combined);
    if (latestInProgress) {
        *latestInProgress = periods.LatestInProgress();
    }
    return std::move(*result);
}

RetracementTally StatsOfBars(const std::vector<PriceBarShown>& bars, double percent,
                             const RetracementRule& rule) {
    ZigzagSwing zigzag(percent, 0, rule);
    PriceBar bar;
    for (const PriceBarShown& shown : bars) {
        CopyBar(shown, bar);
        zigzag.Add(bar);
    }
    const std::optional<SwingResult> result = zigzag.Result();
    return result && result->stats ? *result->stats : RetracementTally(rule);
}

std::vector<Swing> LegsOfBars(const std::vector<PriceBarShown>& bars, double percent, long count) {
    ZigzagSwing zigzag(percent, count);
    PriceBar bar;
    for (const PriceBarShown& shown : bars) {
        CopyBar(shown, bar);
        zigzag.Add(bar);
    }
    const std::optional<SwingResult> result = zigzag.Result();
    return result ? result->legs : std::vector<Swing>{};
}

FilePreview PreviewOf(const std::string& path, const std::optional<std::string>& encoding,
                      size_t lines) {
    FileHandle in;
    std::string name = path;
    if (const Packing packing = PackingOf(path); packing == Packing::Zip) {
        ZipReader zip(path);
        if (zip.Members().empty()) {
            throw Error(ErrorKind::NoBars, path + " holds no file of prices", {.file = path});
        }
        in = zip.Open(0);
        name = ExportFile{path, zip.Members().front(), 0, packing}.Name();
    } else {
        in = packing == Packing::Gzip ? OpenGzip(path) : OpenRegularFile(path);
    }
    LineReader reader(in.get(), name, encoding);
    std::vector<std::string> texts;
    size_t bytes = 0;
    try {
        while (texts.size() < lines && bytes < (64 << 10) && reader.Next()) {
            texts.emplace_back(WithoutBom(reader.Text()));
            bytes += texts.back().size() + 1;
        }
    } catch (const BadRow& bad) {
        throw Error(ErrorKind::Encoding, bad.Message(),
                    {.file = name, .line = bad.Line(), .detail = encoding.value_or("")});
    }
    std::vector<std::string_view> first(texts.begin(), texts.end());
    if (const std::optional<NotText> kind = NotTextOf(first)) {
        throw Error(ErrorKind::NotText, name + " is " + kind->what + ", not a text file",
                    {.file = name, .found = kind->key, .detail = kind->what});
    }
    FilePreview preview;
    preview.encoding = reader.Encoding().empty() ? "UTF-8" : reader.Encoding();
    if (!encoding && reader.Encoding().empty()) {
        // The encoding the text shows, as the reader decides it.
        std::vector<NumberedLine> numbered;
        for (size_t i = 0; i < texts.size(); ++i) {
            numbered.push_back({texts[i], static_cast<long>(i) + 1});
        }
        const EncodingChoice choice = ChooseEncoding(numbered);
        if (choice.encoding != TextEncoding::Undecided && choice.encoding != TextEncoding::Utf8) {
            preview.encoding = choice.name;
            for (std::string& text : texts) {
                if (std::optional<std::string> converted = ToUtf8(text, choice.name)) {
                    text = std::move(*converted);
                }
            }
        }
    }
    // The separator most lines are written with; the later line of a tie (rows, not notes).
    std::map<char, size_t> separators;
    char separator = ',';
    for (const std::string& text : texts) {
        if (!text.empty() && ++separators[SeparatorOf(text)] >= separators[separator]) {
            separator = SeparatorOf(text);
        }
    }
    FieldSplitter splitter(separator, separator == ' ' ? Blanks::Runs : Blanks::AreText);
    for (const std::string& text : texts) {
        if (text.empty()) {
            continue;
        }
        const std::vector<std::string_view>& fields = splitter.Split(text);
        preview.rows.emplace_back(fields.begin(), fields.end());
        preview.columns = std::max(preview.columns, fields.size());
    }
    return preview;
}

}  // namespace kestova
