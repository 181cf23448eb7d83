// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/files.h"
#include "desktop_notifier.h"
#include "history/file_move.h"
#include "ratios/alerts.h"
#include "recent_files.h"
#include "remembered_columns.h"
#include "remembered_moves.h"
#include "session/market_alerts.h"
#include "session/market_summary.h"

class QAction;
class QFileSystemWatcher;
class QMenu;
class QTimer;

namespace kestova {

class AboutWindow;
class Error;
class HistoryLoader;
class Session;
enum class Mode : int;
struct HistoryRequest;
struct PickedEnd;
struct RatioList;
struct SymbolName;
class PriceWindow;
class StatsWindow;
class CommandBar;
class GradientPanel;
class HelpWindow;
class LevelChart;
class Prompter;
class SettingsPanel;
class Shell;
class SymbolPicker;

// The main window `zorvek`: the command bar, the banner, the level chart and the settings
// panel. The move, its levels and the ratio list are the session's; the window wires its
// widgets to it.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The size the window is laid out for, in pixels of the client area.
    static constexpr int kWidth = 714;
    static constexpr int kHeight = 500;

    // `iniPath` is the settings file, `stateFolder` where the files opened and the moves picked
    // are remembered; `prompter` and `shell` carry everything that would block or leave the
    // process.
    MainWindow(std::filesystem::path iniPath, const QString& stateFolder, Prompter& prompter,
               Shell& shell, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads the ratio list from the settings file and, when every item converts, makes it the
    // list in effect with one bar per ratio at 0. Throws the first item's conversion error
    // and then changes nothing.
    void LoadRatios();

    // Reads the price history in `path` as a dropped file is read: its move fills the low and
    // the high, the price view opens; a file that cannot be read is said in a message box.
    void OpenHistory(const QString& path);
    // The same for a path's bytes as given, which need not be UTF-8.
    void OpenHistory(const QByteArray& file);

    const Session& State() const { return *session_; }
    const std::string& RatioText() const;
    // The index of the last bar; -1 without ratios.
    int LastIndex() const;
    // True while a dropped price history is being read.
    bool ReadingHistory() const;

    LevelChart* LevelChartWidget() const { return chart_; }
    QMenu* ModeMenu() const;
    SettingsPanel* Settings() const { return settingsPanel_; }
    AboutWindow* About() const { return aboutWindow_.get(); }
    HelpWindow* Help() const { return helpWindow_.get(); }
    PriceWindow* PriceView() const { return priceWindow_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The handlers, each run inside the error guard when the user triggers it.
    void LoadStoredList();
    void Calculate(Mode mode);
    void ClearLevels();
    void OpenSettings();
    void CloseSettings();
    void SaveSettings();
    void OpenCalculator();
    void ShowAbout();
    void ShowHelp();
    // Reads a price history on the loader's thread; ShowHistory or HistoryFailed takes it back.
    void ReadHistory(const HistoryRequest& request);
    void ReadHistory(const QString& path);
    // A history read: its move becomes the session's and the price view shows it.
    void ShowHistory(const HistoryRequest& request, const HistoryMove& history);
    // A history that could not be read: said, or for dates that read either way, asked about.
    void HistoryFailed(const HistoryRequest& request, const Error& error);
    // The price view's 其他代码…: the symbols of the file shown, to filter and choose from.
    void ChooseOtherSymbol();
    // 自动走势: back from a move picked by hand to the one read, which the file then keeps.
    void UseAutomaticMove();
    // A move picked by hand for the file shown, where one is remembered and its bars are kept.
    void ApplyRememberedMove(const HistoryRequest& request);
    void RememberPickedMove();
    // The price view, made with the first history, wired to the session and given its menu.
    void CreatePriceView();
    // The view's signals taken, and its commands (its menu and tool bar) made.
    void ConnectPriceView();
    void AddViewCommands();
    // Another symbol of the file shown.
    void ReadSymbol(const std::string& symbol);
    void TakeMovePicked(PickedEnd first, PickedEnd second, bool continues);
    // 统计: the statistics of the bars shown, opened or followed.
    void ShowStats(bool open);
    // Shows the history read in the period chosen: its bars combined, its move found again;
    // `keepView`: the same history read again, the view's stretch and zoom kept.
    void ShowPeriod(bool keepView = false);
    // The alerts of the levels of the history shown, in the state folder by file and move key.
    std::vector<LevelAlert> Alerts() const;
    void EditAlerts();
    // The alerts the bars a reload brought fire, from the close before: notified on the desktop
    // (where a notification service runs), written to the fired list and said in the view.
    void FireAlerts(long barsBefore, double closeBefore);
    // An alert fired, told on the desktop (or in the view, without a notification service) and
    // written to the fired list.
    void Announce(const QString& symbol, const FiredAlert& fired, int decimals);
    // A market's other symbols with alerts: read again on a thread of their own as the market
    // is written, their alerts fired as on screen; their files followed too.
    std::vector<MarketAlertSymbol> MarketAlertSymbols() const;
    void CheckMarketAlerts();
    // Each symbol of the market shown at a glance for the picker, summed up on a thread of its
    // own as the market is read.
    void SumUpMarket();
    // Follows the file (or folder) of `request`, and reads it again once written.
    void Watch(const HistoryRequest& request);
    void CheckWatched();
    // The period of a history's bars, from the gaps between them.
    static Period FileBarsPeriod(const std::vector<PriceBarShown>& bars);
    // What a move picked by hand is remembered under: the symbol, and the period it was
    // picked in.
    std::string MoveKey() const;
    // Whether a refusal of `request` is one the user may mend by giving its columns' roles.
    bool OffersColumnRoles(const HistoryRequest& request, const Error& error) const;
    // Offers the refusal's remedy: the column dialog, and the file read again with its roles.
    void AskColumnRoles(const HistoryRequest& request, const Error& error);
    // Undoes (or redoes) the last change of the move in effect.
    void ChangeMove(bool undo);
    void ShowPriceViewAgain();
    // 对数: rebound and pullback levels by ratio of price, or back by difference.
    void ChooseScale(bool log);
    // Where the open dialogs start: the folder of the file opened last, else the home folder.
    QString DialogFolder() const;
    // 打开价格文件…: the open dialog, in the folder of the file opened last.
    void OpenHistoryFile();
    // 打开文件夹…: a folder of exports, one file a symbol, read as a market.
    void OpenMarketFolder();
    void OpenRecentFile(const QString& path);
    // Gives a chart's menu 打开价格文件… and 最近打开 (Ctrl+O in the price view, a window of
    // the program's own; the main window has no keyboard shortcuts).
    void AddOpenCommands(QWidget& chart, bool withShortcut);
    void FillRecentMenu(QMenu& menu);

    // Reads data.ini again when it is no longer the version last read.
    void ReloadIfStoreChanged();
    void ArrangeChildren();
    void BuildModeMenu();
    void ApplyRatios(std::string text, RatioList ratios);
    // Shows the session's levels: the level chart and the price view.
    void ShowSession();
    // Shows a history's move in effect: its prices in the fields, then ShowSession.
    void ShowMove();
    QAction* AddAction(const char* name, const QString& caption, void (MainWindow::*handler)());
    template <typename F>
    void Run(F&& handler);

    std::filesystem::path iniPath_;
    Prompter& prompter_;
    Shell& shell_;
    QString lastSaveFolder_;  // of the last picture either chart saved

    std::unique_ptr<Session> session_;
    std::string loadedVersion_;  // of data.ini when it was last read
    std::unique_ptr<HistoryLoader> loader_;
    RecentFiles recent_;
    RememberedMoves moves_;
    RememberedColumns columns_;
    // The symbol last viewed in each file of many symbols (and folder of files).
    KeyedStateFile lastSymbols_;
    QString placeFile_;  // where the price view keeps its place
    // The history as read, its bars' own period, the periods it may be shown in (nothing: its
    // own bars) and the one shown.
    std::optional<HistoryMove> read_;
    Period fileBars_;
    std::vector<std::optional<Period>> periods_;
    std::optional<Period> period_;
    // The session's history whose bars the price view holds, once given them.
    std::optional<unsigned long> viewGeneration_;
    // The file followed, its size and time when shown, and while it is being written the
    // stamp last seen with the checks it has held for.
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* settle_ = nullptr;
    QString watched_;
    FileStamp shownStamp_;
    std::optional<std::pair<FileStamp, int>> settling_;
    // The alerts set, those fired, and the desktop they are told on.
    KeyedStateFile alerts_;
    QStringList fired_;
    DesktopNotifier notifier_;
    bool saidNoNotifier_ = false;
    // The market's other alerted symbols as last read, and the check reading them.
    std::map<std::string, SymbolSeen> marketSeen_;
    QString marketChecked_;  // the market they are of
    std::jthread marketCheck_;
    bool marketChecking_ = false;
    std::vector<SymbolSummary> summaries_;  // of the market `summed_`
    QString summed_;
    std::jthread summing_;
    SymbolPicker* symbolPicker_ = nullptr;
    std::unique_ptr<HistoryRequest> shown_;  // what the price view shows, as it was asked for
    std::vector<SymbolName> symbols_;        // its file's symbols, where it holds many
    QAction* symbolsAction_ = nullptr;
    QAction* automaticMoveAction_ = nullptr;
    // The price view's F5, Ctrl+Z and Ctrl+Shift+Z.
    QAction* reloadAction_ = nullptr;
    QAction* undoMoveAction_ = nullptr;
    QAction* redoMoveAction_ = nullptr;

    QAction* clearAction_ = nullptr;
    QAction* settingsAction_ = nullptr;
    QAction* calculatorAction_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* helpAction_ = nullptr;
    QAction* okAction_ = nullptr;
    QAction* cancelAction_ = nullptr;
    QAction* showPriceViewAction_ = nullptr;
    QAction* logScaleAction_ = nullptr;  // 对数, in both charts' menus

    QWidget* body_ = nullptr;
    CommandBar* commandBar_ = nullptr;
    GradientPanel* banner_ = nullptr;
    LevelChart* chart_ = nullptr;
    SettingsPanel* settingsPanel_ = nullptr;

    std::unique_ptr<AboutWindow> aboutWindow_;
    std::unique_ptr<HelpWindow> helpWindow_;
    std::unique_ptr<PriceWindow> priceWindow_;
    std::unique_ptr<StatsWindow> statsWindow_;  // 统计, once asked for
};

}  // namespace kestova
