// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "about_window.h"
#include "command_bar.h"
#include "dropped_file.h"
#include "fonts.h"
#include "gradient_panel.h"
#include "help_window.h"
#include "history_loader.h"
#include "level_chart.h"
#include "light_palette.h"
#include "menu_button.h"
#include "numbers/number_format.h"
#include "numbers/number_reading.h"
#include "object_names.h"
#include "palette.h"
#include "placement.h"
#include "price_edit.h"
#include "price_window.h"
#include "prompter.h"
#include "session/remembered_move.h"
#include "session/session.h"
#include "settings/ratio_store.h"
#include "settings/settings_file.h"
#include "settings_panel.h"
#include "shell.h"
#include "stats_window.h"
#include "symbol_picker.h"
#include "texts.h"
#include "version.h"

namespace kestova {
namespace {

constexpr int kBannerWidth = 64;

// A plain top-level widget is a "client" to a screen reader; the main window and the price
// view are windows, each a frame to the desktop.
QAccessibleInterface* WindowsAreFrames(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() &&
        (className == QLatin1String("kestova::MainWindow") ||
         className == QLatin1String("kestova::PriceWindow"))) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return nullptr;
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path iniPath, const QString& stateFolder,
                       Prompter& prompter, Shell& shell, QWidget* parent)
    : QWidget(parent),
      iniPath_(std::move(iniPath)),
      prompter_(prompter),
      shell_(shell),
      session_(std::make_unique<Session>()),
      loader_(std::make_unique<HistoryLoader>()),
      recent_(RecentFiles::PathIn(stateFolder)),
      moves_(RememberedMoves::PathIn(stateFolder)),
      columns_(RememberedColumns::PathIn(stateFolder)),
      lastSymbols_(stateFolder + QStringLiteral("/last-symbols"), 1, 200, 64 * 1024),
      placeFile_(stateFolder + QStringLiteral("/window-places")),
      alerts_(stateFolder + QStringLiteral("/alerts"), 2, 500, 256 * 1024),
      shown_(std::make_unique<HistoryRequest>()) {
    setObjectName(QLatin1String(names::kMainWindow));
    static const bool framesKnown = [] {
        QAccessible::installFactory(&WindowsAreFrames);
        return true;
    }();
    (void)framesKnown;
    setWindowTitle(QStringLiteral("Kestova") + QString::fromLatin1(kVersion));
    setFont(WindowFont());
    // White as designed, with its own dark text whatever the desktop's palette.
    setPalette(LightPalette());
    setAutoFillBackground(true);
    resize(kWidth, kHeight);
    // Never so small that the command bar's buttons are cut off or the chart has no room.
    setMinimumSize(CommandBar::kMinimumWidth, CommandBar::kHeight + 200);

    clearAction_ = AddAction(names::kClearAction, QStringLiteral("清除"), &MainWindow::ClearLevels);
    settingsAction_ =
        AddAction(names::kSettingsAction, QStringLiteral("设置"), &MainWindow::OpenSettings);
    calculatorAction_ =
        AddAction(names::kCalculatorAction, QStringLiteral("计算器"), &MainWindow::OpenCalculator);
    aboutAction_ = AddAction(names::kAboutAction, QStringLiteral("关于"), &MainWindow::ShowAbout);
    helpAction_ = AddAction(names::kHelpAction, QStringLiteral("帮助"), &MainWindow::ShowHelp);
    okAction_ = AddAction(names::kOkAction, QStringLiteral("确定"), &MainWindow::SaveSettings);
    cancelAction_ =
        AddAction(names::kCancelAction, QStringLiteral("取消"), &MainWindow::CloseSettings);

    body_ = new QWidget(this);
    body_->setObjectName(QLatin1String(names::kBody));
    commandBar_ = new CommandBar(
        {clearAction_, settingsAction_, calculatorAction_, aboutAction_, helpAction_}, body_);
    banner_ = new GradientPanel(body_);
    banner_->setObjectName(QLatin1String(names::kBanner));
    banner_->setFont(FixedTextFont(QStringLiteral("宋体"), 21, true));
    banner_->SetCaption(QStringLiteral("K\ne\ns\nt\no\nv\na"), kBannerCaption);
    chart_ = new LevelChart(body_);
    chart_->setObjectName(QLatin1String(names::kChart));
    chart_->setAccessibleName(texts::LevelChartName());
    chart_->AddContextMenu(prompter_, lastSaveFolder_);
    // The price view comes back from the chart's menu while a history is loaded.
    showPriceViewAction_ = new QAction(texts::ShowPriceView(), chart_);
    showPriceViewAction_->setObjectName(QLatin1String(names::kShowPriceViewAction));
    showPriceViewAction_->setVisible(false);
    connect(showPriceViewAction_, &QAction::triggered, this,
            [this] { Run([this] { ShowPriceViewAgain(); }); });
    chart_->addAction(showPriceViewAction_);
    logScaleAction_ = new QAction(texts::LogScale(), this);
    logScaleAction_->setObjectName(QLatin1String(names::kLogScaleAction));
    logScaleAction_->setCheckable(true);
    connect(logScaleAction_, &QAction::toggled, this,
            [this](bool log) { Run([this, log] { ChooseScale(log); }); });
    chart_->addAction(logScaleAction_);
    AddOpenCommands(*chart_, false);
    setAcceptDrops(true);
    ArrangeChildren();

    connect(loader_.get(), &HistoryLoader::Loaded, this,
            [this](const HistoryRequest& request, const HistoryMove& history) {
                Run([&] { ShowHistory(request, history); });
            });
    connect(loader_.get(), &HistoryLoader::Failed, this,
            [this](const HistoryRequest& request, const Error& error) {
                Run([&] { HistoryFailed(request, error); });
            });
    // A busy pointer while a file is read: the window answers, but the user sees it works.
    connect(loader_.get(), &HistoryLoader::BusyChanged, this, [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    });

    // The file shown is followed: written again, it is read again.
    watcher_ = new QFileSystemWatcher(this);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    settle_->setInterval(300);
    const auto written = [this] {
        if (!settle_->isActive()) {
            settle_->start();
        }
    };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, written);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, written);
    connect(settle_, &QTimer::timeout, this, [this] { Run([this] { CheckWatched(); }); });

    settingsPanel_ = new SettingsPanel(okAction_, cancelAction_, this);
    settingsPanel_->hide();
    settingsPanel_->raise();

    // Until the settings file has been read, the built-in list is in effect.
    ApplyRatios(session_->RatioText(), session_->Ratios());

    aboutWindow_ = std::make_unique<AboutWindow>(shell_, prompter_);
    helpWindow_ = std::make_unique<HelpWindow>();

    LoadStoredList();
    commandBar_->CalculateButton()->setFocus();
}

