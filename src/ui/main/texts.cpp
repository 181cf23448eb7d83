// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts.h"

#include <cmath>
#include <filesystem>

#include "error.h"
#include "numbers/number_format.h"
#include "ratios/ratio_list.h"

namespace kestova::texts {

// These captions go beyond the menu: Facts() copies them into the facts line and PictureName()
// ends a picture's offered name with one, so rewording a caption changes those too.
QString ModeCaption(Mode mode) {
    switch (mode) {
        case Mode::Rise:
            return QStringLiteral("低点上涨");
        case Mode::Fall:
            return QStringLiteral("高点下跌");
        case Mode::Rebound:
            return QStringLiteral("反弹阻力");
        case Mode::Pullback:
            return QStringLiteral("回调支撑");
    }
    // Reached only by a value outside the four cases, which gives an empty caption. The switch has
    // no default, so a compiler that checks enum switches can point here when a mode is added.
    return {};
}

QString CopyValues() {
    return QStringLiteral("复制数值");
}

QString CopyPicture() {
    return QStringLiteral("复制图片");
}

QString SavePicture() {
    return QStringLiteral("保存图片…");
}

QString FitAllLevels() {
    return QStringLiteral("显示全部价位");
}

QString OtherSymbols() {
    return QStringLiteral("其他代码");
}

QString MoreSymbols(size_t listed) {
    // %1 takes the number of symbols listed, not the number left out.
    return QStringLiteral("（只列出前 %1 个代码）").arg(listed);
}

QString LogScale() {
    return QStringLiteral("对数");
}

QString LogNeedsPrices() {
    return QStringLiteral("对数价位要求低点和高点都大于0");
}

QString OpenHistory() {
    return QStringLiteral("打开价格文件…");
}

QString RecentFiles() {
    return QStringLiteral("最近打开");
}

QString ClearRecentFiles() {
    return QStringLiteral("清除列表");
}

QString PriceFiles() {
    // Qt's filter syntax: ";;" parts one file type from the next and the patterns stand in the
    // brackets. Both letter cases are listed because matching may be case-sensitive, so a new
    // extension needs both.
    return QStringLiteral("价格文件 (*.csv *.txt *.tsv *.CSV *.TXT *.TSV);;所有文件 (*)");
}

QString RecentFileGone(const QString& path) {
    return QStringLiteral("找不到文件 %1，已从最近打开中移除。").arg(path);
}

QString LevelChartName() {
    return QStringLiteral("黄金分割价位");
}

QString ShowPriceView() {
    return QStringLiteral("显示走势");
}

FactsWords Facts() {
    // Built anew on each call. The fields are std::string, so the captions are converted to UTF-8
    // here, and FactsLine() turns the finished line back into a QString.
    FactsWords words;
    for (const Mode mode : kAllModes) {
        // The mode's enum value is the index, so the values in kAllModes must stay within the
        // bounds of this array.
        words.modes[static_cast<size_t>(mode)] = ModeCaption(mode).toStdString();
    }
    words.low = "低点";
    words.high = "高点";
    words.offset = "附加点";
    words.file = "文件";
    words.symbol = "代码";
    words.lowDate = "低点日期";
    words.highDate = "高点日期";
    words.log = "对数";
    words.projection = "投影";
    words.from = "起点";
    return words;
}

QString FactsLine(const std::optional<MoveFacts>& facts) {
    // Without facts the result is an empty string, so a caller needs no check of its own before
    // showing the line.
    return facts ? QString::fromStdString(FactsText(*facts, Facts())) : QString();
}

PictureWords Picture() {
    // Filled by position: the order here must follow the order of the fields in PictureWords. Two
    // words swapped would still compile and mislabel the picture.
    return {"低", "高", "收盘", "支撑", "阻力"};
}

QString PriceViewTitle(const QString& file, const QString& symbol) {
    return QStringLiteral("走势 — ") + file + (symbol.isEmpty() ? QString() : u' ' + symbol);
}

namespace {

QString Price(double value) {
    // NaN stands for a price that is not there and shows as a dash, so the test must come before
    // FormatLevel. A bar without an open still keeps its place for it in BarLine().
    return std::isnan(value) ? QStringLiteral("—") : QString::fromStdString(FormatLevel(value));
}

}  // namespace

QString PickHint(const std::optional<double>& firstPick) {
    // The optional decides which half of the pick is asked for: with a first price the hint
    // repeats it and offers Esc, without one it asks for the first end.
    return firstPick ? QStringLiteral("已选 %1；再点击另一根K线的最高或最低点，Esc 取消")
                           .arg(Price(*firstPick))
                     : QStringLiteral("点击一根K线的最高或最低点，选出走势的一端");
}

namespace {

// A bar's date and prices, as the status line gives them.
QString BarLine(const PriceBarShown& bar) {
    // The four prices and the date are put in by a single arg() call, which replaces all places in
    // one pass, so text put in for one place is not searched for the next.
    return QStringLiteral("%1  开 %2  高 %3  低 %4  收 %5")
        .arg(QString::fromStdString(bar.date), Price(bar.open), Price(bar.high), Price(bar.low),
             Price(bar.close));
}

}  // namespace

QString CursorHint(const PriceBarShown& bar, bool high, const std::optional<double>& firstPick) {
    const QString end = high ? QStringLiteral("最高价") : QStringLiteral("最低价");
    return BarLine(bar) +
           (firstPick ? QStringLiteral("；已选 ") + Price(*firstPick) + QStringLiteral("，")
                      : QStringLiteral("；")) +
           QStringLiteral("Enter 选这根K线的") + end + QStringLiteral("（↑↓ 换最高/最低）");
}

QString PointerLine(const PriceBarShown& bar, double pointerPrice, int decimals,
                    const std::optional<double>& firstPick) {
    // The pointer's price is formatted with the caller's number of decimals, as it is worked out
    // from a position in the plot. The bar's own prices go through Price() and take no such
    // number.
    return BarLine(bar) + QStringLiteral("  指针处 ") +
           QString::fromStdString(FormatLevel(pointerPrice, decimals)) +
           (firstPick ? QStringLiteral("；已选 ") + Price(*firstPick) : QString());
}

QString ProjectionHint() {
    return QStringLiteral("已选出走势；再点击一根K线的最高或最低点作为投影起点，Esc 不投影");
}

QString SameBarPicked() {
    return QStringLiteral("两端不能是同一根K线，请选另一根K线的最高或最低点，Esc 取消");
}

QString RefusedList(const QString& list) {
    // Looks for the first character that is not part of a plain list. If it is one of the
    // full-width ones below, it is named with its place; if it is another, or the list is empty or
    // has none, the general message is returned.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const char16_t c = list[i].unicode();
        // This test must come before the one for plain characters, which stops at 128 and above
        // and so would end the loop at every full-width character.
        const bool fullWidth = c == u'，' || c == u'．' || c == u'／' || (c >= u'０' && c <= u'９');
        if (fullWidth) {
            // Full-width forms lie 0xFEE0 above their ASCII counterparts: "，" is U+FF0C, and
            // 0xFF0C - 0xFEE0 = 0x2C, the plain comma. This holds for the point, the slash and the
            // digits too, so a character added to fullWidth must keep that distance.
            const QChar half(static_cast<char16_t>(c - 0xFEE0));
            return QStringLiteral("第%1个字符“%2”是全角字符，请改用半角的“%3”。")
                .arg(i + 1)
                .arg(list[i])
                .arg(half);
        }
        // The range is checked before the cast to char, which would otherwise cut a wide character
        // down to a false match: U+0130 would become 0x30, the digit 0.
        if (c >= 128 || kRatioCharacters.find(static_cast<char>(c)) == std::string_view::npos) {
            break;  // another character comes first: the general message
        }
    }
    return QStringLiteral("所输数据有错误，请重新设置");
}

