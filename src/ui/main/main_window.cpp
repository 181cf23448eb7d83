// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <thread>

#include "about_window.h"
#include "command_bar.h"
#include "error.h"
#include "fonts.h"
#include "gradient_panel.h"
#include "help_window.h"
#include "history/swing.h"
#include "level_chart.h"
#include "menu_button.h"
#include "numbers/number_format.h"
#include "numbers/number_reading.h"
#include "object_names.h"
#include "price_edit.h"
#include "price_window.h"
#include "prompter.h"
#include "ratios/ratio_store.h"
#include "ratios/settings_file.h"
#include "settings_panel.h"
#include "shell.h"
#include "version.h"

namespace kestova {
namespace {

constexpr int kBannerWidth = 64;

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

// What the settings panel says of a list it refuses. A full-width comma, point, slash or digit
// (typed with a Chinese input method) looks like the right one: it is named, with its place.
QString RefusedListMessage(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool fullWidth = c == u'，' || c == u'．' || c == u'／' || (c >= u'０' && c <= u'９');
        if (fullWidth) {
            const QChar half(static_cast<char16_t>(c - 0xFEE0));
            return QStringLiteral("第%1个字符“%2”是全角字符，请改用半角的“%3”。")
                .arg(i + 1)
                .arg(text[i])
                .arg(half);
        }
        if (c >= 128 || kRatioCharacters.find(static_cast<char>(c)) == std::string_view::npos) {
            break;  // another character comes first: the general message
        }
    }
    return QStringLiteral("所输数据有错误，请重新设置");
}

}  // namespace

MainWindow::MainWindow(std::filesystem::path iniPath, Prompter& prompter, Shell& shell,
                       QWidget* parent)
    : QWidget(parent), iniPath_(std::move(iniPath)), prompter_(prompter), shell_(shell) {
    setObjectName(QLatin1String(names::kMainWindow));
    setWindowTitle(QStringLiteral("Kestova") + QString::fromLatin1(kVersion));
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    resize(714, 500);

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
    banner_->SetCaption(QStringLiteral("K\ne\ns\nt\no\nv\na"), QColor(0, 0, 128));
    chart_ = new LevelChart(body_);
    chart_->setObjectName(QLatin1String(names::kChart));
    chart_->SetPrompter(prompter_);
    // The price view comes back from the chart's menu while a history is loaded.
    showPriceViewAction_ = new QAction(QStringLiteral("显示走势"), chart_);
    showPriceViewAction_->setObjectName(QStringLiteral("showPriceView"));
    showPriceViewAction_->setVisible(false);
    connect(showPriceViewAction_, &QAction::triggered, this, [this] {
        if (priceWindow_) {
            priceWindow_->show();
            priceWindow_->raise();
            priceWindow_->activateWindow();
            UpdatePriceView();
        }
    });
    chart_->addAction(showPriceViewAction_);
    setAcceptDrops(true);
    ArrangeChildren();

    settingsPanel_ = new SettingsPanel(okAction_, cancelAction_, this);
    settingsPanel_->hide();
    settingsPanel_->raise();

    // Until the settings file has been read, the built-in list is in effect.
    ApplyRatios(std::string(kDefaultRatioText), ParseRatioList(kDefaultRatioText));

    aboutWindow_ = std::make_unique<AboutWindow>(shell_, prompter_);
    helpWindow_ = std::make_unique<HelpWindow>();

    LoadStoredList();
    commandBar_->CalculateButton()->setFocus();
}

MainWindow::~MainWindow() = default;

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
        QAction* item = menu->addAction(ModeCaption(mode));
        item->setData(static_cast<int>(mode));
        connect(item, &QAction::triggered, this,
                [this, mode] { Run([=, this] { Calculate(mode); }); });
    }
}