// A file still being read is stopped: the loader ends its reading at once.
MainWindow::~MainWindow() = default;

const std::string& MainWindow::RatioText() const {
    return session_->RatioText();
}

int MainWindow::LastIndex() const {
    return static_cast<int>(session_->Ratios().labels.size()) - 1;
}

bool MainWindow::ReadingHistory() const {
    return loader_->Busy();
}

template <typename F>
void MainWindow::Run(F&& handler) {
    Guarded(prompter_, std::forward<F>(handler));
}

QAction* MainWindow::AddAction(const char* name, const QString& caption,
                               void (MainWindow::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this,
            [this, handler] { Run([this, handler] { (this->*handler)(); }); });
    return action;
}

QMenu* MainWindow::ModeMenu() const {
    return commandBar_->ModeMenu();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeChildren();
}

// The command bar keeps its height and the banner its width; the chart takes the rest.
void MainWindow::ArrangeChildren() {
    const int barHeight = CommandBar::kHeight;
    const int below = std::max(0, height() - barHeight);
    body_->setGeometry(rect());
    commandBar_->setGeometry(0, 0, width(), barHeight);
    banner_->setGeometry(0, barHeight, kBannerWidth, below);
    chart_->setGeometry(kBannerWidth, barHeight, std::max(0, width() - kBannerWidth), below);
}

void MainWindow::LoadStoredList() {
    // The modes are there even when the stored list fails: the built-in list then stays.
    BuildModeMenu();
    Run([this] { LoadRatios(); });
}

void MainWindow::BuildModeMenu() {
    QMenu* menu = commandBar_->ModeMenu();
    menu->clear();
    for (const Mode mode : kAllModes) {
        QAction* item = menu->addAction(texts::ModeCaption(mode));
        item->setData(static_cast<int>(mode));
        connect(item, &QAction::triggered, this,
                [this, mode] { Run([=, this] { Calculate(mode); }); });
    }
}

void MainWindow::LoadRatios() {
    loadedVersion_ = FileVersion(iniPath_);
    LoadedRatios loaded;
    try {
        loaded = kestova::LoadRatios(iniPath_, session_->RatioText());
    } catch (const NulInStoredList& e) {
        throw Error(texts::NulInStoredList(e.Path().string(), e.Line()).toStdString());
    }
    ApplyRatios(std::move(loaded.text), std::move(loaded.list));
    chart_->RefreshChart();
}

void MainWindow::ApplyRatios(std::string text, RatioList ratios) {
    session_->SetRatios(std::move(text), std::move(ratios));
    chart_->ClearBars();
    for (const std::string& label : session_->Ratios().labels) {
        chart_->AddBar(0, QString::fromLocal8Bit(label));
    }
    ShowSession();
}

namespace {

// Runs `compute`, saying the log scale's refusal in the window's words.
template <typename F>
void InWindowWords(F&& compute) {
    try {
        compute();
    } catch (const Error& e) {
        if (e.Kind() == ErrorKind::LogNeedsPrices) {
            throw Error(texts::LogNeedsPrices().toStdString());
        }
        throw;
    }
}

}  // namespace

void MainWindow::Calculate(Mode mode) {
    InWindowWords([&] {
        session_->Calculate(mode, ToDouble(commandBar_->LowField()->Value()),
                            ToDouble(commandBar_->HighField()->Value()),
                            ToDouble(commandBar_->OffsetField()->Value()));
    });
    ShowSession();
}

void MainWindow::ShowSession() {
    const std::vector<double>& levels = session_->Levels();
    for (int i = 0; i <= LastIndex(); ++i) {
        chart_->SetBarValue(i, levels[static_cast<size_t>(i)]);
    }
    const QString facts = texts::FactsLine(session_->Facts());
    chart_->SetFacts(facts);
    // A history's levels with its prices' decimals, as the price view writes them.
    const std::optional<MoveFacts> shownFacts = session_->Facts();
    chart_->SetLeastDecimals(shownFacts && shownFacts->source ? session_->PriceDecimals() : 0);
    // The fields hold the move; where the bars are its projection, the chart says so.
    chart_->SetNote(session_->ProjectedFrom() ? texts::ProjectionNote(*session_->ProjectedFrom(),
                                                                      session_->PriceDecimals())
                                              : QString());
    // What the bars show, for a screen reader: the facts and every ratio with its level.
    chart_->setAccessibleDescription(chart_->DescriptionText());
    const QString pictureName = texts::PictureName(session_->Facts());
    chart_->SetPictureName(pictureName);
    if (priceWindow_) {
        priceWindow_->SetPictureName(pictureName + QStringLiteral(" 走势"));
        undoMoveAction_->setEnabled(session_->CanUndoMove());
        redoMoveAction_->setEnabled(session_->CanRedoMove());
        reloadAction_->setEnabled(session_->History().has_value());
    }
    if (priceWindow_ && priceWindow_->isVisible()) {
        QString caption = facts;
        if (const long cut = session_->FirstKeptBar(); cut > 0) {
            caption += QStringLiteral("  ") + texts::EarlierBarsLeftOut(cut);
        }
        // The read move's prices that would change it; a move picked by hand breaks alone.
        std::optional<MoveTriggers> triggers;
        if (session_->History() && !session_->MovePickedByHand()) {
            triggers = TriggersOf(session_->History()->swing, SwingRule{kDefaultLookback, {}});
        }
        // The view holds this history's bars once given them: later changes send the marks.
        if (viewGeneration_ == session_->HistoryGeneration() && session_->History()) {
            priceWindow_->SetMarks(
                session_->PriceMarksOf(caption.toStdString(), texts::Picture(), triggers));
        } else {
            priceWindow_->SetChart(
                session_->PriceChartOf(caption.toStdString(), texts::Picture(), triggers));
            viewGeneration_ = session_->HistoryGeneration();
        }
    }
}

