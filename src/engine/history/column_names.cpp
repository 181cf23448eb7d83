// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/column_names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/text_check.h"

namespace kestova {
namespace {

struct ColumnName {
    std::string_view name;  // folded, as FoldedName gives it
    Column column;
};

// The names traders' files use, folded. Exports of trading software, vendors, exchanges and
// brokers' terminals, in English, Chinese (simplified and traditional), Japanese, Korean,
// Portuguese, Spanish, German, French, Italian, Russian, Turkish, Polish, Czech, Hungarian,
// Dutch, Swedish, Vietnamese, Indonesian, Thai, Arabic, Hebrew and Greek.
constexpr ColumnName kColumnNames[] = {
    // The date, and the time of day where it has a column of its own.
    {"date", Column::Date},
    {"datetime", Column::Date},
    {"date_time", Column::Date},
    {"date time", Column::Date},
    {"trade_date", Column::Date},
    {"tradedate", Column::Date},
    {"timestamp", Column::Date},
    {"time_stamp", Column::Date},
    {"dtyyyymmdd", Column::Date},
    {"open_time", Column::Date},
    {"opentime", Column::Date},
    {"snapped_at", Column::Date},
    {"observation_date", Column::Date},
    {"day", Column::Date},
    {"日期", Column::Date},
    {"交易日期", Column::Date},
    {"日期时间", Column::Date},
    {"日期時間", Column::Date},
    {"交易日", Column::Date},
    {"日付", Column::Date},
    {"日付け", Column::Date},
    {"年月日", Column::Date},
    {"날짜", Column::Date},
    {"일자", Column::Date},
    {"data", Column::Date},
    {"fecha", Column::Date},
    {"datum", Column::Date},
    {"дата", Column::Date},
    {"tarih", Column::Date},
    {"time", Column::Time},
    {"时间", Column::Time},
    {"時間", Column::Time},
    {"시간", Column::Time},
    {"hora", Column::Time},
    {"zeit", Column::Time},
    {"uhrzeit", Column::Time},
    {"heure", Column::Time},
    {"время", Column::Time},
    {"saat", Column::Time},
    // The open.
    {"open", Column::Open},
    {"opening", Column::Open},
    {"open price", Column::Open},
    {"opening price", Column::Open},
    {"开盘", Column::Open},
    {"开盘价", Column::Open},
    {"今开", Column::Open},
    {"開盤", Column::Open},
    {"開盤價", Column::Open},
    {"開市", Column::Open},
    {"始値", Column::Open},
    {"시가", Column::Open},
    {"abertura", Column::Open},
    {"apertura", Column::Open},
    {"eröffnung", Column::Open},
    {"eröffn", Column::Open},
    {"erster", Column::Open},
    {"ouverture", Column::Open},
    {"ouv", Column::Open},
    {"откр", Column::Open},
    {"открытие", Column::Open},
    {"açılış", Column::Open},
    {"op", Column::Open},
    {"px_open", Column::Open},
    // The high.
    {"high", Column::High},
    {"high price", Column::High},
    {"max", Column::High},
    {"maximum", Column::High},
    {"最高", Column::High},
    {"最高价", Column::High},
    {"最高價", Column::High},
    {"高", Column::High},
    {"高値", Column::High},
    {"고가", Column::High},
    {"máxima", Column::High},
    {"máximo", Column::High},
    {"máx", Column::High},
    {"maxima", Column::High},
    {"maximo", Column::High},
    {"massimo", Column::High},
    {"hoch", Column::High},
    {"plus haut", Column::High},
    {"макс", Column::High},
    {"максимум", Column::High},
    {"yüksek", Column::High},
    {"hi", Column::High},
    {"px_high", Column::High},
    // The low.
    {"low", Column::Low},
    {"low price", Column::Low},
    {"min", Column::Low},
    {"minimum", Column::Low},
    {"最低", Column::Low},
    {"最低价", Column::Low},
    {"最低價", Column::Low},
    {"低", Column::Low},
    {"安値", Column::Low},
    {"저가", Column::Low},
    {"mínima", Column::Low},
    {"mínimo", Column::Low},
    {"mín", Column::Low},
    {"minima", Column::Low},
    {"minimo", Column::Low},
    {"tief", Column::Low},
    {"plus bas", Column::Low},
    {"мин", Column::Low},
    {"минимум", Column::Low},
    {"düşük", Column::Low},
    {"lo", Column::Low},
    {"px_low", Column::Low},
    // The close.
    {"close", Column::Close},
    {"close price", Column::Close},
    {"closing price", Column::Close},
    {"close/last", Column::Close},
    {"收盘", Column::Close},
    {"收盘价", Column::Close},
    {"收盤", Column::Close},
    {"收盤價", Column::Close},
    {"收市", Column::Close},
    {"收市价", Column::Close},
    {"收市價", Column::Close},
    {"終値", Column::Close},
    {"종가", Column::Close},
    {"fechamento", Column::Close},
    {"fech", Column::Close},
    {"cierre", Column::Close},
    {"chiusura", Column::Close},
    {"schluss", Column::Close},
    {"schlusskurs", Column::Close},
    {"schluß", Column::Close},
    {"clôture", Column::Close},
    {"cloture", Column::Close},
    {"закрытие", Column::Close},
    {"закр", Column::Close},
    {"kapanış", Column::Close},
    {"cl", Column::Close},
    {"px_last", Column::Close},
    // A price that is the close where nothing else is.
    {"price", Column::LastPrice},
    {"px", Column::LastPrice},
    {"last", Column::LastPrice},
    {"last price", Column::LastPrice},
    {"settle", Column::LastPrice},
    {"settlement", Column::LastPrice},
    {"value", Column::LastPrice},
    {"价格", Column::LastPrice},
    {"最新价", Column::LastPrice},
    {"最新", Column::LastPrice},
    {"现价", Column::LastPrice},
    {"價格", Column::LastPrice},
    {"現在値", Column::LastPrice},
    {"현재가", Column::LastPrice},
    {"último", Column::LastPrice},
    {"ultimo", Column::LastPrice},
    {"zuletzt", Column::LastPrice},
    {"dernier", Column::LastPrice},
    {"цена", Column::LastPrice},
    {"şimdi", Column::LastPrice},
    // The security.
    {"symbol", Column::Symbol},
    {"code", Column::Symbol},
    {"ts_code", Column::Symbol},
    {"ticker", Column::Symbol},
    {"secid", Column::Symbol},
    {"instrument", Column::Symbol},
    {"代码", Column::Symbol},
    {"股票代码", Column::Symbol},
    {"证券代码", Column::Symbol},
    {"代碼", Column::Symbol},
    {"股票代碼", Column::Symbol},
    {"銘柄コード", Column::Symbol},
    {"코드", Column::Symbol},
    {"símbolo", Column::Symbol},
    {"тикер", Column::Symbol},
    {"name", Column::Name},
    {"名称", Column::Name},
    {"股票名称", Column::Name},
    {"证券名称", Column::Name},
    {"简称", Column::Name},
    {"名稱", Column::Name},
    {"銘柄名", Column::Name},
    {"종목명", Column::Name},
    {"nombre", Column::Name},
    {"nome", Column::Name},
    {"название", Column::Name},
    {"offset", Column::Offset},
    // Known and not used.
    {"unnamed: 0", Column::RowNumber},
    {"index", Column::RowNumber},
    {"adj close", Column::Ignored},
    {"adj. close", Column::Ignored},
    {"adj_close", Column::Ignored},
    {"adjclose", Column::Ignored},
    {"adjusted close", Column::Ignored},
    {"adjusted_close", Column::Ignored},
    {"pre_close", Column::Ignored},
    {"prev close", Column::Ignored},
    {"previous close", Column::Ignored},
    {"昨收", Column::Ignored},
    {"前收盘", Column::Ignored},
    {"前收盘价", Column::Ignored},
    {"复权因子", Column::Ignored},
    {"adj factor", Column::Ignored},
    {"vwap", Column::Ignored},
    {"wap", Column::Ignored},
    {"average", Column::Ignored},
    {"均价", Column::Ignored},
    {"volume", Column::Ignored},
    {"vol", Column::Ignored},
    {"turnover", Column::Ignored},
    {"amount", Column::Ignored},
    {"quantity", Column::Ignored},
    {"trades", Column::Ignored},
    {"count", Column::Ignored},
    {"number of trades", Column::Ignored},
    {"open interest", Column::Ignored},
    {"openint", Column::Ignored},
    {"oi", Column::Ignored},
    {"per", Column::Ignored},
    {"market_cap", Column::Ignored},
    {"total_volume", Column::Ignored},
    {"change", Column::Ignored},
    {"change %", Column::Ignored},
    {"chg", Column::Ignored},
    {"pct_chg", Column::Ignored},
    {"var%", Column::Ignored},
    {"var. %", Column::Ignored},
    {"% var", Column::Ignored},
    {"+/- %", Column::Ignored},
    {"variation %", Column::Ignored},
    {"fark %", Column::Ignored},
    {"изм. %", Column::Ignored},
    {"成交量", Column::Ignored},
    {"成交额", Column::Ignored},
    {"成交金额", Column::Ignored},
    {"成交量(手)", Column::Ignored},
    {"成交量(股)", Column::Ignored},
    {"成交額", Column::Ignored},
    {"涨跌", Column::Ignored},
    {"涨跌额", Column::Ignored},
    {"涨跌幅", Column::Ignored},
    {"升跌", Column::Ignored},
    {"升跌（%）", Column::Ignored},
    {"振幅", Column::Ignored},
    {"换手率", Column::Ignored},
    {"持仓量", Column::Ignored},
    {"量", Column::Ignored},
    {"额", Column::Ignored},
    {"出来高", Column::Ignored},
    {"変化率 %", Column::Ignored},
    {"거래량", Column::Ignored},
    {"변동 %", Column::Ignored},
    {"объём", Column::Ignored},
    {"объем", Column::Ignored},
    {"hac", Column::Ignored},
    {"hacim", Column::Ignored},
    {"volumen", Column::Ignored},
    {"volume (usd)", Column::Ignored},
    // Central and Northern Europe, South-East Asia, the Middle East and Greece.
    {"ngày", Column::Date},
    {"tanggal", Column::Date},
    {"วันที่", Column::Date},
    {"التاريخ", Column::Date},
    {"تاريخ", Column::Date},
    {"תאריך", Column::Date},
    {"ημερομηνία", Column::Date},
    {"dátum", Column::Date},
    {"čas", Column::Time},
    {"idő", Column::Time},
    {"tijd", Column::Time},
    {"tid", Column::Time},
    {"giờ", Column::Time},
    {"waktu", Column::Time},
    {"เวลา", Column::Time},
    {"الوقت", Column::Time},
    {"שעה", Column::Time},
    {"ώρα", Column::Time},
    {"otwarcie", Column::Open},
    {"kurs otwarcia", Column::Open},
    {"otevírací", Column::Open},
    {"otevření", Column::Open},
    {"otevreni", Column::Open},
    {"nyitó", Column::Open},
    {"nyito", Column::Open},
    {"nyitóár", Column::Open},
    {"openen", Column::Open},
    {"opening koers", Column::Open},
    {"öppning", Column::Open},
    {"öppen", Column::Open},
    {"oppning", Column::Open},
    {"mở cửa", Column::Open},
    {"giá mở cửa", Column::Open},
    {"pembukaan", Column::Open},
    {"buka", Column::Open},
    {"เปิด", Column::Open},
    {"ราคาเปิด", Column::Open},
    {"افتتاح", Column::Open},
    {"الافتتاح", Column::Open},
    {"سعر الافتتاح", Column::Open},
    {"פתיחה", Column::Open},
    {"שער פתיחה", Column::Open},
    {"άνοιγμα", Column::Open},
    {"ανοιγμα", Column::Open},
    {"najwyższy", Column::High},
    {"najwyzszy", Column::High},
    {"kurs max", Column::High},
    {"nejvyšší", Column::High},
    {"nejvyssi", Column::High},
    {"legmagasabb", Column::High},
    {"hoog", Column::High},
    {"hoogste", Column::High},
    {"högst", Column::High},
    {"högsta", Column::High},
    {"hogst", Column::High},
    {"cao nhất", Column::High},
    {"giá cao nhất", Column::High},
    {"tertinggi", Column::High},
    {"สูงสุด", Column::High},
    {"ราคาสูงสุด", Column::High},
    {"أعلى", Column::High},
    {"الأعلى", Column::High},
    {"اعلى", Column::High},
    {"גבוה", Column::High},
    {"שער גבוה", Column::High},
    {"υψηλό", Column::High},
    {"υψηλο", Column::High},
    {"najniższy", Column::Low},
    {"najnizszy", Column::Low},
    {"kurs min", Column::Low},
    {"nejnižší", Column::Low},
    {"nejnizsi", Column::Low},
    {"legalacsonyabb", Column::Low},
    {"laag", Column::Low},
    {"laagste", Column::Low},
    {"lägst", Column::Low},
    {"lägsta", Column::Low},
    {"lagst", Column::Low},
    {"thấp nhất", Column::Low},
    {"giá thấp nhất", Column::Low},
    {"terendah", Column::Low},
    {"ต่ำสุด", Column::Low},
    {"ราคาต่ำสุด", Column::Low},
    {"أدنى", Column::Low},
    {"الأدنى", Column::Low},
    {"ادنى", Column::Low},
    {"נמוך", Column::Low},
    {"שער נמוך", Column::Low},
    {"χαμηλό", Column::Low},
    {"χαμηλο", Column::Low},
    {"zamknięcie", Column::Close},
    {"zamkniecie", Column::Close},
    {"kurs zamknięcia", Column::Close},
    {"kurs zamkniecia", Column::Close},
    {"uzavírací", Column::Close},
    {"závěrečná", Column::Close},
    {"zavreni", Column::Close},
    {"zavření", Column::Close},
    {"záró", Column::Close},
    {"zaro", Column::Close},
    {"záróár", Column::Close},
    {"slot", Column::Close},
    {"slotkoers", Column::Close},
    {"stängning", Column::Close},
    {"stangning", Column::Close},
    {"stängningskurs", Column::Close},
    {"đóng cửa", Column::Close},
    {"giá đóng cửa", Column::Close},
    {"penutupan", Column::Close},
    {"tutup", Column::Close},
    {"ปิด", Column::Close},
    {"ราคาปิด", Column::Close},
    {"إغلاق", Column::Close},
    {"الإغلاق", Column::Close},
    {"اغلاق", Column::Close},
    {"سعر الإغلاق", Column::Close},
    {"סגירה", Column::Close},
    {"שער סגירה", Column::Close},
    {"κλείσιμο", Column::Close},
    {"κλεισιμο", Column::Close},
    {"kurs", Column::LastPrice},
    {"senast", Column::LastPrice},
    {"senaste", Column::LastPrice},
    {"terakhir", Column::LastPrice},
    {"ล่าสุด", Column::LastPrice},
    {"آخر سعر", Column::LastPrice},
    {"אחרון", Column::LastPrice},
    {"τελευταία", Column::LastPrice},
    {"wolumen", Column::Ignored},
    {"obrót", Column::Ignored},
    {"obrot", Column::Ignored},
    {"objem", Column::Ignored},
    {"forgalom", Column::Ignored},
    {"volym", Column::Ignored},
    {"omsättning", Column::Ignored},
    {"khối lượng", Column::Ignored},
    {"kl", Column::Ignored},
    {"ปริมาณ", Column::Ignored},
    {"الحجم", Column::Ignored},
    {"حجم", Column::Ignored},
    {"מחזור", Column::Ignored},
    {"όγκος", Column::Ignored},
    {"ογκος", Column::Ignored},
};

// Parts of names that say a price, in the table's languages, and the price they say where
// they say which (Unknown: some price): whole words for the short Latin ones ("min" is not
// "minute"), words that begin so for a few ("highest", "closing"), anywhere in the name for
// the others.
struct PriceStem {
    std::string_view text;
    Column column;
};
constexpr PriceStem kPriceWords[] = {
    {"hi", Column::High},    {"lo", Column::Low},       {"px", Column::Unknown},
    {"max", Column::High},   {"min", Column::Low},      {"hoch", Column::High},
    {"tief", Column::Low},   {"haut", Column::High},    {"bas", Column::Low},
    {"ouv", Column::Open},   {"máx", Column::High},     {"mín", Column::Low},
    {"fech", Column::Close}, {"ultimo", Column::Close}, {"último", Column::Close},
};
constexpr PriceStem kPriceWordStarts[] = {
    {"open", Column::Open},   {"high", Column::High},    {"low", Column::Low},
    {"close", Column::Close}, {"clos", Column::Close},   {"last", Column::Close},
    {"bid", Column::Unknown}, {"settle", Column::Close}, {"ask", Column::Unknown},
};
constexpr PriceStem kPriceStems[] = {
    {"price", Column::Unknown}, {"closing", Column::Close},  {"opening", Column::Open},
    {"abertura", Column::Open}, {"apertura", Column::Open},  {"fechamento", Column::Close},
    {"cierre", Column::Close},  {"chiusura", Column::Close}, {"massim", Column::High},
    {"minim", Column::Low},     {"maxim", Column::High},     {"schluss", Column::Close},
    {"eröffn", Column::Open},   {"ouverture", Column::Open}, {"clôtur", Column::Close},
    {"clotur", Column::Close},  {"dernier", Column::Close},  {"zuletzt", Column::Close},
    {"откр", Column::Open},     {"макс", Column::High},      {"мин", Column::Low},
    {"закр", Column::Close},    {"цен", Column::Unknown},    {"açılış", Column::Open},
    {"yüksek", Column::High},   {"düşük", Column::Low},      {"kapanış", Column::Close},
    {"şimdi", Column::Close},   {"开", Column::Open},        {"高", Column::High},
    {"低", Column::Low},        {"收", Column::Close},       {"价", Column::Unknown},
    {"價", Column::Unknown},    {"値", Column::Unknown},     {"시가", Column::Open},
    {"고가", Column::High},     {"저가", Column::Low},       {"종가", Column::Close},
    {"현재가", Column::Close},
};

// The next code point of UTF-8 text from `i`, and where the one after it starts; the byte
// itself for text that is not UTF-8 there.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    if (length == 1 || i + length > s.size()) {
        ++i;
        return b;
    }
    uint32_t c = b & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t k = 1; k < length; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += length;
    return c;
}

