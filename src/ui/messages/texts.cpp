// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/error.h"
#include "history/kept_bars.h"
#include "history/market_files.h"
#include "numbers/number_format.h"
#include "ratios/ratio_list.h"
#include "reading/packed_files.h"

namespace kestova::texts {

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

QString PeriodName(const std::optional<Period>& period, const Period& fileBars) {
    if (!period && fileBars.kind == PeriodKind::Minutes) {
        return QStringLiteral("原始K线");
    }
    const Period& p = period.value_or(fileBars);
    switch (p.kind) {
        case PeriodKind::Minutes:
            return QStringLiteral("%1分钟").arg(p.minutes);
        case PeriodKind::Day:
            return QStringLiteral("日线");
        case PeriodKind::Week:
            return QStringLiteral("周线");
        case PeriodKind::Month:
            return QStringLiteral("月线");
        case PeriodKind::Quarter:
            return QStringLiteral("季线");
        case PeriodKind::Year:
            return QStringLiteral("年线");
    }
    return {};
}

QString PeriodsLabel() {
    return QStringLiteral("周期");
}

QString ShowAllBars() {
    return QStringLiteral("适应");
}

QString ShowTheMove() {
    return QStringLiteral("走势");
}

QString Reload() {
    return QStringLiteral("重新载入");
}

QString UndoMove() {
    return QStringLiteral("撤销");
}

QString RedoMove() {
    return QStringLiteral("重做");
}

QString PriceViewTools() {
    return QStringLiteral("走势工具栏");
}

QString Legs() {
    return QStringLiteral("波段");
}

QString MoreCommands() {
    return QStringLiteral("更多命令");
}

QString LegsTip() {
    return QStringLiteral(
        "最近几个波段（最近的一段颜色最深）和它们的价位相交的区域；"
        "单击一个波段，把它作为走势");
}

QString LegsPercent() {
    return QStringLiteral("波段的转折幅度");
}

QString ZoneMembers(const LevelZone& zone, const std::vector<std::string>& labels, int decimals) {
    // The lowest few of a wide zone, and how many it holds in all.
    constexpr size_t kNamed = 4;
    QStringList members;
    for (const ZoneLevel& level : zone.levels) {
        if (static_cast<size_t>(members.size()) == kNamed) {
            members << QStringLiteral("共 %1 个价位").arg(zone.levels.size());
            break;
        }
        members << QStringLiteral("波段%1 %2 %3")
                       .arg(level.leg + 1)
                       .arg(level.ratio < labels.size()
                                ? QString::fromStdString(labels[level.ratio])
                                : QString(),
                            QString::fromStdString(FormatLevel(level.price, decimals)));
    }
    return QStringLiteral("%1 个波段：").arg(zone.legs) + members.join(QStringLiteral("，"));
}

QString MovingAverages() {
    return QStringLiteral("均线");
}

QString OtherSymbols() {
    return QStringLiteral("其他代码…");
}

QString SymbolFilterLabel() {
    return QStringLiteral("输入代码或名称筛选：");
}

QString AutomaticMove() {
    return QStringLiteral("自动走势");
}

QString ModesMenu() {
    return QStringLiteral("计算");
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

QString OpenMarketFolder() {
    return QStringLiteral("打开文件夹…");
}

QString PriceFiles() {
    return QStringLiteral(
        "价格文件 (*.csv *.txt *.tsv *.gz *.zip *.CSV *.TXT *.TSV *.GZ *.ZIP);;所有文件 (*)");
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
    FactsWords words;
    for (const Mode mode : kAllModes) {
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
    return facts ? QString::fromStdString(FactsText(*facts, Facts())) : QString();
}

PictureWords Picture() {
    return {"低", "高", "收盘", "支撑", "阻力", "起点", "破位", "确认", "延伸", "成交量"};
}

QString PriceViewTitle(const QString& file, const QString& symbol) {
    return QStringLiteral("走势 — ") + file + (symbol.isEmpty() ? QString() : u' ' + symbol);
}

namespace {

QString Price(double value, int decimals) {
    return std::isnan(value) ? QStringLiteral("—")
                             : QString::fromStdString(FormatLevel(value, decimals));
}

// A bar's date and prices, as the status line gives them.
QString BarLine(const PriceBarShown& bar, int decimals) {
    return QStringLiteral("%1  开 %2  高 %3  低 %4  收 %5")
               .arg(QString::fromStdString(ShownDate(bar)), Price(bar.open, decimals),
                    Price(bar.high, decimals), Price(bar.low, decimals),
                    Price(bar.close, decimals)) +
           (std::isfinite(bar.volume) ? QStringLiteral("  量 ") + Price(bar.volume, 0) : QString());
}

}  // namespace

QString PickHint(const std::optional<double>& firstPick, int decimals) {
    return firstPick ? QStringLiteral("已选 %1；再点击另一根K线的最高或最低点，Esc 取消")
                           .arg(Price(*firstPick, decimals))
                     : QStringLiteral("点击一根K线的最高或最低点，选出走势的一端");
}

QString CursorHint(const PriceBarShown& bar, bool high, const std::optional<double>& firstPick,
                   bool projectionNext, int decimals) {
    const QString end = high ? QStringLiteral("最高价") : QStringLiteral("最低价");
    if (projectionNext) {
        return BarLine(bar, decimals) + QStringLiteral("；Enter 以这根K线的") + end +
               QStringLiteral("作为投影起点（↑↓ 换最高/最低，Esc 不投影）");
    }
    return BarLine(bar, decimals) +
           (firstPick
                ? QStringLiteral("；已选 ") + Price(*firstPick, decimals) + QStringLiteral("，")
                : QStringLiteral("；")) +
           QStringLiteral("Enter 选这根K线的") + end + QStringLiteral("（↑↓ 换最高/最低）");
}

QString PointerLine(const PriceBarShown& bar, double pointerPrice, int decimals,
                    const std::optional<double>& firstPick) {
    return BarLine(bar, decimals) + QStringLiteral("  指针处 ") + Price(pointerPrice, decimals) +
           (firstPick ? QStringLiteral("；已选 ") + Price(*firstPick, decimals) : QString());
}

QString ProjectionNote(double from, int decimals) {
    return QStringLiteral("投影目标：走势从起点 %1 投影的价位")
        .arg(QString::fromStdString(FormatLevel(from, decimals)));
}

QString RememberedMoveDropped(const QString& lowDate, const QString& highDate) {
    return QStringLiteral(
               "这个文件中 %1 至 %2 "
               "的K线价格与记住的手选走势不同（文件可能已被另一只股票的数据覆盖），"
               "记住的走势已作废，现显示自动走势。")
        .arg(lowDate, highDate);
}

QString ProjectionHint() {
    return QStringLiteral("已选出走势；再点击一根K线的最高或最低点作为投影起点，Esc 不投影");
}

QString ProjectionBeforeMoveEnd() {
    return QStringLiteral("投影起点不能早于走势的后一端，请选那根K线或之后的K线，Esc 不投影");
}

QString SameBarPicked() {
    return QStringLiteral("两端不能是同一根K线，请选另一根K线的最高或最低点，Esc 取消");
}

QString RefusedList(const QString& list) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        const char16_t c = list[i].unicode();
        const bool fullWidth = c == u'，' || c == u'．' || c == u'／' || (c >= u'０' && c <= u'９');
        if (fullWidth) {
            const QChar half(static_cast<char16_t>(c - 0xFEE0));
            return QStringLiteral("第%1个字符“%2”是全角字符，请改用半角的“%3”。")
                .arg(i + 1)
                .arg(list[i])
                .arg(half);
        }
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
    return QString::fromStdString(path) +
           QStringLiteral(
               " 第%1行的比例列表中有一个 NUL 字节，它后面的内容会被丢掉。"
               "请在“设置”中重新保存比例列表")
               .arg(line);
}

QString PictureName(const std::optional<MoveFacts>& facts) {
    if (!facts) {
        return QStringLiteral("levels");
    }
    QString name = QStringLiteral("黄金分割");
    if (facts->source) {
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

QString ReadInDateFormat(const QString& file, long line, const QString& date,
                         const std::string& format) {
    // The format in the words of the day-order question: 年/日/月 for %y/%d/%m.
    QString words;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            words += QChar(format[i]);
            continue;
        }
        switch (format[++i]) {
            case 'Y':
            case 'y':
                words += QStringLiteral("年");
                break;
            case 'm':
            case 'b':
                words += QStringLiteral("月");
                break;
            case 'd':
                words += QStringLiteral("日");
                break;
            case 'H':
            case 'I':
                words += QStringLiteral("时");
                break;
            case 'M':
                words += QStringLiteral("分");
                break;
            case 'S':
                words += QStringLiteral("秒");
                break;
            case 'p':
                words += QStringLiteral("上午/下午");
                break;
            default:
                words += QLatin1Char('%');
                words += QChar(format[i]);
        }
    }
    return QStringLiteral(
               "价格文件 %1 第%2行的日期“%3”按常见的日期格式读不通，前面各行的日期也可能读错了；"
               "按“%4”（%5）读，这个文件开头各行的日期都读得通，而且前后次序一致。"
               "要按这种格式读取吗？")
        .arg(file)
        .arg(line)
        .arg(date, words, QString::fromStdString(format));
}

QString UseDateFormat() {
    return QStringLiteral("按此格式读取");
}

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// A column's role as the window calls it.
QString ColumnName(const std::string& column) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"date", "日期"},  {"time", "时间"},    {"open", "开盘价"}, {"high", "最高价"},
        {"low", "最低价"}, {"close", "收盘价"}, {"symbol", "代码"}, {"offset", "附加点"},
    };
    for (const auto& [role, name] : kNames) {
        if (column == role) {
            return QString::fromUtf8(name);
        }
    }
    return Text(column);
}