void MainWindow::ClearLevels() {
    commandBar_->LowField()->SetValue(0);
    commandBar_->HighField()->SetValue(0);
    session_->ClearLevels();
    ShowSession();
}

void MainWindow::ReloadIfStoreChanged() {
    if (FileVersion(iniPath_) != loadedVersion_) {
        Run([this] { LoadRatios(); });
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Another window (or program) may have saved a list meanwhile: show what is stored.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        ReloadIfStoreChanged();
    }
}

void MainWindow::OpenSettings() {
    ReloadIfStoreChanged();
    if (!settingsPanel_->HasControls()) {
        settingsPanel_->BuildControls();
        setTabOrder(commandBar_->LastTabStop(), settingsPanel_->FirstTabStop());
    }
    // Greying 设置 would pass its focus on to the next button, where Enter would press that
    // button instead of OK: the focus goes to the list instead. From anywhere else, opening
    // leaves the focus where it is.
    // The window's focus child, not hasFocus(): a click into a window that is not active yet
    // gives the button the focus only once the window is activated.
    const bool fromSettingsButton = focusWidget() == commandBar_->SettingsButton();
    settingsPanel_->Open(QString::fromLocal8Bit(session_->RatioText()),
                         SettingsPanel::CentredPosition(frameGeometry().size()));
    if (fromSettingsButton) {
        settingsPanel_->FirstTabStop()->setFocus(Qt::OtherFocusReason);
    }
    settingsAction_->setEnabled(false);
}

void MainWindow::CloseSettings() {
    settingsPanel_->hide();
    settingsAction_->setEnabled(true);
}

void MainWindow::SaveSettings() {
    const QString edited = settingsPanel_->Text();
    if (edited == QString::fromLocal8Bit(session_->RatioText())) {
        return;
    }
    const std::string text = edited.toLocal8Bit().toStdString();
    if (HasRefusedRatioCharacters(text)) {
        prompter_.ShowMessage(texts::RefusedList(edited));
        return;
    }
    StoreRatioText(iniPath_, text);
    settingsPanel_->hide();
    LoadRatios();
    settingsAction_->setEnabled(true);
}

