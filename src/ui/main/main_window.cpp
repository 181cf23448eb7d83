#include "main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

#include "about_window.h"
#include "help_window.h"
#include "key_press_edit.h"
#include "level_chart.h"
#include "number_text.h"
#include "panels.h"
#include "price_edit.h"
#include "ratio_list.h"
#include "settings_panel.h"
#include "shell.h"

namespace kestova {
namespace {

constexpr int kCommandBarHeight = 50;
constexpr int kBannerWidth = 64;

const char* const kModeCaptions[kModeCount] = {"低点上涨", "高点下跌", "反弹阻力", "回调支撑"};

// For fixed texts that the face covers: no fallback fonts are looked up for them, which is
// most of what a font costs at start-up.
QFont FixedTextFont(const QString& family, int pixels, bool bold = false) {
    QFont font = UiFont(family, pixels, bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    return label;
}

PriceEdit* AddPriceEdit(QWidget* parent, const char* name, const QRect& geometry) {
    auto* edit = new PriceEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

bool IsPlainKey(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

Tzorvek::Tzorvek(std::filesystem::path iniPath, Prompter& prompter, Shell& shell, QWidget* parent)
    : QWidget(parent), iniPath_(std::move(iniPath)), prompter_(prompter), shell_(shell) {
    setObjectName(QStringLiteral("zorvek"));
    setWindowTitle(QStringLiteral("Kestova1.5"));
    setFont(UiFont(QStringLiteral("MS Sans Serif"), 11));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    resize(714, 500);

    clear_ = AddAction("clear", QStringLiteral("清除"), &Tzorvek::clearExecute);
    setting_ = AddAction("setting", QStringLiteral("设置"), &Tzorvek::settingExecute);
    jsq_ = AddAction("jsq", QStringLiteral("计算器"), &Tzorvek::jsqExecute);
    about_ = AddAction("about", QStringLiteral("关于"), &Tzorvek::aboutExecute);
    help_ = AddAction("help", QStringLiteral("帮助"), &Tzorvek::helpExecute);
    doset_ = AddAction("doset", QStringLiteral("确定"), &Tzorvek::dosetExecute);
    closesetting_ =
        AddAction("closesetting", QStringLiteral("取消"), &Tzorvek::closesettingExecute);

    rzPanel2_ = new QWidget(this);
    rzPanel2_->setObjectName(QStringLiteral("RzPanel2"));
    BuildCommandBar();
    banner_ = new GradientPanel(rzPanel2_);
    banner_->setObjectName(QStringLiteral("rzpnl1"));
    banner_->setFont(FixedTextFont(QStringLiteral("宋体"), 21, true));
    banner_->SetCaption(QStringLiteral("K\ne\ns\nt\no\nv\na"), QColor(0, 0, 128));
    chart_ = new LevelChart(rzPanel2_);
    chart_->setObjectName(QStringLiteral("Chart1"));
    ArrangeChildren();

    setdlg_ = new SettingsPanel(doset_, closesetting_, this);
    setdlg_->hide();
    setdlg_->raise();
    connect(setdlg_, &SettingsPanel::built, this, [this] {
        setdlg_->Editor()->SetKeyPressHandler([this](QChar& key) { pareditKeyPress(key); });
        setTabOrder(findChild<QToolButton*>(QStringLiteral("RzButton4")), setdlg_->Editor());
    });

    // Until the settings file has been read, the built-in list is in effect.
    const RatioList defaults = ParseRatioList(kDefaultRatioText);
    ApplyRatioList(std::string(kDefaultRatioText), defaults.labels, defaults.values);

    form5_ = std::make_unique<TForm5>(shell_);
    form7_ = std::make_unique<TForm7>();

    qApp->installEventFilter(this);
    FormCreate();
    menuButton_->setFocus();
}

Tzorvek::~Tzorvek() {
    qApp->removeEventFilter(this);
}

QAction* Tzorvek::AddAction(const char* name, const QString& caption, void (Tzorvek::*handler)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    connect(action, &QAction::triggered, this,
            [this, handler] { Run([this, handler] { (this->*handler)(); }); });
    return action;
}

void Tzorvek::BuildCommandBar() {
    commandBar_ = new FlatGroupBox(QStringLiteral("设置"), rzPanel2_);
    commandBar_->setObjectName(QStringLiteral("RzGroupBox1"));
    QWidget* bar = commandBar_;

    AddLabel(bar, "Label1", QStringLiteral("低点"), QRect(8, 20, 28, 13))
        ->setFont(FixedTextFont(QStringLiteral("宋体"), 13));
    lowedit_ = AddPriceEdit(bar, "lowedit", QRect(40, 16, 50, 21));
    AddLabel(bar, "Label2", QStringLiteral("高点"), QRect(104, 20, 28, 13));
    highedit_ = AddPriceEdit(bar, "highedit", QRect(136, 16, 50, 21));
    AddLabel(bar, "Label4", QStringLiteral("附加点"), QRect(197, 20, 44, 13));
    addedit_ = AddPriceEdit(bar, "addedit", QRect(240, 16, 50, 21));

    auto button = [bar](QAction* action, const char* name, const QRect& geometry) {
        return MakeActionButton(action, bar, name, geometry);
    };
    QToolButton* clearbtn = button(clear_, "clearbtn", QRect(296, 14, 50, 25));
    QToolButton* settingButton = button(setting_, "RzButton2", QRect(352, 14, 50, 25));
    menuButton_ = new MenuButton(bar);
    menuButton_->setObjectName(QStringLiteral("RzMenuButton1"));
    menuButton_->setText(QStringLiteral("计算"));
    menuButton_->setGeometry(408, 14, 57, 25);
    funcmenu_ = new QMenu(menuButton_);
    funcmenu_->setObjectName(QStringLiteral("funcmenu"));
    menuButton_->setMenu(funcmenu_);
    QToolButton* calculator = button(jsq_, "RzButton1", QRect(480, 14, 65, 25));
    QToolButton* aboutButton = button(about_, "RzButton3", QRect(552, 14, 50, 25));
    QToolButton* helpButton = button(help_, "RzButton4", QRect(616, 14, 50, 25));

    connect(lowedit_, &PriceEdit::entered, this, &Tzorvek::loweditEnter);
    connect(highedit_, &PriceEdit::entered, this, &Tzorvek::higheditEnter);
    connect(addedit_, &PriceEdit::entered, this, &Tzorvek::addeditEnter);
    lowedit_->SetKeyPressHandler([this](QChar& key) { loweditKeyPress(key); });

    QWidget* const order[] = {menuButton_, lowedit_,      highedit_,   addedit_,  clearbtn,
                              calculator,  settingButton, aboutButton, helpButton};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void Tzorvek::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeChildren();
}

// The command bar keeps its height and the banner its width; the chart takes the rest.
void Tzorvek::ArrangeChildren() {
    rzPanel2_->setGeometry(rect());
    commandBar_->setGeometry(0, 0, width(), kCommandBarHeight);
    banner_->setGeometry(0, kCommandBarHeight, kBannerWidth,
                         std::max(0, height() - kCommandBarHeight));
    chart_->setGeometry(kBannerWidth, kCommandBarHeight, std::max(0, width() - kBannerWidth),
                        std::max(0, height() - kCommandBarHeight));
}

void Tzorvek::FormCreate() {
    // The modes are there even when the stored list fails: the built-in list then stays.
    BuildCalculationMenu();
    Run([this] { LoadRatios(); });
}

void Tzorvek::BuildCalculationMenu() {
    funcmenu_->clear();
    for (int mode = 0; mode < kModeCount; ++mode) {
        QAction* item = funcmenu_->addAction(QString::fromUtf8(kModeCaptions[mode]));
        item->setData(mode);
        connect(item, &QAction::triggered, this,
                [this, item] { Run([this, item] { ModeItemClick(item); }); });
    }
}

void Tzorvek::LoadRatios() {
    const std::optional<std::string> stored = ReadStoredRatioText(iniPath_);
    std::string text = stored ? std::string(RatioTextOrDefault(*stored)) : ratioText_;
    RatioList list = ParseRatioList(text);
    ApplyRatioList(std::move(text), std::move(list.labels), std::move(list.values));
    chart_->RefreshChart();
}

void Tzorvek::ApplyRatioList(std::string text, std::vector<std::string> labels, TgoldArray values) {
    ratioText_ = std::move(text);
    ratioLabels_ = std::move(labels);
    ratioValues_ = std::move(values);
    lastIndex_ = static_cast<int>(ratioLabels_.size()) - 1;
    chart_->ClearBars();
    for (const std::string& label : ratioLabels_) {
        chart_->AddBar(0, QString::fromLocal8Bit(label));
    }
}

void Tzorvek::ModeItemClick(QAction* item) {
    lowValue_ = ToDouble(lowedit_->Value());
    highValue_ = ToDouble(highedit_->Value());
    addValue_ = ToDouble(addedit_->Value());
    const int mode = item->data().toInt();
    // Every value first: an overflow leaves all bars as they were.
    const TgoldArray values = BarValues(mode, ratioValues_, lowValue_, highValue_, addValue_);
    for (int i = 0; i <= lastIndex_; ++i) {
        chart_->SetBarValue(i, values[static_cast<size_t>(i)]);
    }
}

void Tzorvek::clearExecute() {
    lowedit_->SetValue(0);
    highedit_->SetValue(0);
    for (int i = 0; i <= lastIndex_; ++i) {
        chart_->SetBarValue(i, 0);
    }
}

void Tzorvek::loweditEnter() {
    lowedit_->clear();
}
void Tzorvek::higheditEnter() {
    highedit_->clear();
}
void Tzorvek::addeditEnter() {
    addedit_->clear();
}

void Tzorvek::loweditKeyPress(QChar& key) {
    if (key == QChar(13)) {
        key = QChar(0);
        highedit_->setFocus(Qt::TabFocusReason);
    }
}

void Tzorvek::pareditKeyPress(QChar& key) {
    static const char16_t admitted[] = {3,    8,     13,   22,   24,   u'%',
                                        u'&', u'\'', u'(', u',', u'.', u'/'};
    const char16_t c = key.unicode();
    if ((c >= u'0' && c <= u'9') ||
        std::find(std::begin(admitted), std::end(admitted), c) != std::end(admitted)) {
        return;
    }
    key = QChar(0);
}

void Tzorvek::settingExecute() {
    setdlg_->move(SettingsPanel::CentredPosition(frameGeometry().size()));
    setdlg_->Editor()->setText(QString::fromLocal8Bit(ratioText_));
    setdlg_->Editor()->setCursorPosition(0);  // the list from its start
    setdlg_->show();
    setdlg_->raise();
    setting_->setEnabled(false);
}

void Tzorvek::closesettingExecute() {
    setdlg_->hide();
    setting_->setEnabled(true);
}

void Tzorvek::dosetExecute() {
    const QString edited = setdlg_->Editor()->text();
    if (edited == QString::fromLocal8Bit(ratioText_)) {
        return;
    }
    const std::string text = edited.toLocal8Bit().toStdString();
    if (HasRefusedRatioCharacters(text)) {
        prompter_.ShowMessage(QStringLiteral("所输数据有错误，请重新设置"));
        return;
    }
    // A list that would not load is never stored: its conversion error is shown instead.
    ParseRatioList(RatioTextOrDefault(text));
    StoreRatioText(iniPath_, text);
    setdlg_->hide();
    LoadRatios();
    setting_->setEnabled(true);
}

void Tzorvek::jsqExecute() {
    shell_.Open(QLatin1String(kCalculator), this);
}

void Tzorvek::aboutExecute() {
    ShowInfoWindow(form5_.get(), form5Shown_);
}

void Tzorvek::helpExecute() {
    ShowInfoWindow(form7_.get(), form7Shown_);
}

void Tzorvek::ShowInfoWindow(QWidget* window, bool& shownBefore) {
    if (!shownBefore) {
        // Centred over the main window the first time; afterwards where the user left it.
        const QRect main = frameGeometry();
        const QSize frameExtra = main.size() - geometry().size();
        const QSize outer = window->size() + frameExtra;
        window->move(std::max(0, main.left() + (main.width() - outer.width()) / 2),
                     std::max(0, main.top() + (main.height() - outer.height()) / 2));
        shownBefore = true;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

bool Tzorvek::eventFilter(QObject* watched, QEvent* event) {
    // While the settings panel is shown, Enter and Esc anywhere in this window are its OK and
    // Cancel, taken before the focused control sees them. Enter on a button presses that button.
    if (event->type() != QEvent::KeyPress || !setdlg_->isVisible()) {
        return QWidget::eventFilter(watched, event);
    }
    auto* target = qobject_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    if (!target || target != (focus ? focus : this) || target->window() != this) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPlainKey(key)) {
        return QWidget::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (auto* menuButton = qobject_cast<MenuButton*>(target)) {
            menuButton->showMenu();
        } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
            button->click();
        } else {
            doset_->trigger();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        closesetting_->trigger();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kestova