QString NoCalculator() {
    return QStringLiteral("没有找到计算器程序，无法启动计算器。");
}

QString NulInStoredList(const std::string& path, long line) {
    // The path is joined on rather than passed through arg(), and arg() applies only to the
    // literal after the plus sign. A path that itself contains "%1" therefore stays as it is.
    return QString::fromStdString(path) +
           QStringLiteral(
               " 第%1行的比例列表中有一个 NUL 字节，它后面的内容会被丢掉。"
               "请在“设置”中重新保存比例列表")
               .arg(line);
}

QString PictureName(const std::optional<MoveFacts>& facts) {
    // With nothing computed the name is a fixed one, since there is neither a file nor a mode to
    // name it after.
    if (!facts) {
        return QStringLiteral("levels");
    }
    QString name = QStringLiteral("黄金分割");
    if (facts->source) {
        // A history's file replaces the general name, without its folder and last extension:
        // "/data/gold.csv" with symbol "XAU" and Mode::Rise gives "gold XAU 低点上涨". Levels without
        // a source give "黄金分割 低点上涨".
        name = QString::fromStdString(std::filesystem::path(facts->source->file).stem().string());
        if (!facts->source->symbol.empty()) {
            name += u' ' + QString::fromStdString(facts->source->symbol);
        }
    }
    return name + u' ' + ModeCaption(facts->mode);
}