void AppendCodePoint(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The lower case of the letters whose case the table's languages change.
uint32_t Lower(uint32_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c + 0x20;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 0x20;  // Latin-1: À to Þ
    }
    if (c == 0x130) {
        return 'i';  // İ
    }
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
        return c | 1;  // Latin Extended-A pairs, the capital even
    }
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
        return c % 2 == 1 ? c + 1 : c;  // the capital odd
    }
    if (c >= 0x410 && c <= 0x42F) {
        return c + 0x20;  // Cyrillic А to Я
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) {
        return c + 0x20;  // Greek Α to Ω
    }
    if (c == 0x386) {
        return 0x3AC;  // Ά
    }
    if (c >= 0x388 && c <= 0x38A) {
        return c + 0x25;  // Έ Ή Ί
    }
    if (c == 0x38C || c == 0x38E || c == 0x38F) {
        return c + 0x40 - (c == 0x38C ? 0 : 1);  // Ό Ύ Ώ
    }
    if (c >= 0x1EA0 && c <= 0x1EF9) {
        return c | 1;  // Vietnamese letters of Latin Extended Additional, the capital even
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;  // Ѐ to Џ, Ё among them
    }
    return c;
}

bool IsWordLetter(uint32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0xC0;
}

// Blanks as exports write them: the space, the tab, the no-break and the ideographic space.
std::string_view TrimmedWide(std::string_view s) {
    for (;;) {
        const size_t before = s.size();
        s = Trimmed(s);
        for (const std::string_view blank :
             {std::string_view("\xC2\xA0"), std::string_view("\xE3\x80\x80")}) {
            if (s.starts_with(blank)) {
                s.remove_prefix(blank.size());
            }
            if (s.ends_with(blank)) {
                s.remove_suffix(blank.size());
            }
        }
        if (s.size() == before) {
            return s;
        }
    }
}