// The system's reason a file cannot be read, in the window's words where it knows them.
QString SystemReason(const std::string& reason) {
    static const std::pair<const char*, const char*> kReasons[] = {
        {"No such file or directory", "文件不存在"},
        {"Permission denied", "没有读取这个文件的权限"},
        {"Is a directory", "这是一个文件夹"},
        {"not a regular file", "这不是普通文件（可能是管道或设备）"},
        {"the file was cut short while it was read", "读取时文件被截短了"},
        {"the packed file is damaged or cut short", "压缩文件已损坏或不完整"},
        {kEncryptedMember, "压缩包中的这个文件有密码保护，本程序不读取加密文件"},
        {kLinkLeadsNowhere, "这是一个指向不存在位置的链接"},
        {kLinkLoop, "这是一个指回本文件夹的链接（循环）"},
        {"folders nested more than 32 deep", "文件夹嵌套超过 32 层"},
        {"Input/output error", "读取出错（输入/输出错误）"},
        {"File name too long", "文件名太长"},
        {"Too many levels of symbolic links", "符号链接层数太多"},
    };
    for (const auto& [english, chinese] : kReasons) {
        if (reason == english) {
            return QString::fromUtf8(chinese);
        }
    }
    if (reason.starts_with("the file is not valid ")) {
        return QStringLiteral("文件不是有效的文本");
    }
    return Text(WithFinalPeriod(reason));
}