QString PngPictures() {
    return QStringLiteral("PNG 图片 (*.png)");
}

QString JpegPictures() {
    return QStringLiteral("JPEG 图片 (*.jpg *.jpeg)");
}

QString ReplaceFile(const QString& path) {
    return QStringLiteral("%1 已经存在。要替换它吗？").arg(path);
}

QString Replace() {
    return QStringLiteral("替换");
}

QString WhichDayOrder(const QString& file, const QString& date) {
    // The two orders quoted here are worded exactly as the answers MonthFirst() and DayFirst()
    // return, so the user can match question and answer; change them together.
    return QStringLiteral(
               "价格文件 %1 中的日期（从 %2 起）既可能是“月/日/年”，也可能是“日/月/年”。"
               "这个文件的日期是哪一种？")
        .arg(file, date);
}

QString MonthFirst() {
    return QStringLiteral("月/日/年");
}

QString DayFirst() {
    return QStringLiteral("日/月/年");
}

QString RowsSkipped(long rows, long firstLine, const QString& firstWhy) {
    return QStringLiteral("读取价格文件时跳过了 %1 行有错的数据（第一处在第%2行：%3）。")
        .arg(rows)
        .arg(firstLine)
        .arg(firstWhy);
}

QString HistoryFailed(const Error& error) {
    const std::vector<std::string>& d = error.Details();
    auto detail = [&](size_t i) { return QString::fromStdString(i < d.size() ? d[i] : ""); };
    // The reader's own words, where they are kept, end as the error box ends a message.
    auto english = [](const std::string& text) {
        return QString::fromStdString(WithFinalPeriod(text));
    };
    switch (error.Kind()) {
        case ErrorKind::CannotRead:
            return QStringLiteral("无法读取价格文件 %1：%2").arg(detail(0), english(d.at(1)));
        case ErrorKind::NoBars:
            return QStringLiteral("价格文件 %1 中没有一根K线。").arg(detail(0));
        case ErrorKind::BadRow:
            return QStringLiteral("价格文件 %1 第%2行有错：%3")
                .arg(detail(0), detail(1), english(d.at(2)));
        case ErrorKind::DayOrderUnknown:
            return QStringLiteral(
                       "价格文件 %1 中的日期（从 %2 起）既可能是“月/日/年”，也可能是"
                       "“日/月/年”，无法确定是哪一种。")
                .arg(detail(0), detail(1));
        case ErrorKind::NoHeader:
            return QStringLiteral(
                       "价格文件 %1 第%2行不是能认出的表头：%3。表头要写明日期和收盘价"
                       "两列（例如 日期、开盘、最高、最低、收盘）。")
                .arg(detail(0), detail(1), detail(3));
        case ErrorKind::LogNeedsPrices:  // a history's prices are above 0
        case ErrorKind::Other:
            break;
    }
    return QStringLiteral("无法从价格文件找出走势：") + english(error.Message());
}

}  // namespace kestova::texts