void MainWindow::OpenCalculator() {
    if (!shell_.OpenCalculator(this)) {
        prompter_.ShowMessage(texts::NoCalculator());
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (const std::optional<QString> path = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        Run([this, path = *path] { ReadHistory(path); });
    }
}

void MainWindow::OpenHistory(const QByteArray& file) {
    Run([this, file] { ReadHistory(HistoryRequest{file}); });
}

void MainWindow::OpenHistory(const QString& path) {
    Run([this, path] { ReadHistory(path); });
}

void MainWindow::ReadHistory(const QString& path) {
    ReadHistory(HistoryRequest{QFile::encodeName(path)});
}

void MainWindow::ReadHistory(const HistoryRequest& request) {
    // Nothing changes until the whole file has been read; a later request replaces this one.
    // A file whose columns the user gave is read as the user gave them, and a market opens on
    // the symbol last viewed in it.
    HistoryRequest asked = request;
    if (!asked.columns) {
        if (const std::optional<RememberedColumns::Choice> given = columns_.Find(request.file)) {
            asked.encoding = given->encoding;
            asked.columns = given->roles;
        }
    }
    if (!asked.symbol) {
        if (const std::optional<KeyedStateFile::Fields> last =
                lastSymbols_.Find({AbsoluteFileBytes(request.file)})) {
            asked.symbol = last->front().toStdString();
            asked.symbolRemembered = true;
        }
    }
    loader_->Load(asked);
}

void MainWindow::HistoryFailed(const HistoryRequest& request, const Error& error) {
    if (request.reload) {
        // A file being rewritten, or one that went wrong: the last reading stays on screen.
        if (priceWindow_) {
            priceWindow_->ShowNotice(texts::ReloadFailed(texts::HistoryFailed(error)));
        }
        return;
    }
    if (error.Kind() == ErrorKind::DayOrderUnknown) {
        // The user knows which the file means: it is read again in that order, unless another
        // file was asked for while the question was open (the newest request wins).
        const quint64 asked = loader_->Generation();
        const int order =
            prompter_.AskChoice(texts::WhichDayOrder(QString::fromStdString(error.Facts().file),
                                                     QString::fromStdString(error.Facts().found)),
                                {texts::MonthFirst(), texts::DayFirst()});
        if (order >= 0 && loader_->Generation() == asked) {
            HistoryRequest again = request;
            again.dayOrder = order == 0 ? DayOrder::MonthFirst : DayOrder::DayFirst;
            ReadHistory(again);
        }
        return;
    }
    if (ReadsDatesOtherwise(error) && !request.dateFormat) {
        // Dates the reader's formats read wrong, where one format reads them all: read in it
        // when the user says so.
        const quint64 asked = loader_->Generation();
        const ErrorFacts& facts = error.Facts();
        const int chosen = prompter_.AskChoice(
            texts::ReadInDateFormat(QString::fromStdString(facts.file), facts.line,
                                    QString::fromStdString(facts.found), facts.detail),
            {texts::UseDateFormat()});
        if (chosen == 0 && loader_->Generation() == asked) {
            HistoryRequest again = request;
            again.dateFormat = facts.detail;
            ReadHistory(again);
        }
        return;
    }
    if (request.symbolRemembered && error.Kind() == ErrorKind::NoBars) {
        // The symbol last viewed is gone from the file: its first symbol instead.
        lastSymbols_.Forget({AbsoluteFileBytes(request.file)});
        HistoryRequest first = request;
        first.symbol.reset();
        first.symbolRemembered = false;
        ReadHistory(first);
        return;
    }
    if (request.columns) {
        columns_.Forget(request.file);  // the roles remembered no longer read it
    }
    if (!OffersColumnRoles(request, error)) {
        prompter_.ShowError(texts::HistoryFailed(error));
        return;
    }
    AskColumnRoles(request, error);
}

void MainWindow::AskColumnRoles(const HistoryRequest& request, const Error& error) {
    // A file whose columns the reader cannot tell: the user may give each its role.
    const quint64 asked = loader_->Generation();
    const int chosen =
        prompter_.AskChoice(texts::HistoryFailed(error) + u'\n' + texts::OfferColumnRoles(),
                            {texts::GiveColumnRoles()});
    if (chosen != 0 || loader_->Generation() != asked) {
        return;
    }
    const std::string path = request.file.toStdString();
    const auto reread = [path](const std::optional<std::string>& encoding) {
        return PreviewOf(path, encoding);
    };
    const FilePreview preview = reread(request.encoding);
    const std::optional<ReadingChoices> choices =
        prompter_.AskColumnRoles(QFileInfo(request.Path()).fileName(), preview,
                                 request.columns.value_or(error.Facts().roles), reread);
    if (!choices || loader_->Generation() != asked) {
        return;
    }
    HistoryRequest again = request;
    again.encoding = choices->encoding;
    again.columns = choices->columns;
    ReadHistory(again);
}

bool MainWindow::OffersColumnRoles(const HistoryRequest& request, const Error& error) const {
    switch (error.Kind()) {
        case ErrorKind::NoHeader:
        case ErrorKind::UnknownColumns:
        case ErrorKind::HalfRange:
        case ErrorKind::SwappedColumns:
        case ErrorKind::SeveralSeries:
        case ErrorKind::Encoding:
            break;
        default:
            return false;
    }
    // Of one file: a market's files are each their own.
    return !IsMarket({request.file.toStdString()});
}

void MainWindow::ShowHistory(const HistoryRequest& request, const HistoryMove& history) {
    if (request.columns) {
        columns_.Remember(request.file, {request.encoding, *request.columns});
    }
    if (!priceWindow_) {
        CreatePriceView();
    }
    // The period chosen stays while the same file is read again or for another symbol.
    const bool sameFile = read_ && shown_->file == request.file;
    const bool reload = request.reload && sameFile && read_->swing.symbol == history.swing.symbol;
    const long barsBefore = reload ? read_->swing.bars : 0;
    // The bars shown (of the period chosen) and the last close, for the alerts a reload fires.
    const long shownBefore = reload && session_->History() ? session_->History()->swing.bars : 0;
    const double closeBefore =
        reload && session_->History() ? session_->History()->swing.lastClose : 0;
    *shown_ = request;
    shown_->symbolRemembered = false;
    shown_->reload = false;
    read_ = history;
    Watch(request);
    symbols_ = history.symbols;
    if (symbols_.size() > 1) {
        lastSymbols_.Put({AbsoluteFileBytes(request.file)},
                         {QByteArray::fromStdString(history.swing.symbol)});
    }
    symbolsAction_->setVisible(symbols_.size() > 1);
    // The periods the bars can make: longer ones than the file's own.
    fileBars_ = FileBarsPeriod(history.swing.lastBars);
    periods_ = {std::nullopt};
    const bool intraday = fileBars_.kind == PeriodKind::Minutes;
    for (const Period p :
         {Period{PeriodKind::Minutes, 5}, Period{PeriodKind::Minutes, 15},
          Period{PeriodKind::Minutes, 30}, Period{PeriodKind::Minutes, 60},
          Period{PeriodKind::Day, 0}, Period{PeriodKind::Week, 0}, Period{PeriodKind::Month, 0},
          Period{PeriodKind::Quarter, 0}, Period{PeriodKind::Year, 0}}) {
        const bool longer = p.kind == PeriodKind::Minutes
                                ? intraday && p.minutes > fileBars_.minutes
                                : static_cast<int>(p.kind) > static_cast<int>(fileBars_.kind);
        if (longer && (intraday || p.kind != PeriodKind::Minutes)) {
            periods_.push_back(p);
        }
    }
    if (!sameFile || std::find(periods_.begin(), periods_.end(), period_) == periods_.end()) {
        period_.reset();
    }
    ShowPeriod(reload);
    if (reload) {
        priceWindow_->ShowNotice(
            texts::Reloaded(history.swing.bars - barsBefore, history.swing.bars));
        FireAlerts(shownBefore, closeBefore);
    }
    // A market's other symbols with alerts: first read for their start, then as it changes.
    CheckMarketAlerts();
    if (symbols_.size() > 1 && (reload || !sameFile || summed_ != request.file)) {
        SumUpMarket();
    }
    // A name that is no UTF-8 cannot be kept in the list of recent files, which is text.
    if (QFile::encodeName(request.Path()) == request.file) {
        recent_.Add(request.Path());
    }
    if (history.skippedRows > 0) {
        prompter_.ShowMessage(texts::RowsSkipped(history.skippedRows, *history.firstSkipped));
    }
}

namespace {

// The path the file system knows the followed file by.
std::filesystem::path FileOf(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

std::vector<LevelAlert> MainWindow::Alerts() const {
    std::vector<LevelAlert> alerts;
    if (!session_->History()) {
        return alerts;
    }
    const std::optional<KeyedStateFile::Fields> kept =
        alerts_.Find({AbsoluteFileBytes(shown_->file), QByteArray::fromStdString(MoveKey())});
    for (const QByteArray& text : kept.value_or(KeyedStateFile::Fields{})) {
        if (const std::optional<LevelAlert> alert = ParseAlert(text.toStdString())) {
            alerts.push_back(*alert);
        }
    }
    return alerts;
}

void MainWindow::EditAlerts() {
    if (!session_->History()) {
        return;
    }
    const RatioList& ratios = session_->Ratios();
    QStringList levels;
    for (size_t i = 0; i < ratios.labels.size(); ++i) {
        levels << QString::fromStdString(
            ratios.labels[i] + "  " +
            FormatLevel(session_->Levels()[i], session_->PriceDecimals()));
    }
    const std::optional<std::vector<LevelAlert>> chosen =
        prompter_.AskAlerts(ratios.labels, levels, Alerts());
    if (!chosen) {
        return;
    }
    const KeyedStateFile::Fields key{AbsoluteFileBytes(shown_->file),
                                     QByteArray::fromStdString(MoveKey())};
    if (chosen->empty()) {
        alerts_.Forget(key);
        return;
    }
    KeyedStateFile::Fields kept;
    for (const LevelAlert& alert : *chosen) {
        kept.push_back(QByteArray::fromStdString(AlertText(alert)));
    }
    alerts_.Put(key, kept);
}

void MainWindow::FireAlerts(long barsBefore, double closeBefore) {
    const std::vector<LevelAlert> alerts = Alerts();
    if (alerts.empty() || !session_->History()) {
        return;
    }
    // The bars the reload brought; with none, a period still running whose close moved.
    const std::vector<PriceBarShown>& bars = session_->History()->swing.lastBars;
    const long first = session_->History()->swing.bars > barsBefore
                           ? barsBefore - session_->FirstKeptBar()
                           : static_cast<long>(bars.size()) - 1;
    if (bars.empty() || first < 0 || static_cast<size_t>(first) >= bars.size()) {
        return;
    }
    const std::vector<PriceBarShown> added(bars.begin() + first, bars.end());
    // A file of one instrument goes by its file name's stem, as a market's files do.
    const QString symbol = QString::fromStdString(
        read_->swing.symbol.empty()
            ? std::filesystem::path(session_->History()->file).stem().string()
            : read_->swing.symbol);
    for (const FiredAlert& f :
         FiredBy(alerts, session_->Ratios().labels, session_->Levels(), closeBefore, added)) {
        Announce(symbol, f, session_->PriceDecimals());
    }
}

void MainWindow::Announce(const QString& symbol, const FiredAlert& fired, int decimals) {
    const QString title = texts::AlertFiredTitle(symbol, fired);
    const QString body = texts::AlertFiredBody(fired, decimals);
    fired_.append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                  u' ' + title + QStringLiteral("：") + body);
    const bool told = notifier_.Notify(title, body);
    QString notice = title + QStringLiteral("：") + body;
    if (!told && !saidNoNotifier_) {
        saidNoNotifier_ = true;
        notice += u' ' + texts::NoNotificationService();
    }
    if (priceWindow_) {
        priceWindow_->ShowNotice(notice);
    }
}

std::vector<MarketAlertSymbol> MainWindow::MarketAlertSymbols() const {
    std::vector<MarketAlertSymbol> symbols;
    if (!shown_ || !session_->History() || !IsMarket({shown_->file.toStdString()})) {
        return symbols;
    }
    const QByteArray market = AbsoluteFileBytes(shown_->file);
    const std::string shownKey = MoveKey();
    for (const KeyedStateFile::Fields& line : alerts_.Lines()) {
        if (line.size() < 3 || line[0] != market || line[1].toStdString() == shownKey) {
            continue;  // another file's, or the symbol on screen, which its reload fires
        }
        MarketAlertSymbol symbol;
        const std::string key = line[1].toStdString();
        const size_t at = key.rfind('@');
        symbol.symbol = key.substr(0, at);
        if (at != std::string::npos) {
            symbol.period = ParsePeriod(key.substr(at + 1));
            if (!symbol.period) {
                continue;
            }
        }
        for (size_t k = 2; k < line.size(); ++k) {
            if (const std::optional<LevelAlert> alert = ParseAlert(line[k].toStdString())) {
                symbol.alerts.push_back(*alert);
            }
        }
        symbol.picked = moves_.Find(shown_->file, key);
        if (!symbol.alerts.empty()) {
            symbols.push_back(std::move(symbol));
        }
    }
    return symbols;
}

void MainWindow::SumUpMarket() {
    const QString market = shown_->file;
    const ReadingChoices choices{shown_->dayOrder, shown_->encoding, shown_->columns,
                                 shown_->dateFormat};
    // A summing under way is stopped: the market read again is summed up again.
    summing_ =
        std::jthread([this, market, choices, ratios = session_->Ratios()](std::stop_token stop) {
            std::vector<SymbolSummary> summaries =
                SummariesOf(market.toStdString(), choices, ratios, stop);
            if (stop.stop_requested()) {
                return;
            }
            QMetaObject::invokeMethod(
                this,
                [this, market, summaries = std::move(summaries)]() mutable {
                    if (!shown_ || shown_->file != market) {
                        return;  // another file shown since
                    }
                    summed_ = market;
                    summaries_ = std::move(summaries);
                    if (symbolPicker_) {
                        symbolPicker_->SetSummaries(summaries_);
                    }
                },
                Qt::QueuedConnection);
        });
}

void MainWindow::CheckMarketAlerts() {
    std::vector<MarketAlertSymbol> symbols = MarketAlertSymbols();
    if (symbols.empty() || marketChecking_) {
        return;  // a check under way: the settled writing after it brings another
    }
    if (marketChecked_ != shown_->file) {
        marketSeen_.clear();  // another market: its symbols are read for the first time
        marketChecked_ = shown_->file;
    }
    // A folder's files of those symbols are followed too: written in place, their folder
    // says nothing.
    const std::string market = shown_->file.toStdString();
    if (std::filesystem::is_directory(market)) {
        try {
            for (const ExportFile& file : ExportsOf({market})) {
                const QString path = QString::fromStdString(file.path);
                if (file.member.empty() && !watcher_->files().contains(path) &&
                    std::any_of(symbols.begin(), symbols.end(), [&](const MarketAlertSymbol& s) {
                        return s.symbol == file.Stem();
                    })) {
                    watcher_->addPath(path);
                }
            }
        } catch (const Error&) {
            // a market that cannot be listed now: its symbols are read as they can be
        }
    }
    const ReadingChoices choices{shown_->dayOrder, shown_->encoding, shown_->columns,
                                 shown_->dateFormat};
    marketChecking_ = true;
    marketCheck_ = std::jthread([this, market, choices, ratios = session_->Ratios(),
                                 offset = ToDouble(commandBar_->OffsetField()->Value()),
                                 symbols = std::move(symbols), seen = marketSeen_,
                                 now = WallClockNow()](std::stop_token stop) mutable {
        std::vector<MarketAlertFired> fired =
            kestova::CheckMarketAlerts(market, choices, ratios, offset, symbols, seen, now, stop);
        if (stop.stop_requested()) {
            return;
        }
        QMetaObject::invokeMethod(
            this,
            [this, market, fired = std::move(fired), seen = std::move(seen)]() mutable {
                marketChecking_ = false;
                if (marketChecked_.toStdString() != market) {
                    return;  // another market opened since
                }
                marketSeen_ = std::move(seen);
                for (const MarketAlertFired& f : fired) {
                    Announce(QString::fromStdString(f.symbol), f.fired, f.decimals);
                }
            },
            Qt::QueuedConnection);
    });
}

void MainWindow::Watch(const HistoryRequest& request) {
    const QString path = request.Path();
    watched_ = path;
    shownStamp_ = StampOf(FileOf(path));
    settling_.reset();
    if (!watcher_->files().isEmpty()) {
        watcher_->removePaths(watcher_->files());
    }
    if (!watcher_->directories().isEmpty()) {
        watcher_->removePaths(watcher_->directories());
    }
    // The file, and its folder: an exporter that writes a new file and renames it over the old
    // one is seen in the folder.
    watcher_->addPath(path);
    if (!QFileInfo(path).isDir()) {
        watcher_->addPath(QFileInfo(path).absolutePath());
    }
}

void MainWindow::CheckWatched() {
    // Read again once the writing has ended: the size and the time hold over a check, and the
    // last line is whole (or has held so for three checks).
    const FileStamp stamp = StampOf(FileOf(watched_));
    if (stamp.size < 0) {
        return;  // gone, or between a rename's two steps: the folder will say
    }
    if (!settling_ || settling_->first != stamp) {
        settling_ = std::pair{stamp, 0};
        settle_->start();
        return;
    }
    if (!EndsWithLineEnd(FileOf(watched_)) && ++settling_->second < 3) {
        settle_->start();
        return;
    }
    settling_.reset();
    if (!watcher_->files().contains(watched_)) {
        watcher_->addPath(watched_);  // a file replaced by rename is a new file to watch
    }
    if (stamp == shownStamp_) {
        CheckMarketAlerts();  // another file of the folder, perhaps one with alerts
        return;
    }
    shownStamp_ = stamp;
    HistoryRequest again = *shown_;
    again.reload = true;
    ReadHistory(again);
}

Period MainWindow::FileBarsPeriod(const std::vector<PriceBarShown>& bars) {
    int64_t shortest = 0;
    for (size_t i = 1; i < bars.size() && i < 5000; ++i) {
        const int64_t gap = bars[i].moment - bars[i - 1].moment;
        if (gap > 0 && (shortest == 0 || gap < shortest)) {
            shortest = gap;
        }
    }
    return shortest > 0 ? PeriodOfGap(shortest) : Period{PeriodKind::Day, 0};
}

void MainWindow::ShowPeriod(bool keepView) {
    // The levels follow the new move at once, in the mode picked last or the one that fits it.
    LoadedHistory loaded{std::filesystem::path(shown_->file.toStdString()).filename().string(),
                         read_->swing};
    if (period_) {
        loaded.swing = SwingOfPeriod(read_->swing.lastBars, *period_, WallClockNow());
        loaded.swing.symbol = read_->swing.symbol;
    }
    session_->SetHistory(std::move(loaded), ToDouble(commandBar_->OffsetField()->Value()));
    ApplyRememberedMove(*shown_);
    QString symbolShown = QString::fromStdString(read_->swing.symbol);
    if (!read_->name.empty()) {
        symbolShown += u' ' + QString::fromStdString(read_->name);
    }
    if (period_) {
        symbolShown += u' ' + texts::PeriodName(period_, fileBars_);
    }
    if (keepView) {
        priceWindow_->RetitleHistory(QString::fromStdString(session_->History()->file),
                                     symbolShown);
    } else {
        priceWindow_->OpenHistory(QString::fromStdString(session_->History()->file), symbolShown);
        viewGeneration_.reset();  // the view's chart is empty until given one
    }
    QStringList names;
    for (const std::optional<Period>& p : periods_) {
        names << texts::PeriodName(p, fileBars_);
    }
    priceWindow_->SetPeriods(
        names,
        static_cast<int>(std::find(periods_.begin(), periods_.end(), period_) - periods_.begin()));
    showPriceViewAction_->setVisible(true);
    ShowMove();
    ShowStats(false);  // the pane follows the file and its period
}

void MainWindow::ShowStats(bool open) {
    if (!session_->History() || (!open && (!statsWindow_ || !statsWindow_->isVisible()))) {
        return;
    }
    if (!statsWindow_) {
        statsWindow_ = std::make_unique<StatsWindow>();
        // Beside the price view where the screen has room, as the view opens beside the window.
        if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && priceWindow_) {
            const QSize framed(statsWindow_->width() + 16, statsWindow_->height() + 40);
            statsWindow_->move(
                PlaceBeside(priceWindow_->frameGeometry(), framed, screen->availableGeometry()));
        }
    }
    // The bars shown, in the period chosen, and the list in effect.
    statsWindow_->Show(session_->History()->swing.lastBars, session_->Ratios());
    if (open) {
        statsWindow_->show();
        statsWindow_->raise();
        statsWindow_->activateWindow();
    }
}

std::string MainWindow::MoveKey() const {
    // A move picked on weekly bars is the week's, apart from the one picked on daily bars.
    const std::string& symbol = session_->History()->swing.symbol;
    return period_ ? symbol + "@" + PeriodText(*period_) : symbol;
}

void MainWindow::CreatePriceView() {
    priceWindow_ = std::make_unique<PriceWindow>(prompter_, lastSaveFolder_);
    priceWindow_->SetOwner(this);
    priceWindow_->SetPlaceFile(placeFile_);
    ConnectPriceView();
    AddViewCommands();
}

void MainWindow::ConnectPriceView() {
    connect(priceWindow_.get(), &PriceWindow::MovePicked, this,
            [this](PickedEnd first, PickedEnd second, bool continues) {
                Run([=, this] { TakeMovePicked(first, second, continues); });
            });
    connect(priceWindow_.get(), &PriceWindow::ProjectionPicked, this, [this](PickedEnd from) {
        Run([=, this] {
            session_->Project(from, ToDouble(commandBar_->OffsetField()->Value()));
            ShowSession();
        });
    });
    connect(priceWindow_.get(), &PriceWindow::PeriodChosen, this, [this](int index) {
        Run([=, this] {
            if (index < 0 || static_cast<size_t>(index) >= periods_.size() || !read_) {
                return;
            }
            period_ = periods_[static_cast<size_t>(index)];
            ShowPeriod();
        });
    });
    connect(priceWindow_.get(), &PriceWindow::SymbolStep, this, [this](int step) {
        Run([=, this] {
            // As in Chinese trading software: PgUp and PgDn go through the market's symbols.
            if (symbols_.size() < 2 || !session_->History()) {
                return;
            }
            const auto at = std::find_if(
                symbols_.begin(), symbols_.end(),
                [&](const SymbolName& s) { return s.symbol == session_->History()->swing.symbol; });
            const auto n = static_cast<long>(symbols_.size());
            const long index = at == symbols_.end() ? 0 : at - symbols_.begin();
            ReadSymbol(symbols_[static_cast<size_t>(((index + step) % n + n) % n)].symbol);
        });
    });
    connect(priceWindow_.get(), &PriceWindow::SymbolTyped, this, [this](const QString& text) {
        Run([=, this] {
            if (symbols_.size() > 1) {
                ChooseOtherSymbol();
                symbolPicker_->Filter(text);
            }
        });
    });
    connect(priceWindow_.get(), &PriceWindow::FileDropped, this, [this](const QByteArray& file) {
        Run([=, this] { ReadHistory(HistoryRequest{file}); });
    });
}

void MainWindow::AddViewCommands() {
    // Its menu: the chart's commands, the modes, 自动走势, 对数, opening files and the file's
    // other symbols.
    auto* modes = new QMenu(texts::ModesMenu(), priceWindow_.get());
    modes->setObjectName(QLatin1String(names::kViewModeMenu));
    for (const Mode mode : kAllModes) {
        QAction* item = modes->addAction(texts::ModeCaption(mode));
        item->setData(static_cast<int>(mode));
        connect(item, &QAction::triggered, this,
                [this, mode] { Run([=, this] { Calculate(mode); }); });
    }
    priceWindow_->addAction(modes->menuAction());
    automaticMoveAction_ = new QAction(texts::AutomaticMove(), priceWindow_.get());
    automaticMoveAction_->setObjectName(QLatin1String(names::kAutomaticMoveAction));
    connect(automaticMoveAction_, &QAction::triggered, this,
            [this] { Run([this] { UseAutomaticMove(); }); });
    automaticMoveAction_->setShortcut(QKeySequence(Qt::Key_A));
    // The view's own 对数, with its key: the main window's has none, as it has no shortcuts.
    auto* viewLog = new QAction(texts::LogScale(), priceWindow_.get());
    viewLog->setObjectName(QLatin1String(names::kViewLogScaleAction));
    viewLog->setCheckable(true);
    viewLog->setChecked(logScaleAction_->isChecked());
    viewLog->setShortcut(QKeySequence(Qt::Key_L));
    connect(viewLog, &QAction::triggered, logScaleAction_, &QAction::trigger);
    connect(logScaleAction_, &QAction::toggled, viewLog, &QAction::setChecked);
    connect(logScaleAction_, &QAction::changed, viewLog,
            [this, viewLog] { viewLog->setChecked(logScaleAction_->isChecked()); });
    const auto command = [this](const char* name, const QString& caption, const QKeySequence& key,
                                auto run) {
        auto* action = new QAction(caption, priceWindow_.get());
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, run] { Run(run); });
        return action;
    };
    reloadAction_ = command(names::kReloadAction, texts::Reload(), QKeySequence(Qt::Key_F5),
                            [this] { ReadHistory(*shown_); });
    undoMoveAction_ = command(names::kUndoMoveAction, texts::UndoMove(),
                              QKeySequence(QKeySequence::Undo), [this] { ChangeMove(true); });
    redoMoveAction_ =
        command(names::kRedoMoveAction, texts::RedoMove(),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { ChangeMove(false); });
    auto* alerts = command(names::kAlertsAction, texts::AlertsCommand(),
                           QKeySequence(Qt::CTRL | Qt::Key_B), [this] { EditAlerts(); });
    auto* fired = command(
        names::kFiredAlertsAction, texts::FiredAlertsCommand(), QKeySequence(Qt::CTRL | Qt::Key_J),
        [this] {
            prompter_.ShowMessage(fired_.isEmpty() ? texts::NoAlertFired() : fired_.join(u'\n'));
        });
    auto* stats = command(names::kStatsAction, texts::StatsCommand(),
                          QKeySequence(Qt::CTRL | Qt::Key_T), [this] { ShowStats(true); });
    for (QAction* action : {automaticMoveAction_, viewLog, reloadAction_, undoMoveAction_,
                            redoMoveAction_, alerts, fired, stats}) {
        priceWindow_->AddTool(action);
    }
    AddOpenCommands(*priceWindow_, true);
    symbolsAction_ = new QAction(texts::OtherSymbols(), priceWindow_.get());
    symbolsAction_->setObjectName(QLatin1String(names::kOtherSymbolsAction));
    connect(symbolsAction_, &QAction::triggered, this,
            [this] { Run([this] { ChooseOtherSymbol(); }); });
    priceWindow_->addAction(symbolsAction_);
}