void MainWindow::LoadRatios() {
    loadedVersion_ = FileVersion(iniPath_);
    LoadedRatios loaded;
    try {
        loaded = kestova::LoadRatios(iniPath_, ratioText_);
    } catch (const NulInStoredList& e) {
        throw Error(
            e.Path().string() + " 第" + std::to_string(e.Line()) +
            "行的比例列表中有一个 NUL 字节，它后面的内容会被丢掉。请在“设置”中重新保存比例列表");
    }
    ApplyRatios(std::move(loaded.text), std::move(loaded.list));
    chart_->RefreshChart();
    UpdatePriceView();
}

void MainWindow::ApplyRatios(std::string text, RatioList ratios) {
    ratioText_ = std::move(text);
    ratios_ = std::move(ratios);
    chart_->ClearBars();
    for (const std::string& label : ratios_.labels) {
        chart_->AddBar(0, QString::fromLocal8Bit(label));
    }
}

void MainWindow::Calculate(Mode mode) {
    lastMode_ = mode;
    lowValue_ = ToDouble(commandBar_->LowField()->Value());
    highValue_ = ToDouble(commandBar_->HighField()->Value());
    offsetValue_ = ToDouble(commandBar_->OffsetField()->Value());
    // Every value first: an overflow leaves all bars as they were.
    const std::vector<double> values =
        BarValues(mode, ratios_.values, lowValue_, highValue_, offsetValue_);
    for (int i = 0; i <= LastIndex(); ++i) {
        chart_->SetBarValue(i, values[static_cast<size_t>(i)]);
    }
    chart_->SetFacts(Facts(mode));
    UpdatePriceView();
}

void MainWindow::TakeSwingPicked(double low, double high) {
    commandBar_->LowField()->SetValue(low);
    commandBar_->HighField()->SetValue(high);
    // In the mode in effect: the one picked last, else the one that fits the dropped move.
    Calculate(
        lastMode_.value_or(FittingMode(dropped_ ? dropped_->swing.move.direction : Direction::Up)));
}

void MainWindow::UpdatePriceView() {
    if (!dropped_ || !priceWindow_ || !priceWindow_->isVisible()) {
        return;
    }
    const SwingResult& swing = dropped_->swing;
    const Swing& move = swing.move;
    const Mode mode = lastMode_.value_or(FittingMode(move.direction));
    const bool computed = lastMode_.has_value();
    const double low = computed ? lowValue_ : move.low.price;
    const double high = computed ? highValue_ : move.high.price;
    const double offset = computed ? offsetValue_ : 0;
    PriceChart chart;
    chart.bars = swing.lastBars;
    const long start = swing.bars - static_cast<long>(chart.bars.size());
    chart.lowBar = move.low.bar - start;
    chart.highBar = move.high.bar - start;
    chart.labels = ratios_.labels;
    chart.levels = BarValues(mode, ratios_.values, low, high, offset);
    chart.caption = (computed ? Facts(mode) : ModeCaption(mode)).toStdString();
    chart.words = {"低", "高", "收盘", "支撑", "阻力"};
    priceWindow_->SetChart(std::move(chart));
}

QString MainWindow::Facts(Mode mode) const {
    auto number = [](double v) { return QString::fromStdString(ShortestText(v)); };
    QString facts = ModeCaption(mode) + QStringLiteral("  低点 ") + number(lowValue_) +
                    QStringLiteral("  高点 ") + number(highValue_) + QStringLiteral("  附加点 ") +
                    number(offsetValue_);
    // A move that came from a dropped history, as long as the fields still hold it.
    if (dropped_ && dropped_->swing.move.low.price == lowValue_ &&
        dropped_->swing.move.high.price == highValue_) {
        const Swing& move = dropped_->swing.move;
        facts += QStringLiteral("  文件 ") + dropped_->file;
        if (!dropped_->symbol.isEmpty()) {
            facts += QStringLiteral("  代码 ") + dropped_->symbol;
        }
        facts += QStringLiteral("  低点日期 ") + QString::fromStdString(move.low.date) +
                 QStringLiteral("  高点日期 ") + QString::fromStdString(move.high.date);
    }
    return facts;
}