// What a name's price stems say: whether it names a price, and which where it says.
std::optional<Column> PriceInName(std::string_view name) {
    const std::string folded = FoldedName(name);
    for (const PriceStem& stem : kPriceStems) {
        if (folded.find(stem.text) != std::string::npos) {
            return stem.column;
        }
    }
    auto priceWord = [](std::string_view word) -> std::optional<Column> {
        for (const PriceStem& stem : kPriceWords) {
            if (word == stem.text) {
                return stem.column;
            }
        }
        for (const PriceStem& stem : kPriceWordStarts) {
            if (word.starts_with(stem.text)) {
                return stem.column;
            }
        }
        return std::nullopt;
    };
    // Whole words: runs of letters and digits.
    std::string word;
    for (size_t i = 0; i <= folded.size();) {
        const size_t start = i;
        if (i < folded.size() && IsWordLetter(NextCodePoint(folded, i))) {
            word.append(folded, start, i - start);
            continue;
        }
        if (const std::optional<Column> column = priceWord(word)) {
            return column;
        }
        word.clear();
        if (i == folded.size()) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string FoldedName(std::string_view name) {
    std::string_view s = TrimmedWide(name);
    for (bool changed = true; changed && !s.empty();) {
        changed = false;
        // Quotes and brackets around the whole name: "Close", <CLOSE>.
        for (const auto& [open, close] :
             {std::pair{'"', '"'}, std::pair{'\'', '\''}, std::pair{'<', '>'}}) {
            if (s.size() >= 2 && s.front() == open && s.back() == close) {
                s = TrimmedWide(s.substr(1, s.size() - 2));
                changed = true;
            }
        }
        // A trailing mark of an abbreviation or a footnote: "Máx.", "Adj. Close*".
        while (!s.empty() && (s.back() == '.' || s.back() == '*')) {
            s.remove_suffix(1);
            s = TrimmedWide(s);
            changed = true;
        }
        // A unit in brackets after the name: "收盘价(元)", "Close (USD)", "成交量（手）".
        for (const auto& [open, close] :
             {std::pair{std::string_view("("), std::string_view(")")},
              std::pair{std::string_view("["), std::string_view("]")},
              std::pair{std::string_view("\xEF\xBC\x88"), std::string_view("\xEF\xBC\x89")}}) {
            const size_t at = s.rfind(open);
            if (at != std::string_view::npos && at > 0 && s.ends_with(close)) {
                s = TrimmedWide(s.substr(0, at));
                changed = true;
            }
        }
    }
    std::string folded;
    folded.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        AppendCodePoint(folded, Lower(NextCodePoint(s, i)));
    }
    return folded;
}

Column ColumnNamed(std::string_view name) {
    const std::string folded = FoldedName(name);
    if (folded.empty()) {
        return Trimmed(name).empty() ? Column::RowNumber : Column::Unknown;
    }
    for (const ColumnName& known : kColumnNames) {
        if (folded == known.name) {
            return known.column;
        }
    }
    return Column::Unknown;
}

Column AdjustedPriceNamed(std::string_view name) {
    const std::string folded = FoldedName(name);
    std::string_view rest = folded;
    bool marked = false;
    for (const std::string_view prefix : {"adjusted", "adj"}) {
        if (rest.starts_with(prefix)) {
            rest.remove_prefix(prefix.size());
            marked = true;
            break;
        }
    }
    if (!marked) {
        for (const std::string_view suffix : {"adjusted", "fixed", "adj"}) {
            if (rest.ends_with(suffix)) {
                rest.remove_suffix(suffix.size());
                marked = true;
                break;
            }
        }
    }
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '_' || rest.front() == '.' ||
                             rest.front() == '-')) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '_' || rest.back() == '-')) {
        rest.remove_suffix(1);
    }
    if (!marked || rest.empty()) {
        return Column::Unknown;
    }
    const Column column = ColumnNamed(rest);
    const bool price = column == Column::Open || column == Column::High || column == Column::Low ||
                       column == Column::Close;
    return price ? column : Column::Unknown;
}