// What a file that is no text is, in the window's words.
QString WhatFileIs(const std::string& key) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"gzip", "gzip 压缩文件"},
        {"zip", "zip 压缩文件（.xlsx 表格也是这种文件，请先另存为 CSV）"},
        {"xls", "Office 文档（.xls 表格，请先另存为 CSV）"},
        {"pdf", "PDF 文档"},
        {"png", "PNG 图片"},
        {"jpeg", "JPEG 图片"},
        {"7z", "7-Zip 压缩文件"},
        {"rar", "RAR 压缩文件"},
        {"bzip2", "bzip2 压缩文件"},
        {"xz", "xz 压缩文件"},
        {"sqlite", "SQLite 数据库"},
        {"parquet", "Parquet 文件"},
    };
    for (const auto& [kind, words] : kKinds) {
        if (key == kind) {
            return QString::fromUtf8(words);
        }
    }
    return QStringLiteral("二进制数据");
}

// What is wrong with a bad row, in the window's words.
QString RowReason(const Error& row) {
    const ErrorFacts& f = row.Facts();
    switch (f.problem) {
        case RowProblem::TooManyFields:
            return QStringLiteral("这一行的字段比表头多");
        case RowProblem::TooFewFields:
            return QStringLiteral("这一行的字段比表头少");
        case RowProblem::RepeatedDate:
            return QStringLiteral("日期 %1 与上一行相同").arg(Text(f.found));
        case RowProblem::NotADate:
            return QStringLiteral("“%1”不是日期").arg(Text(f.found));
        case RowProblem::NotANumber:
            return QStringLiteral("%1“%2”不是数字").arg(ColumnName(f.column), Text(f.found));
        case RowProblem::Missing:
            return QStringLiteral("缺少%1").arg(ColumnName(f.column));
        case RowProblem::NotInEncoding:
            return QStringLiteral("这一行的文字编码与文件其他部分不同");
        case RowProblem::Overlong:
            return QStringLiteral("这一行超过 1 MiB");
        case RowProblem::HighBelowLow:
            return QStringLiteral("最高价低于最低价");
        case RowProblem::CloseOutsideRange:
            return QStringLiteral("收盘价 %1 不在最低价与最高价之间").arg(Text(f.found));
        case RowProblem::OutOfOrder:
            return QStringLiteral("日期 %1 没有按时间顺序排列").arg(Text(f.found));
        case RowProblem::NotTogether:
            return QStringLiteral("代码 %1 的各行没有排在一起").arg(Text(f.found));
        case RowProblem::NotAbove0:
            return QStringLiteral("%1是 %2，价格必须大于0")
                .arg(ColumnName(f.column), Text(f.found));
        case RowProblem::Other:
            break;
    }
    return Text(WithFinalPeriod(row.Message()));
}