void MainWindow::TakeMovePicked(PickedEnd first, PickedEnd second, bool continues) {
    session_->PickMove(first, second, ToDouble(commandBar_->OffsetField()->Value()), continues);
    RememberPickedMove();
    ShowMove();
}

void MainWindow::ChangeMove(bool undo) {
    const double offset = ToDouble(commandBar_->OffsetField()->Value());
    if (!(undo ? session_->UndoMove(offset) : session_->RedoMove(offset))) {
        return;
    }
    // The move in effect is the one remembered for the file, as a pick would make it.
    if (session_->MovePickedByHand()) {
        RememberPickedMove();
    } else {
        moves_.Forget(shown_->file, MoveKey());
        automaticMoveAction_->setEnabled(false);
    }
    ShowMove();
}

void MainWindow::RememberPickedMove() {
    const std::optional<Session::MoveEnds> ends = session_->EndsOnBars();
    if (!ends || !session_->History()) {
        return;
    }
    moves_.Remember(shown_->file, MoveKey(),
                    MoveToRemember(session_->History()->swing.lastBars, *ends));
    automaticMoveAction_->setEnabled(true);
}

void MainWindow::ApplyRememberedMove(const HistoryRequest& request) {
    const std::optional<RememberedMove> remembered = moves_.Find(request.file, MoveKey());
    automaticMoveAction_->setEnabled(remembered.has_value());
    if (!remembered) {
        return;
    }
    const FoundMove found = FindRememberedMove(*remembered, session_->History()->swing.lastBars);
    switch (found.fit) {
        case FoundMove::Fit::Same:
            session_->PickMove(found.ends.low, found.ends.high,
                               ToDouble(commandBar_->OffsetField()->Value()));
            break;
        case FoundMove::Fit::NotKept:
            break;  // bars no longer kept (a file grown since) leave the move read
        case FoundMove::Fit::OtherPrices:
            // The file holds other prices under the move's dates: the move is not theirs.
            moves_.Forget(request.file, MoveKey());
            automaticMoveAction_->setEnabled(false);
            prompter_.ShowMessage(
                texts::RememberedMoveDropped(QString::fromStdString(remembered->low.date),
                                             QString::fromStdString(remembered->high.date)));
            break;
    }
}