void MainWindow::ClearLevels() {
    commandBar_->LowField()->SetValue(0);
    commandBar_->HighField()->SetValue(0);
    for (int i = 0; i <= LastIndex(); ++i) {
        chart_->SetBarValue(i, 0);
    }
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
    settingsPanel_->Open(QString::fromLocal8Bit(ratioText_),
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
    if (edited == QString::fromLocal8Bit(ratioText_)) {
        return;
    }
    const std::string text = edited.toLocal8Bit().toStdString();
    if (HasRefusedRatioCharacters(text)) {
        prompter_.ShowMessage(RefusedListMessage(edited));
        return;
    }
    StoreRatioText(iniPath_, text);
    settingsPanel_->hide();
    LoadRatios();
    settingsAction_->setEnabled(true);
}

void MainWindow::OpenCalculator() {
    if (!shell_.OpenCalculator(this)) {
        prompter_.ShowMessage(QStringLiteral("没有找到计算器程序，无法启动计算器。"));
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) {
        return;
    }
    event->acceptProposedAction();
    const QString path = urls.front().toLocalFile();
    Run([this, path] { TakeSwingFrom(path); });
}

void MainWindow::TakeSwingFrom(const QString& path) {
    // The last sixty bars: about three months of daily bars, the swing a trader reads off a
    // chart. The file is read on a thread of its own, so that a large one leaves the window
    // answering; a later drop replaces one still being read. Nothing changes until the whole
    // file has been read.
    const quint64 ticket = ++historyTicket_;
    if (!readingHistory_) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        readingHistory_ = true;
    }
    const QPointer<MainWindow> window(this);
    std::thread([window, ticket, file = path.toStdString()] {
        std::optional<SwingResult> swing;
        std::string error;
        try {
            swing = FirstSymbolSwing(file, 60);
        } catch (const std::exception& e) {
            const auto* ours = dynamic_cast<const Error*>(&e);
            error = ours ? ours->Message() : e.what();
        }
        QMetaObject::invokeMethod(
            qApp,
            [window, ticket, file, swing = std::move(swing), error = std::move(error)] {
                if (window) {
                    window->Run([&] { window->TakeSwing(ticket, file, swing, error); });
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

void MainWindow::TakeSwing(quint64 ticket, const std::string& file,
                           const std::optional<SwingResult>& swing, const std::string& error) {
    if (ticket != historyTicket_) {
        return;  // a later drop replaced this one
    }
    readingHistory_ = false;
    QApplication::restoreOverrideCursor();
    if (!swing) {
        // What went wrong is said in the reader's words, the same as the command line's.
        throw Error("无法从价格文件找出走势：" + error);
    }
    dropped_ = DroppedMove{QString::fromStdString(std::filesystem::path(file).filename().string()),
                           QString::fromStdString(swing->symbol), *swing};
    commandBar_->LowField()->SetValue(swing->move.low.price);
    commandBar_->HighField()->SetValue(swing->move.high.price);
    if (!priceWindow_) {
        priceWindow_ = std::make_unique<PriceWindow>();
        priceWindow_->SetPrompter(prompter_);
        connect(
            priceWindow_.get(), &PriceWindow::SwingPicked, this,
            [this](double low, double high) { Run([=, this] { TakeSwingPicked(low, high); }); });
    }
    priceWindow_->ShowChart({}, dropped_->file);
    showPriceViewAction_->setVisible(true);
    // The chart follows the new move: in the mode picked last, or back to nothing.
    if (lastMode_) {
        Calculate(*lastMode_);
    } else {
        for (int i = 0; i <= LastIndex(); ++i) {
            chart_->SetBarValue(i, 0);
        }
        chart_->SetFacts({});
    }
    UpdatePriceView();
}

void MainWindow::ShowAbout() {
    aboutWindow_->ShowOver(*this);
}

void MainWindow::ShowHelp() {
    helpWindow_->ShowOver(*this);
}

}  // namespace kestova