QString Quoted(const std::vector<std::string>& names) {
    QStringList quoted;
    for (const std::string& name : names) {
        quoted << QStringLiteral("“%1”").arg(Text(name));
    }
    return quoted.join(QStringLiteral("、"));
}

}  // namespace

QString ColumnRolesTitle() {
    return QStringLiteral("指定各列的用途");
}

QString ColumnRolesIntro(const QString& file) {
    return QStringLiteral(
               "%1 的前几行如下。请在每一列上方选出它的用途（至少要有日期和收盘价；"
               "最高价和最低价要么都有，要么都没有），文字显示不对时换一种编码，再按“读取”。"
               "所选会为这个文件记住。")
        .arg(file);
}

QString OfferColumnRoles() {
    return QStringLiteral("也可以逐列指定日期、价格等用途后再读取这个文件。");
}

QString GiveColumnRoles() {
    return QStringLiteral("指定各列…");
}

QString ColumnEncodingLabel() {
    return QStringLiteral("文字编码(&E)：");
}

QString EncodingShown(const QString& name) {
    return QStringLiteral("按文件内容判断（%1）").arg(name);
}

QString ReadWithColumns() {
    return QStringLiteral("读取");
}

QString ColumnNumber(int number) {
    return QStringLiteral("第%1列").arg(number);
}

QString ColumnRoleName(std::string_view role) {
    if (role == "date") {
        return QStringLiteral("日期");
    }
    if (role == "time") {
        return QStringLiteral("时间");
    }
    if (role == "open") {
        return QStringLiteral("开盘");
    }
    if (role == "high") {
        return QStringLiteral("最高");
    }
    if (role == "low") {
        return QStringLiteral("最低");
    }
    if (role == "close") {
        return QStringLiteral("收盘");
    }
    if (role == "volume") {
        return QStringLiteral("成交量");
    }
    return QStringLiteral("不用");
}