void MainWindow::UseAutomaticMove() {
    if (!session_->History() || !session_->MovePickedByHand()) {
        return;
    }
    moves_.Forget(shown_->file, MoveKey());
    automaticMoveAction_->setEnabled(false);
    session_->UseReadMove(ToDouble(commandBar_->OffsetField()->Value()));
    ShowMove();
}

void MainWindow::ShowMove() {
    commandBar_->LowField()->SetExactValue(session_->Low(), session_->PriceDecimals());
    commandBar_->HighField()->SetExactValue(session_->High(), session_->PriceDecimals());
    ShowSession();
}

void MainWindow::ShowPriceViewAgain() {
    if (priceWindow_) {
        priceWindow_->show();
        priceWindow_->raise();
        priceWindow_->activateWindow();
        ShowSession();
    }
}

void MainWindow::AddOpenCommands(QWidget& chart, bool withShortcut) {
    auto* separator = new QAction(&chart);
    separator->setSeparator(true);
    chart.addAction(separator);
    auto* open = new QAction(texts::OpenHistory(), &chart);
    open->setObjectName(QLatin1String(names::kOpenHistoryAction));
    if (withShortcut) {
        open->setShortcut(QKeySequence::Open);
        open->setShortcutContext(Qt::WindowShortcut);
    }
    connect(open, &QAction::triggered, this, [this] { Run([this] { OpenHistoryFile(); }); });
    chart.addAction(open);
    auto* folder = new QAction(texts::OpenMarketFolder(), &chart);
    folder->setObjectName(QLatin1String(names::kOpenFolderAction));
    connect(folder, &QAction::triggered, this, [this] { Run([this] { OpenMarketFolder(); }); });
    chart.addAction(folder);
    auto* recent = new QMenu(texts::RecentFiles(), &chart);
    recent->setObjectName(QLatin1String(names::kRecentFilesMenu));
    // Filled as it opens: another window may have opened a file meanwhile.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { FillRecentMenu(*recent); });
    chart.addAction(recent->menuAction());
}

