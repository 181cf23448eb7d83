// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string_view>

#include "history/market_files.h"
#include "picture/price_picture.h"
#include "ratios/alerts.h"
#include "ratios/levels.h"
#include "session/market_summary.h"
#include "session/session.h"
#include "swings/confluence.h"
#include "swings/periods.h"

namespace kestova {

class Error;

// The main window's own words, in one place: what its menus, charts, price view and messages
// say. The messages the program has always shown stay as they are where they are shown.
namespace texts {

// The calculation menu's captions.
QString ModeCaption(Mode mode);

// The charts' context menu.
QString CopyValues();
QString CopyPicture();
QString SavePicture();
QString ShowPriceView();
// The level chart's name for a screen reader.
QString LevelChartName();
QString OpenHistory();
// The charts' command that opens a folder of exports, one file a symbol, as a market.
QString OpenMarketFolder();
// The charts' choice of log levels.
QString LogScale();
// Log levels of a low or a high at or below 0.
QString LogNeedsPrices();
// The price view's list of the other symbols of a file of many, and what it leaves out.
QString OtherSymbols();
// The symbol picker's filter.
QString SymbolFilterLabel();
// The price view's command that goes back from a move picked by hand to the one read.
QString AutomaticMove();
// The price view's menu of the four modes.
QString ModesMenu();
// The price view's choice of an axis that takes in every level.
QString FitAllLevels();
// The price view's switch of the moving averages.
QString MovingAverages();
// The zigzag's last legs and the zones where their levels meet, and the turn that makes a leg.
QString Legs();
QString LegsTip();
QString LegsPercent();
// The price view's tool bar's button for the commands it folds away.
QString MoreCommands();
// The levels of a zone where legs meet, as the crosshair names them: "3 个波段：波段1 0.618 …".
QString ZoneMembers(const LevelZone& zone, const std::vector<std::string>& labels, int decimals);
// A period of bars as Chinese trading software names it (日线, 周线, 60分钟); the file's own
// bars (nothing) as their period, or 原始K线 for intraday ones.
QString PeriodName(const std::optional<Period>& period, const Period& fileBars);
QString PeriodsLabel();
// The price view's tool bar and its commands: every bar shown, the move's stretch shown, the
// file read again, a change of the move undone and redone.
QString PriceViewTools();
QString ShowAllBars();
QString ShowTheMove();
QString Reload();
QString UndoMove();
QString RedoMove();
QString RecentFiles();
QString ClearRecentFiles();
// The open dialog's file types.
QString PriceFiles();
// A recent file that is there no longer.
QString RecentFileGone(const QString& path);

// The words of the facts line that heads copied values and captions pictures.
FactsWords Facts();
// The facts line, empty while nothing is computed.
QString FactsLine(const std::optional<MoveFacts>& facts);
// The words the price view prints in its picture.
PictureWords Picture();
// The price view's title: "走势 — <file>", and the symbol of a file of many.
QString PriceViewTitle(const QString& file, const QString& symbol);

// The price view's status line: what a click does next, with the first end picked so far;
// prices with `decimals` places (those of the file's prices).
QString PickHint(const std::optional<double>& firstPick, int decimals);
// The same with the keyboard's cursor on a bar, at its high or its low; `projectionNext`: the
// next pick sets the price the move is projected from.
QString CursorHint(const PriceBarShown& bar, bool high, const std::optional<double>& firstPick,
                   bool projectionNext, int decimals);
// The same with the pointer over a bar: its date and prices, and the price at the pointer.
QString PointerLine(const PriceBarShown& bar, double pointerPrice, int decimals,
                    const std::optional<double>& firstPick);
// Over the level chart while its bars are a projection: what they are, from which price.
QString ProjectionNote(double from, int decimals);
// A move picked by hand on this file whose bars now hold other prices: dropped.
QString RememberedMoveDropped(const QString& lowDate, const QString& highDate);
// After a move was picked: the next pick sets the price it is projected from.
QString ProjectionHint();
// A second pick on the bar of the first.
QString SameBarPicked();
// A projection's start picked before the move's later end.
QString ProjectionBeforeMoveEnd();

// A list the settings panel refuses: a full-width comma, point, slash or digit (typed with a
// Chinese input method) is named with its place; anything else has the general message.
QString RefusedList(const QString& list);
// No calculator could be started.
QString NoCalculator();
// The stored list holds a NUL byte.
QString NulInStoredList(const std::string& path, long line);
// The name a picture of these levels is offered under: the file (and symbol) and the mode.
QString PictureName(const std::optional<MoveFacts>& facts);
// The save dialog's picture types, the question before replacing a file and its answer.
QString PngPictures();
QString JpegPictures();
QString ReplaceFile(const QString& path);
QString Replace();
// The question a file of dates such as 03/04/2024 asks, and its two answers.
QString WhichDayOrder(const QString& file, const QString& date);
QString MonthFirst();
QString DayFirst();
// The question a file asks whose dates the reader's own formats read wrong, where `format`
// (strptime's) reads them all; and its answer.
QString ReadInDateFormat(const QString& file, long line, const QString& date,
                         const std::string& format);
QString UseDateFormat();
// The dialog in which the user gives a refused file's columns their roles, and the question
// that offers it after the refusal.
QString ColumnRolesTitle();
QString ColumnRolesIntro(const QString& file);
QString OfferColumnRoles();
QString GiveColumnRoles();
QString ColumnEncodingLabel();
QString EncodingShown(const QString& name);  // the encoding the text shows, as detected
QString ReadWithColumns();
QString ColumnNumber(int number);
QString ColumnRoleName(std::string_view role);  // "date" ... "-"
QString NotInEncoding(const QString& name);
// A role chosen `count` times where it must be once (date, close) or at most once.
QString ColumnRoleProblem(std::string_view role, size_t count);
QString HighWithoutLow();
// The alerts of the levels: the dialog, its parts, an alert as it is named, and what is said
// when one fires.
QString AlertsTitle();
QString AlertsSet();
QString NoNewAlert();
QString AlertLevelLabel();
QString AlertKindLabel();
QString AlertPercentLabel();
QString AlertKindName(AlertKind kind);
QString AlertName(const LevelAlert& alert);
QString AlertsCommand();
QString FiredAlertsCommand();
QString AlertFiredTitle(const QString& symbol, const FiredAlert& fired);
QString AlertFiredBody(const FiredAlert& fired, int decimals);
QString NoNotificationService();
QString NoAlertFired();
// 统计: the pane of how price met each level before.
QString StatsTitle();
QString StatsPercentLabel();
QString StatsHistogram();
QString StatsSummary(long retracements, const std::optional<double>& medianDepth);
QStringList StatsColumns();
QString StatsCommand();
// A symbol as the market's picker lists it: its code, its latest name and the names it had.
QString SymbolRow(const SymbolName& symbol, const SymbolSummary* summary = nullptr);
// The file shown, read again after it was written: how many bars it added (or now holds).
QString Reloaded(long added, long bars);
// The file shown could not be read again: `why`, the last reading kept.
QString ReloadFailed(const QString& why);
// The caption's note for a history longer than the bars the window keeps.
QString EarlierBarsLeftOut(long bars);
// Bad rows read past in a dropped history: how many, and the first of them.
QString RowsSkipped(long rows, const Error& first);
// A dropped price history that gives no move, in the window's words: the reader's kind of
// error with its details, never a command-line option; whole, with its final stop.
QString HistoryFailed(const Error& error);

}  // namespace texts
}  // namespace kestova