QString NotInEncoding(const QString& name) {
    return QStringLiteral("文件的前几行不是 %1 编码的文字，仍按原来的编码显示。").arg(name);
}

QString ColumnRoleProblem(std::string_view role, size_t count) {
    const QString name = ColumnRoleName(role);
    return count == 0 ? QStringLiteral("还没有选出“%1”列。").arg(name)
                      : QStringLiteral("“%1”选了 %2 列，只能选一列。").arg(name).arg(count);
}

QString HighWithoutLow() {
    return QStringLiteral("最高价和最低价要么都选，要么都不选。");
}

QString AlertsTitle() {
    return QStringLiteral("价位提醒");
}

QString AlertsSet() {
    return QStringLiteral("已设的提醒（取消勾选即删除）：");
}

QString NoNewAlert() {
    return QStringLiteral("（不新增）");
}

QString AlertLevelLabel() {
    return QStringLiteral("价位(&L)：");
}

QString AlertKindLabel() {
    return QStringLiteral("条件(&K)：");
}

QString AlertPercentLabel() {
    return QStringLiteral("接近范围(&P)：");
}

QString AlertKindName(AlertKind kind) {
    switch (kind) {
        case AlertKind::CrossUp:
            return QStringLiteral("上穿");
        case AlertKind::CrossDown:
            return QStringLiteral("下穿");
        case AlertKind::Near:
            return QStringLiteral("接近");
    }
    return {};
}

QString AlertName(const LevelAlert& alert) {
    QString name = Text(alert.ratio) + u' ' + AlertKindName(alert.kind);
    if (alert.kind == AlertKind::Near) {
        name += QStringLiteral(" %1%").arg(Text(ShortestText(alert.percent)));
    }
    return name;
}

QString AlertsCommand() {
    return QStringLiteral("提醒…");
}

QString FiredAlertsCommand() {
    return QStringLiteral("提醒记录");
}

QString AlertFiredTitle(const QString& symbol, const FiredAlert& fired) {
    return QStringLiteral("%1 %2").arg(symbol, AlertName(fired.alert));
}

QString AlertFiredBody(const FiredAlert& fired, int decimals) {
    return QStringLiteral("价位 %1，收盘 %2（%3）")
        .arg(Text(FormatLevel(fired.level, decimals)), Text(FormatLevel(fired.close, decimals)),
             Text(fired.date));
}

QString NoNotificationService() {
    return QStringLiteral("桌面没有通知服务：提醒只记在“提醒记录”里，并在走势窗口的状态栏显示。");
}

QString NoAlertFired() {
    return QStringLiteral("还没有提醒触发。");
}

QString StatsTitle() {
    return QStringLiteral("统计");
}

QString StatsPercentLabel() {
    return QStringLiteral("折返幅度(&Z)：");
}

QString StatsHistogram() {
    return QStringLiteral("回撤深度分布");
}

QString StatsSummary(long retracements, const std::optional<double>& medianDepth) {
    QString text = QStringLiteral("已确认的回撤 %1 次").arg(retracements);
    if (medianDepth) {
        text += QStringLiteral("，深度中位数 %1").arg(Text(FormatLevelUpTo(*medianDepth, 3)));
    }
    return text + QStringLiteral("（容差 0.02）");
}

QStringList StatsColumns() {
    return {QStringLiteral("比例"), QStringLiteral("到达"), QStringLiteral("守住"),
            QStringLiteral("跌破"), QStringLiteral("守住率")};
}

QString StatsCommand() {
    return QStringLiteral("统计");
}