void MainWindow::FillRecentMenu(QMenu& menu) {
    menu.clear();
    const QStringList files = recent_.Files();
    for (const QString& file : files) {
        // The name first, the folder after it: what tells two files apart.
        QAction* item = menu.addAction(QFileInfo(file).fileName() + QStringLiteral("  (") +
                                       QDir::toNativeSeparators(QFileInfo(file).path()) + u')');
        item->setData(file);
        connect(item, &QAction::triggered, this,
                [this, file] { Run([this, file] { OpenRecentFile(file); }); });
    }
    if (files.isEmpty()) {
        menu.addAction(QStringLiteral("（无）"))->setEnabled(false);
        return;
    }
    menu.addSeparator();
    QAction* clear = menu.addAction(texts::ClearRecentFiles());
    clear->setObjectName(QLatin1String(names::kClearRecentAction));
    connect(clear, &QAction::triggered, this, [this] { recent_.Clear(); });
}

void MainWindow::ReadSymbol(const std::string& symbol) {
    // In the day order, the columns and the period the user gave for the file: not asked again.
    HistoryRequest other = *shown_;
    other.symbol = symbol;
    ReadHistory(other);
}

void MainWindow::ChooseOtherSymbol() {
    if (!symbolPicker_) {
        symbolPicker_ = new SymbolPicker(priceWindow_.get());
        connect(symbolPicker_, &SymbolPicker::SymbolChosen, this,
                [this](const std::string& symbol) { Run([this, symbol] { ReadSymbol(symbol); }); });
    }
    if (summed_ == shown_->file) {
        symbolPicker_->SetSummaries(summaries_);
    }
    symbolPicker_->Offer(symbols_, session_->History() ? session_->History()->swing.symbol : "");
}