bool LooksLikePrice(std::string_view name) {
    return PriceInName(name).has_value();
}

Column PriceNamed(std::string_view name) {
    return PriceInName(name).value_or(Column::Unknown);
}

bool IsVolumeName(std::string_view name) {
    static constexpr std::string_view kVolumes[] = {
        "volume",  "vol",    "vol.",    "tickvol",  "total_volume", "成交量",
        "出来高",  "거래량", "объём",   "объем",    "hacim",        "hac.",
        "volumen", "volym",  "wolumen", "objem",    "forgalom",     "khối lượng",
        "ปริมาณ",   "الحجم",  "όγκος",   "5. volume"};
    const std::string folded = FoldedName(name);
    return std::find(std::begin(kVolumes), std::end(kVolumes), folded) != std::end(kVolumes);
}

std::optional<size_t> FindColumn(const std::vector<Column>& header, Column column) {
    const auto it = std::find(header.begin(), header.end(), column);
    if (it == header.end()) {
        return std::nullopt;
    }
    return static_cast<size_t>(it - header.begin());
}

std::string_view RoleName(Column column) {
    switch (column) {
        case Column::Symbol:
            return "symbol";
        case Column::Name:
            return "name";
        case Column::Date:
            return "date";
        case Column::Time:
            return "time";
        case Column::Open:
            return "open";
        case Column::High:
            return "high";
        case Column::Low:
            return "low";
        case Column::Close:
        case Column::LastPrice:
            return "close";
        case Column::Offset:
            return "offset";
        case Column::Unknown:
        case Column::Ignored:
        case Column::RowNumber:
            break;
    }
    return "";
}

}  // namespace kestova