QString SymbolRow(const SymbolName& symbol, const SymbolSummary* summary) {
    QString row = Text(symbol.symbol);
    if (!symbol.name.empty()) {
        row += QStringLiteral("  ") + Text(symbol.name);
    }
    if (!symbol.formerNames.empty()) {
        QStringList former;
        for (const std::string& name : symbol.formerNames) {
            former << Text(name);
        }
        row += QStringLiteral("（曾用名 %1）").arg(former.join(QStringLiteral("、")));
    }
    if (summary) {
        // As trading software lists a market: the last price, its change, and the nearest
        // level of its move with how far it stands.
        const auto percent = [](double value) {
            return QString::fromStdString(
                       std::string(value > 0 ? "+" : "").append(FormatLevelUpTo(value, 2))) +
                   u'%';
        };
        row +=
            QStringLiteral("　%1　%2")
                .arg(Text(FormatLevelUpTo(summary->lastClose, 4)), percent(summary->changePercent));
        if (!summary->nearestRatio.empty()) {
            row += QStringLiteral("　%1 %2").arg(Text(summary->nearestRatio),
                                                 percent(summary->nearestPercent));
        }
    }
    return row;
}

QString Reloaded(long added, long bars) {
    if (added > 0) {
        return QStringLiteral("文件已更新：新增 %1 根K线").arg(added);
    }
    return added < 0 ? QStringLiteral("文件已改写：现有 %1 根K线").arg(bars)
                     : QStringLiteral("文件已改写，K线数目不变");
}

QString ReloadFailed(const QString& why) {
    return QStringLiteral("文件改写后暂时无法读取，仍显示上次读取的K线：") + why;
}

QString EarlierBarsLeftOut(long bars) {
    return QStringLiteral("（较早的 %1 根K线未载入，最多保留 %2 根）")
        .arg(Text(FormatLevel(static_cast<double>(bars))))
        .arg(Text(FormatLevel(static_cast<double>(kWindowBars))));
}

QString RowsSkipped(long rows, const Error& first) {
    return QStringLiteral("读取价格文件 %1 时跳过了 %2 行有错的数据（第一处在第%3行：%4）。")
        .arg(Text(std::filesystem::path(first.Facts().file).filename().string()))
        .arg(rows)
        .arg(first.Facts().line)
        .arg(RowReason(first));
}

namespace {

// A file that is no price text: what it is instead, and what to do.
QString NotTextFailed(const ErrorFacts& f, const QString& file) {
    if (f.found == "json-damaged") {
        return QStringLiteral(
                   "%1 看起来是 JSON 文件，但内容不完整或已损坏。请重新导出，"
                   "或导出为 CSV 文件。")
            .arg(file);
    }
    if (f.found == "json-no-table") {
        return QStringLiteral(
                   "%1 是 JSON 文件，但其中没有K线表（日期和价格的记录）。"
                   "请把行情导出为 CSV 文件。")
            .arg(file);
    }
    if (f.found == "json-too-large") {
        return QStringLiteral(
                   "%1 是超过 64 MB 的 JSON 文件，只能整体读取。"
                   "请把行情导出为 CSV 文件。")
            .arg(file);
    }
    return QStringLiteral("%1 不是文本格式的价格文件，而是%2。").arg(file, WhatFileIs(f.found));
}

// Text in no encoding the reader took: the encodings that read it, where it tried some.
QString EncodingFailed(const ErrorFacts& f, const QString& file) {
    QStringList reading;
    for (const std::string& name : f.names) {
        reading << Text(name);
    }
    return QStringLiteral(
               "价格文件 %1 第%2行的文字编码认不出来：它既不是 UTF-8，也不是 "
               "GB18030（GBK）。%3")
        .arg(file)
        .arg(f.line)
        .arg(reading.isEmpty() ? QStringLiteral("请用导出它的软件另存为 UTF-8 或 GBK 编码的文本。")
             : reading.size() == 1
                 ? QStringLiteral("按 %1 编码可以读通这个文件。").arg(reading[0])
                 : QStringLiteral("按 %1 编码都可以读通这个文件，请选其中正确的一种。")
                       .arg(reading.join(QStringLiteral(" 或 "))));
}

}  // namespace