QString MainWindow::DialogFolder() const {
    const QString folder = recent_.LastFolder();
    return folder.isEmpty() || !QFileInfo(folder).isDir() ? QDir::homePath() : folder;
}

void MainWindow::OpenHistoryFile() {
    const QString path = prompter_.AskOpenPath(DialogFolder(), texts::PriceFiles());
    if (!path.isEmpty()) {
        ReadHistory(path);
    }
}

void MainWindow::OpenMarketFolder() {
    const QString path = prompter_.AskOpenFolder(DialogFolder());
    if (!path.isEmpty()) {
        ReadHistory(path);
    }
}

void MainWindow::OpenRecentFile(const QString& path) {
    if (!QFileInfo::exists(path)) {
        recent_.Remove(path);
        prompter_.ShowMessage(texts::RecentFileGone(path));
        return;
    }
    ReadHistory(path);
}

void MainWindow::ChooseScale(bool log) {
    try {
        InWindowWords([&] { session_->SetScale(log ? Scale::Log : Scale::Linear); });
    } catch (const Error&) {
        // Refused (a low at or below 0): the choice goes back as it was, then the error box.
        const QSignalBlocker quiet(logScaleAction_);
        logScaleAction_->setChecked(!log);
        throw;
    }
    ShowSession();
}

void MainWindow::ShowAbout() {
    aboutWindow_->ShowOver(*this);
}

void MainWindow::ShowHelp() {
    helpWindow_->ShowOver(*this);
}

}  // namespace kestova