QString HistoryFailed(const Error& error) {
    const ErrorFacts& f = error.Facts();
    const QString file = Text(f.file);
    switch (error.Kind()) {
        case ErrorKind::CannotRead:
            return QStringLiteral("无法读取价格文件 %1：%2。").arg(file, SystemReason(f.detail));
        case ErrorKind::NotText:
            return NotTextFailed(f, file);
        case ErrorKind::Encoding:
            return EncodingFailed(f, file);
        case ErrorKind::NoBars:
            return f.found.empty() ? QStringLiteral("价格文件 %1 中没有一根K线。").arg(file)
                                   : QStringLiteral("价格文件 %1 中没有代码 %2 的K线。")
                                         .arg(file, Text(f.found));
        case ErrorKind::BadRow:
            return QStringLiteral("价格文件 %1 第%2行有错：%3。")
                .arg(file)
                .arg(f.line)
                .arg(RowReason(error));
        case ErrorKind::DayOrderUnknown:
            return QStringLiteral(
                       "价格文件 %1 中的日期（从 %2 起）既可能是“月/日/年”，也可能是"
                       "“日/月/年”，无法确定是哪一种。")
                .arg(file, Text(f.found));
        case ErrorKind::NoHeader:
            if (f.names.empty()) {
                return QStringLiteral(
                           "价格文件 %1 中找不到表头：表头要写明日期和收盘价两列（例如 "
                           "日期、开盘、最高、最低、收盘）。")
                    .arg(file);
            }
            return QStringLiteral(
                       "价格文件 %1 第%2行不是能认出的表头：%3。表头要写明日期和收盘价"
                       "两列（例如 日期、开盘、最高、最低、收盘）。")
                .arg(file)
                .arg(f.line)
                .arg(Quoted(f.names));
        case ErrorKind::UnknownColumns:
            return QStringLiteral(
                       "价格文件 %1 第%2行的表头中，%3 像是价格列，但认不出是哪一种价格。"
                       "请把表头改成 日期、开盘、最高、最低、收盘 这样的列名。")
                .arg(file)
                .arg(f.line)
                .arg(Quoted(f.names));
        case ErrorKind::HalfRange:
            return QStringLiteral(
                       "价格文件 %1 的表头只有%2，没有%3：最高价和最低价要么都有，要么都没有"
                       "（只有收盘价的文件）。")
                .arg(file, f.found == "high" ? QStringLiteral("最高价") : QStringLiteral("最低价"),
                     f.found == "high" ? QStringLiteral("最低价") : QStringLiteral("最高价"));
        case ErrorKind::SwappedColumns:
            if (f.names.empty()) {
                return QStringLiteral(
                           "价格文件 %1 的各列数值与表头所写的不符：许多行的收盘价或开盘价不在"
                           "最低价与最高价之间。请检查表头的列名与数据是否对应。")
                    .arg(file);
            }
            return QStringLiteral(
                       "价格文件 %1 中 %2 这几列的数值看起来对调了：许多行的收盘价或开盘价不在"
                       "最低价与最高价之间。请检查表头的列名与数据是否对应。")
                .arg(file, Quoted(f.names));
        case ErrorKind::SeveralSeries: {
            const bool named = std::none_of(f.names.begin(), f.names.end(),
                                            [](const std::string& n) { return n.empty(); });
            return QStringLiteral(
                       "价格文件 %1 第%2行：表中并排放着 %3 个品种的行情%4，"
                       "一个文件只能当作一个品种读取。请把每个品种另存为一个文件，"
                       "或用“指定各列…”只选其中一个品种的各列。")
                .arg(file)
                .arg(f.line)
                .arg(Text(f.found),
                     named ? QStringLiteral("（%1）").arg(Quoted(f.names)) : QString());
        }
        case ErrorKind::LogNeedsPrices:  // a history's prices are above 0
        case ErrorKind::SymbolInTwoFiles:
            return QStringLiteral(
                       "%1 中的代码在前面的文件里已经有了：一个代码的K线只能来自市场中的一个文件。"
                       "请删除或移走重复的文件。")
                .arg(file);
        case ErrorKind::Cancelled:  // never said: the user asked for another file
        case ErrorKind::Usage:
        case ErrorKind::Other:
            break;
    }
    return QStringLiteral("无法从价格文件 %1 找出走势：").arg(file) +
           Text(WithFinalPeriod(error.Message()));
}

}  // namespace kestova::texts
