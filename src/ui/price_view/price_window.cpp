// SPDX-License-Identifier: GPL-3.0-or-later
#include "price_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "chart_menu.h"
#include "dropped_file.h"
#include "fonts.h"
#include "history/file_move.h"
#include "light_palette.h"
#include "numbers/number_format.h"
#include "object_names.h"
#include "palette.h"
#include "picture/move_chart.h"
#include "placement.h"
#include "ratios/ratio_list.h"
#include "state_files.h"
#include "texts.h"

namespace kestova {
namespace {

QFont FontOf(double size) {
    QFont font = UiFont(QStringLiteral("宋体"), static_cast<int>(size + 0.5));
    return font;
}

double WidthOf(const std::string& text, double size) {
    return QFontMetricsF(FontOf(size)).horizontalAdvance(QString::fromStdString(text));
}

constexpr int kStatusHeight = 22;
constexpr int kToolsHeight = 28;

// Gives `action` the key `key`, said in its tooltip after its text.
void GiveKey(QAction* action, const QKeySequence& key) {
    action->setShortcut(key);
    action->setToolTip(action->text() + QStringLiteral("（") +
                       key.toString(QKeySequence::NativeText) + QStringLiteral("）"));
}

// A command of the view, with its key.
QAction* Command(QWidget* owner, const char* name, const QString& caption,
                 const QKeySequence& key) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    GiveKey(action, key);
    return action;
}
constexpr double kPickDistance = 6;  // pixels from a bar's low or high that still pick it

}  // namespace

PriceWindow::PriceWindow(Prompter& prompter, QString& lastSaveFolder)
    : QWidget(nullptr, Qt::Window) {
    setObjectName(QLatin1String(names::kPriceView));
    setAttribute(Qt::WA_QuitOnClose, false);
    setCursor(Qt::CrossCursor);
    FollowDesktopPalette();
    qApp->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    status_ = new QLabel(this);
    status_->setObjectName(QLatin1String(names::kPriceViewStatus));
    status_->setFont(FontOf(12));
    status_->setContentsMargins(8, 0, 8, 0);
    resize(900, 540);
    setMinimumSize(480, 300);
    ShowHint();
    AddChartMenu(
        *this, prompter, lastSaveFolder, [this] { return ValuesText(); },
        [this] { return Snapshot(); }, [this] { return pictureName_; });
    // Levels far beyond the bars are tags at the axis's edge unless the user asks for all.
    fitLevelsAction_ = new QAction(texts::FitAllLevels(), this);
    fitLevelsAction_->setObjectName(QLatin1String(names::kFitLevelsAction));
    fitLevelsAction_->setCheckable(true);
    connect(fitLevelsAction_, &QAction::toggled, this, [this] { Relayout(); });
    addAction(fitLevelsAction_);
    // The moving averages, as Chinese trading software draws them, until switched off.
    averagesAction_ = new QAction(texts::MovingAverages(), this);
    averagesAction_->setObjectName(QLatin1String(names::kAveragesAction));
    averagesAction_->setCheckable(true);
    averagesAction_->setChecked(true);
    connect(averagesAction_, &QAction::toggled, this, [this] { Relayout(); });
    addAction(averagesAction_);

    // The commands on a tool bar of their own, below the plot, each with its key; the chart's
    // menu keeps them too.
    tools_ = new QToolBar(this);
    tools_->setObjectName(QLatin1String(names::kPriceViewTools));
    tools_->setAccessibleName(texts::PriceViewTools());
    tools_->setFont(FontOf(12));
    tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button that shows the commands a narrow bar folds away is named too.
    if (auto* more = tools_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(texts::MoreCommands());
    }
    // The period first, as charting programs put it.
    periods_ = new QComboBox(tools_);
    periods_->setObjectName(QLatin1String(names::kPeriodBox));
    periods_->setAccessibleName(texts::PeriodsLabel());
    periods_->setToolTip(texts::PeriodsLabel());
    periods_->setFocusPolicy(Qt::TabFocus);
    connect(periods_, &QComboBox::activated, this, [this](int index) { emit PeriodChosen(index); });
    tools_->addWidget(periods_);
    QAction* all = Command(this, names::kShowAllBarsAction, texts::ShowAllBars(),
                           QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(all, &QAction::triggered, this, [this] { ShowStretch(0, 0); });
    QAction* move =
        Command(this, names::kShowTheMoveAction, texts::ShowTheMove(), QKeySequence(Qt::Key_M));
    connect(move, &QAction::triggered, this, [this] {
        const std::optional<PickedEnd> low = MoveEnd(false);
        const std::optional<PickedEnd> high = MoveEnd(true);
        if (!low || !high) {
            return;
        }
        // From a few bars before the move to a few after it, never fewer than the zoom's least.
        const size_t n = chart_.bars.size();
        const size_t first = std::min(low->bar, high->bar);
        const size_t last = std::max(low->bar, high->bar);
        const size_t margin = std::max<size_t>(3, (last - first) / 10);
        const size_t end = std::min(n, last + margin + 1);
        size_t begin = first > margin ? first - margin : 0;
        begin = std::min(begin, end - std::min(end, size_t{20}));
        ShowStretch(begin, n - end);
    });
    for (QAction* action : {all, move}) {
        addAction(action);
        tools_->addAction(action);
    }
    tools_->addAction(fitLevelsAction_);
    tools_->addAction(averagesAction_);
    // The zigzag's last legs and where their levels meet, by the turn beside it.
    legsAction_ = Command(this, names::kLegsAction, texts::Legs(), QKeySequence(Qt::Key_W));
    legsAction_->setCheckable(true);
    legsAction_->setToolTip(texts::LegsTip() + QStringLiteral(" (W)"));
    connect(legsAction_, &QAction::toggled, this, [this] {
        UpdateLegs(true);
        Relayout();
    });
    addAction(legsAction_);
    tools_->addAction(legsAction_);
    legsPercent_ = new QDoubleSpinBox(tools_);
    legsPercent_->setObjectName(QLatin1String(names::kLegsPercent));
    legsPercent_->setAccessibleName(texts::LegsPercent());
    legsPercent_->setToolTip(texts::LegsPercent());
    legsPercent_->setRange(0.5, 50);
    legsPercent_->setDecimals(1);
    legsPercent_->setSingleStep(0.5);
    legsPercent_->setValue(5);
    legsPercent_->setSuffix(QStringLiteral(" %"));
    legsPercent_->setFocusPolicy(Qt::ClickFocus);
    connect(legsPercent_, &QDoubleSpinBox::valueChanged, this, [this] {
        if (legsAction_->isChecked()) {
            UpdateLegs(true);
            Relayout();
        }
    });
    tools_->addWidget(legsPercent_);
    tools_->addSeparator();
    // The chart's copy and save, with the keys every program gives them.
    for (const auto& [name, key] :
         {std::pair{names::kCopyValuesAction, QKeySequence(QKeySequence::Copy)},
          std::pair{names::kSavePictureAction, QKeySequence(QKeySequence::Save)}}) {
        if (auto* action = findChild<QAction*>(QLatin1String(name))) {
            GiveKey(action, key);
            tools_->addAction(action);
        }
    }
    tools_->addSeparator();
}

void PriceWindow::FollowDesktopPalette() {
    // A dark desktop gets the dark chart, with the desktop's own colours around it; a light one
    // the light chart, whatever its palette's details.
    const QPalette desktop = QApplication::palette();
    dark_ = desktop.color(QPalette::Window).lightness() < 128;
    setPalette(dark_ ? desktop : LightPalette());
}

bool PriceWindow::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's palette changed (a dark theme chosen): the application is told, and the
    // view follows.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) {
        FollowDesktopPalette();
        Relayout();
    }
    return QWidget::eventFilter(watched, event);
}

void PriceWindow::SetPeriods(const QStringList& names, int shown) {
    const QSignalBlocker quiet(periods_);
    periods_->clear();
    periods_->addItems(names);
    periods_->setCurrentIndex(shown);
}

void PriceWindow::AddTool(QAction* action) {
    if (!actions().contains(action)) {
        addAction(action);
    }
    if (!action->shortcut().isEmpty() && action->toolTip() == action->text()) {
        GiveKey(action, action->shortcut());
    }
    tools_->addAction(action);
}

int PriceWindow::PictureHeight() const {
    return height() - kStatusHeight - kToolsHeight;
}

void PriceWindow::ShowStretch(size_t first, size_t later) {
    const size_t n = chart_.bars.size();
    if (n == 0) {
        return;
    }
    first = std::min(first, n - 1);
    later = std::min(later, n - first - 1);
    shown_ = n - first - later;
    later_ = later;
    picker_.ClearCursor();
    Relayout();
    ShowHint();
}

PriceChart PriceWindow::Shown() const {
    PriceChart shown = StretchOf(chart_, FirstShown(), ShownBars());
    if (!averagesAction_->isChecked()) {
        shown.averages.clear();
        shown.averageValues.clear();
    }
    shown.fitLevels = fitLevelsAction_->isChecked();
    shown.dark = dark_;
    shown.plotRight = drag_ == Drag::Anchor ? heldRight_ : 0;
    if (legsAction_->isChecked()) {
        SetLegs(shown, legs_, static_cast<long>(FirstShown()), zones_);
    }
    return shown;
}

size_t PriceWindow::ShownBars() const {
    return shown_ ? std::min(*shown_, chart_.bars.size()) : DefaultShownBars(chart_);
}

void PriceWindow::Zoom(double factor, std::optional<double> aboutX) {
    const size_t n = chart_.bars.size();
    if (n == 0) {
        return;
    }
    const size_t shown = ShownBars();
    // A step of a fifth of the bars shown, at least one bar; never fewer than 20 (or all).
    long next = std::lround(static_cast<double>(shown) * factor);
    if (next == static_cast<long>(shown)) {
        next += factor > 1 ? 1 : -1;
    }
    const size_t wanted = static_cast<size_t>(
        std::clamp(next, std::min(20L, static_cast<long>(n)), static_cast<long>(n)));
    // The bar under the pointer stays under it; the keys keep the newest bar in place.
    const PriceScale& scale = Layout().scale;
    std::optional<size_t> anchor;
    double at = 1;  // where the anchor stands among the bars shown, from 0 to 1
    if (aboutX && scale.slot > 0) {
        if (const std::optional<size_t> bar = scale.BarAt(*aboutX, shown)) {
            anchor = FirstShown() + *bar;
            at = (static_cast<double>(*bar) + 0.5) / static_cast<double>(shown);
        }
    }
    shown_ = wanted;
    if (anchor) {
        const long first = std::clamp(
            static_cast<long>(*anchor) - std::lround(at * static_cast<double>(wanted) - 0.5), 0L,
            static_cast<long>(n - wanted));
        later_ = n - static_cast<size_t>(first) - wanted;
    } else {
        later_ = std::min(later_, n - wanted);
    }
    picker_.ClearCursor();
    Relayout();
    ShowHint();
}

void PriceWindow::Pan(long bars) {
    const size_t n = chart_.bars.size();
    const auto most = static_cast<long>(n - ShownBars());
    const long later = std::clamp(static_cast<long>(later_) - bars, 0L, std::max(0L, most));
    if (static_cast<size_t>(later) == later_) {
        return;
    }
    later_ = static_cast<size_t>(later);
    picker_.ClearCursor();
    Relayout();
    ShowHint();
}

void PriceWindow::wheelEvent(QWheelEvent* event) {
    notice_.clear();
    // The wheel zooms about the pointer, as charting programs do: away from the user, in.
    if (const int turned = event->angleDelta().y(); turned != 0) {
        Zoom(turned > 0 ? kZoomIn : 1 / kZoomIn, event->position().x());
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

QString PriceWindow::ValuesText() const {
    return QString::fromStdString(ShownValues(chart_));
}

QImage PriceWindow::Snapshot() {
    // The chart without the status line; its caption is already at its top.
    return grab(QRect(0, 0, width(), PictureHeight())).toImage();
}

double PriceWindow::PriceOf(const PickedEnd& end) const {
    return end.PriceOn(chart_.bars.at(end.bar));
}

void PriceWindow::Relayout() {
    layout_.reset();
    update();
}

std::optional<size_t> PriceWindow::CursorBar() const {
    const std::optional<size_t>& cursor = picker_.Cursor();
    if (!cursor || *cursor < FirstShown() || *cursor - FirstShown() >= ShownBars()) {
        return std::nullopt;
    }
    return *cursor - FirstShown();
}

void PriceWindow::RetitleHistory(const QString& fileName, const QString& symbol) {
    setWindowTitle(texts::PriceViewTitle(fileName, symbol));
}

void PriceWindow::ShowNotice(const QString& text) {
    notice_ = text;
    ShowHint();
}

void PriceWindow::ShowHint() {
    if (!notice_.isEmpty()) {
        status_->setText(notice_);
        return;
    }
    const std::optional<PickedEnd>& firstPick = picker_.FirstEnd();
    const std::optional<double> first = firstPick && firstPick->bar < chart_.bars.size()
                                            ? std::optional(PriceOf(*firstPick))
                                            : std::nullopt;
    const size_t shown = ShownBars();
    if (pointer_ && shown > 0) {
        const PriceScale& scale = Layout().scale;
        const std::optional<size_t> bar = scale.BarAt(pointer_->x(), shown);
        if (bar && pointer_->y() >= scale.top && pointer_->y() <= scale.bottom) {
            status_->setText(texts::PointerLine(chart_.bars[FirstShown() + *bar],
                                                scale.PriceAt(pointer_->y()), chart_.decimals,
                                                first));
            return;
        }
    }
    const std::optional<size_t> cursor = CursorBar();
    if (picker_.NextStep() == MovePicker::Next::ProjectionStart && !cursor) {
        status_->setText(texts::ProjectionHint());
        return;
    }
    status_->setText(
        cursor ? texts::CursorHint(chart_.bars[FirstShown() + *cursor], picker_.CursorHigh(), first,
                                   picker_.NextStep() == MovePicker::Next::ProjectionStart,
                                   chart_.decimals)
               : texts::PickHint(first, chart_.decimals));
}

void PriceWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    status_->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
    tools_->setGeometry(0, PictureHeight(), width(), kToolsHeight);
    layout_.reset();
}

std::optional<PickedEnd> PriceWindow::EndAt(QPointF at) const {
    const PriceScale& scale = Layout().scale;
    const size_t shown = ShownBars();
    if (shown == 0 || scale.slot <= 0 || at.x() < scale.left || at.x() >= scale.right) {
        return std::nullopt;
    }
    const auto bar = static_cast<size_t>((at.x() - scale.left) / scale.slot);
    if (bar >= shown) {
        return std::nullopt;
    }
    for (const bool high : {true, false}) {
        const PickedEnd end{FirstShown() + bar, high};
        if (std::fabs(scale.Y(PriceOf(end)) - at.y()) <= kPickDistance) {
            return end;
        }
    }
    return std::nullopt;
}

std::optional<PickedEnd> PriceWindow::MoveEnd(bool high) const {
    const long bar = high ? chart_.highBar : chart_.lowBar;
    if (bar < 0 || static_cast<size_t>(bar) >= chart_.bars.size()) {
        return std::nullopt;
    }
    // The end of its bar the move takes: a move picked from one high to another has its low
    // at a bar's high.
    const PriceBarShown& on = chart_.bars[static_cast<size_t>(bar)];
    const double price = high ? HighPriceOf(chart_) : LowPriceOf(chart_);
    const bool atHigh = price == on.high && (high || price != on.low);
    return PickedEnd{static_cast<size_t>(bar), atHigh};
}

std::optional<PickedEnd> PriceWindow::AnchorAt(QPointF at) const {
    const PriceScale& scale = Layout().scale;
    for (const bool high : {true, false}) {
        const std::optional<PickedEnd> end = MoveEnd(high);
        if (!end || end->bar < FirstShown() || end->bar - FirstShown() >= ShownBars()) {
            continue;
        }
        const double x = scale.X(end->bar - FirstShown());
        if (std::fabs(at.x() - x) <= std::max(scale.slot / 2, kPickDistance) &&
            std::fabs(at.y() - scale.Y(PriceOf(*end))) <= kPickDistance) {
            // Dragged, the low end snaps to bars' lows and the high end to their highs.
            return PickedEnd{end->bar, high};
        }
    }
    return std::nullopt;
}

void PriceWindow::mousePressEvent(QMouseEvent* event) {
    notice_.clear();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressedAt_ = event->position();
    dragged_ = false;
    laterAtPress_ = later_;
    dragStepped_ = false;
    if (const std::optional<PickedEnd> anchor = AnchorAt(pressedAt_)) {
        // The plot keeps its width while the end is dragged: the bars stay under the pointer
        // as the labels' column would change with the levels.
        heldRight_ = Layout().scale.right;
        drag_ = Drag::Anchor;
        anchor_ = *anchor;
    } else {
        const PriceScale& scale = Layout().scale;
        const bool inPlot = pressedAt_.x() >= scale.left && pressedAt_.x() <= scale.right &&
                            pressedAt_.y() >= scale.top && pressedAt_.y() <= scale.bottom;
        drag_ = inPlot ? Drag::Plot : Drag::None;
    }
}

void PriceWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (!(event->buttons() & Qt::LeftButton) || drag_ == Drag::None) {
        // Hovering: the bar and the price under the pointer, and a crosshair.
        pointer_ = at;
        setCursor(AnchorAt(at) ? Qt::SizeAllCursor : Qt::CrossCursor);
        ShowHint();
        update();
        return;
    }
    pointer_.reset();
    if (!dragged_ && QLineF(pressedAt_, at).length() < 4) {
        return;  // still a click
    }
    dragged_ = true;
    if (drag_ == Drag::Anchor) {
        DragAnchorTo(at.x());
        return;
    }
    // The plot follows the pointer: dragged right, older bars come in from the left.
    setCursor(Qt::ClosedHandCursor);
    const double slot = Layout().scale.slot;
    if (slot > 0) {
        const auto bars = std::lround((at.x() - pressedAt_.x()) / slot);
        Pan(static_cast<long>(later_) - static_cast<long>(laterAtPress_) - bars);
    }
}

void PriceWindow::DragAnchorTo(double x) {
    const std::optional<size_t> bar = Layout().scale.BarAt(x, ShownBars());
    if (!bar) {
        return;
    }
    const PickedEnd moved{FirstShown() + *bar, anchor_.high};
    const std::optional<PickedEnd> other = MoveEnd(!anchor_.high);
    if (moved.bar == anchor_.bar || !other || moved.bar == other->bar) {
        return;
    }
    anchor_ = moved;
    picker_.Cancel();
    // The levels follow at once: the window takes the new move and gives back its chart. The
    // other end stays where it was, at the end of its bar it took.
    emit MovePicked(*other, moved, std::exchange(dragStepped_, true));
}

void PriceWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool click = !dragged_;
    const bool anchorDragged = drag_ == Drag::Anchor && dragged_;
    drag_ = Drag::None;
    dragged_ = false;
    setCursor(Qt::CrossCursor);
    if (anchorDragged) {
        Relayout();  // the labels take the room they need again
    }
    if (!click) {
        return;
    }
    // A leg clicked along its length becomes the move, from its low to its high, unless a pick
    // by hand has begun; elsewhere a click picks a bar's end.
    const std::optional<Swing> leg = picker_.FirstEnd() ? std::nullopt : LegAt(event->position());
    if (leg) {
        emit MovePicked(PickedEnd{static_cast<size_t>(leg->low.bar), false},
                        PickedEnd{static_cast<size_t>(leg->high.bar), true}, false);
    } else if (const std::optional<PickedEnd> end = EndAt(event->position())) {
        Take(picker_.Pick(*end));
    }
}

void PriceWindow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    pointer_.reset();
    ShowHint();
    update();
}

void PriceWindow::Take(const MovePicker::Outcome& outcome) {
    using Kind = MovePicker::Outcome::Kind;
    switch (outcome.kind) {
        case Kind::FirstTaken:
            ShowHint();
            update();
            return;
        case Kind::SameBar:
            status_->setText(texts::SameBarPicked());
            return;
        case Kind::BeforeMoveEnd:
            status_->setText(texts::ProjectionBeforeMoveEnd());
            return;
        case Kind::Move:
            ShowHint();
            emit MovePicked(outcome.first, outcome.second, false);
            return;
        case Kind::Projection:
            ShowHint();
            emit ProjectionPicked(outcome.first);
            return;
    }
}

void PriceWindow::keyPressEvent(QKeyEvent* event) {
    notice_.clear();
    const bool plain =
        event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    const size_t n = ShownBars();
    if (OpensChartMenu(*this, *event)) {
        return;
    }
    if (plain && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        emit SymbolStep(event->key() == Qt::Key_PageUp ? -1 : 1);
        return;
    }
    // A digit or a letter no command takes begins a code or a name (键盘精灵); + and - zoom.
    if ((plain || event->modifiers() == Qt::ShiftModifier) && event->text().size() == 1 &&
        event->text().front().isLetterOrNumber()) {
        emit SymbolTyped(event->text());
        return;
    }
    // + is Shift and = on most keyboards.
    const bool shifted = event->modifiers() == Qt::ShiftModifier;
    if (shifted && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        Pan(event->key() == Qt::Key_Left ? -10 : 10);
        return;
    }
    if ((plain || shifted) && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal ||
                               event->key() == Qt::Key_Minus)) {
        // + shows fewer bars, larger; - more.
        Zoom(event->key() == Qt::Key_Minus ? 1 / kZoomIn : kZoomIn);
        return;
    }
    if (plain && n > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        picker_.MoveCursor(event->key() == Qt::Key_Left ? -1 : 1, FirstShown(),
                           FirstShown() + n - 1);
        ShowHint();
        update();
        return;
    }
    if (plain && CursorBar() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        picker_.ChooseCursorEnd(event->key() == Qt::Key_Up);
        ShowHint();
        return;
    }
    if (plain && CursorBar() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // The end the user chose; the next Enter takes the other kind of end.
        if (const std::optional<MovePicker::Outcome> outcome = picker_.PickAtCursor()) {
            Take(*outcome);
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && plain) {
        // Esc cancels a half-made pick, else closes the view as it does About and Help.
        if (picker_.Cancel()) {
            ShowHint();
            update();
        } else {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void PriceWindow::OpenHistory(const QString& fileName, const QString& symbol) {
    setWindowTitle(texts::PriceViewTitle(fileName, symbol));
    // A view left minimized comes back: the new file's chart is there to be seen.
    if (isMinimized()) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    }
    chart_ = {};
    notice_.clear();
    picker_.Reset();
    shown_.reset();
    later_ = 0;
    layout_.reset();
    ShowHint();
    if (!isVisible()) {
        FitToScreen();
    }
    show();
    raise();
    activateWindow();
    update();
}

void PriceWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void PriceWindow::dropEvent(QDropEvent* event) {
    if (const std::optional<QString> file = DroppedFile(event->mimeData())) {
        event->acceptProposedAction();
        emit FileDropped(QFile::encodeName(*file));
    }
}

bool PriceWindow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        for (const PictureText& t : Layout().texts) {
            const TextBox b = BoxOf(t, WidthOf(t.text, t.size));
            if (!t.full.empty() && QRectF(b.x, b.y, b.width, b.height).contains(at)) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                                   QString::fromStdString(t.full), this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

QString PriceWindow::DescriptionText() const {
    if (chart_.bars.empty()) {
        return QString::fromStdString(chart_.caption);
    }
    // The picture's own words: the facts, the band with the close, then the levels.
    QStringList lines{QString::fromStdString(chart_.caption),
                      QString::fromStdString(CloseAndLevelsAround(chart_))};
    for (size_t i = 0; i < chart_.labels.size() && i < chart_.levels.size(); ++i) {
        if (i < chart_.drawn.size() && !chart_.drawn[i]) {
            continue;
        }
        lines << QString::fromStdString(chart_.labels[i] + "  " +
                                        FormatLevel(chart_.levels[i], chart_.decimals));
    }
    return lines.join(u'\n');
}

void PriceWindow::FitToScreen() {
    // At a large scale on a small screen the view's size would pass the screen's edge: it is
    // made smaller, down to its minimum, and kept on the screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QSize room(area.width() - 16, area.height() - 40);  // a window manager's frame
    resize(std::max(minimumWidth(), std::min(width(), room.width())),
           std::max(minimumHeight(), std::min(height(), room.height())));
    if (!placed_ && TakeKeptPlace()) {
        // Where the user put it last time.
    } else if (!placed_ && owner_ && owner_->isVisible()) {
        // Its frame, before a window manager has drawn one, as the room above allows for.
        const QSize framed(width() + 16, height() + 40);
        move(PlaceBeside(owner_->frameGeometry(), framed, area));
    } else if (!area.contains(QRect(pos(), size()))) {
        move(area.topLeft());
    }
    placed_ = true;
}

void PriceWindow::SetPlaceFile(const QString& path) {
    placeFile_ = path;
}

PriceWindow::~PriceWindow() {
    if (isVisible()) {
        KeepPlace();
    }
}

void PriceWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!isMinimized()) {
        KeepPlace();
    }
}

void PriceWindow::KeepPlace() const {
    if (!placeFile_.isEmpty() && placed_) {
        KeyedStateFile(placeFile_, 1, 8, 4096).Put({"price-view"}, {saveGeometry().toBase64()});
    }
}

bool PriceWindow::TakeKeptPlace() {
    if (placeFile_.isEmpty()) {
        return false;
    }
    const std::optional<KeyedStateFile::Fields> kept =
        KeyedStateFile(placeFile_, 1, 8, 4096).Find({"price-view"});
    if (!kept || kept->empty() || !restoreGeometry(QByteArray::fromBase64(kept->front()))) {
        return false;
    }
    // A place on a screen no longer there (a second monitor unplugged) is not taken.
    const QRect frame = frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().intersects(frame)) {
            return true;
        }
    }
    return false;
}

void PriceWindow::SetMarks(PriceChartMarks marks) {
    // The bars stay; SetChart's own steps follow for the new marks.
    std::vector<PriceBarShown> bars = std::move(chart_.bars);
    static_cast<PriceChartMarks&>(chart_) = std::move(marks);
    chart_.bars = std::move(bars);
    UpdateLegs(false);
    ChartChanged();
}

void PriceWindow::SetChart(PriceChart chart) {
    chart_ = std::move(chart);
    UpdateLegs(true);
    ChartChanged();
}

void PriceWindow::UpdateLegs(bool barsChanged) {
    if (!legsAction_->isChecked() || chart_.bars.empty()) {
        legs_.clear();
        zones_.clear();
        return;
    }
    constexpr long kLegsShown = 5;
    if (barsChanged) {
        legs_ = LegsOfBars(chart_.bars, legsPercent_->value(), kLegsShown);
    }
    // The zones of the list's levels, as --confluence finds them.
    constexpr double kZoneWidthPercent = 1;
    RatioList ratios;
    for (const std::string& label : chart_.labels) {
        ratios.labels.push_back(label);
        ratios.values.push_back(ParseRatio(label));
    }
    zones_ =
        ZonesOf(legs_, ratios, kZoneWidthPercent, chart_.logScale ? Scale::Log : Scale::Linear);
}

std::optional<Swing> PriceWindow::LegAt(QPointF at) const {
    if (!legsAction_->isChecked()) {
        return std::nullopt;
    }
    const PriceScale& scale = Layout().scale;
    const double first = static_cast<double>(FirstShown());
    const auto point = [&](const SwingPoint& end) {
        return QPointF(scale.left + (static_cast<double>(end.bar) - first + 0.5) * scale.slot,
                       scale.Y(end.price));
    };
    std::optional<Swing> nearest;
    double best = kPickDistance;
    for (const Swing& leg : legs_) {
        const QPointF a = point(leg.low);
        const QPointF b = point(leg.high);
        const QPointF ab = b - a;
        const double length = QPointF::dotProduct(ab, ab);
        const double t = length > 0 ? QPointF::dotProduct(at - a, ab) / length : 0;
        // Near its ends, the turns, a click picks a bar's end as without legs.
        if (t < 0.1 || t > 0.9) {
            continue;
        }
        const double distance = QLineF(at, a + t * ab).length();
        if (distance <= best) {
            best = distance;
            nearest = leg;
        }
    }
    return nearest;
}

void PriceWindow::ChartChanged() {
    setAccessibleDescription(DescriptionText());
    later_ = std::min(later_, chart_.bars.size() - ShownBars());
    if (!chart_.bars.empty()) {
        picker_.KeepCursorWithin(FirstShown(), FirstShown() + ShownBars() - 1);
    }
    layout_.reset();
    ShowHint();
    update();
}

const Picture& PriceWindow::Layout() const {
    if (!layout_) {
        layout_ = LayoutPriceChart(Shown(), width(), PictureHeight(), &WidthOf);
    }
    return *layout_;
}

void PriceWindow::paintEvent(QPaintEvent* /*event*/) {
    const Picture& picture = Layout();
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(picture.background));
    for (const PictureRect& r : picture.rects) {
        painter.setPen(ToQColor(r.stroke));
        painter.setBrush(r.fill ? QBrush(ToQColor(*r.fill)) : QBrush(Qt::NoBrush));
        painter.drawRect(QRectF(r.x, r.y, r.width, r.height));
    }
    for (const PictureLine& l : picture.lines) {
        QPen pen(ToQColor(l.color), l.width);
        if (l.dashed) {
            pen.setStyle(Qt::DashLine);
        }
        painter.setPen(pen);
        painter.drawLine(QPointF(l.x1, l.y1), QPointF(l.x2, l.y2));
    }
    const PriceScale& scale = picture.scale;
    if (const std::optional<size_t> cursor = CursorBar()) {
        QPen pen(kCursorLine, 1, Qt::DotLine);
        painter.setPen(pen);
        const double x = scale.X(*cursor);
        painter.drawLine(QPointF(x, scale.top), QPointF(x, picture.datesY));
    }
    // The first end of a pick, until the second is picked: a ring around it.
    const std::optional<PickedEnd>& firstPick = picker_.FirstEnd();
    if (firstPick && firstPick->bar >= FirstShown() &&
        firstPick->bar - FirstShown() < ShownBars()) {
        painter.setPen(QPen(kPickRing, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(
            QPointF(scale.X(firstPick->bar - FirstShown()), scale.Y(PriceOf(*firstPick))), 6, 6);
    }
    // The crosshair: on the bar under the pointer, at the pointer's height; drawn last, with
    // the price at the pointer tagged on the price axis and the bar's date on the time axis.
    std::optional<std::pair<QPointF, size_t>> crosshair;
    if (pointer_ && pointer_->y() >= scale.top && pointer_->y() <= scale.bottom) {
        if (const std::optional<size_t> bar = scale.BarAt(pointer_->x(), ShownBars())) {
            painter.setPen(QPen(kCrosshair, 1, Qt::DashLine));
            const double x = scale.X(*bar);
            painter.drawLine(QPointF(x, scale.top), QPointF(x, picture.datesY));
            painter.drawLine(QPointF(scale.left, pointer_->y()),
                             QPointF(scale.right, pointer_->y()));
            crosshair = std::pair{QPointF(x, pointer_->y()), *bar};
        }
    }
    for (const PictureText& t : picture.texts) {
        painter.setFont(FontOf(t.size));
        const QString text = QString::fromStdString(t.text);
        const double width = WidthOf(t.text, t.size);
        if (t.box) {
            const TextBox b = BoxOf(t, width);
            painter.fillRect(QRectF(b.x, b.y, b.width, b.height), ToQColor(*t.box));
        }
        const TextBox b = BoxOf(t, width);
        painter.setPen(ToQColor(t.color));
        painter.drawText(QPointF(b.x + 2, t.y), text);
    }
    if (crosshair) {
        const auto tag = [&](const std::string& text, double x, double baseline,
                             PictureText::Anchor anchor) {
            PictureText t;
            t.x = x;
            t.y = baseline;
            t.text = text;
            t.size = 11;
            t.anchor = anchor;
            const double width = WidthOf(text, t.size);
            TextBox b = BoxOf(t, width);
            b.x = std::clamp(b.x, 0.0, std::max(0.0, this->width() - b.width));
            painter.fillRect(QRectF(b.x, b.y, b.width, b.height), kCrosshairTag);
            painter.setFont(FontOf(t.size));
            painter.setPen(Qt::white);
            painter.drawText(QPointF(b.x + 2, baseline), QString::fromStdString(text));
        };
        const auto [at, bar] = *crosshair;
        const double price = scale.PriceAt(at.y());
        tag(FormatLevel(price, chart_.decimals), picture.axisX, at.y() + 4,
            PictureText::Anchor::Start);
        // In a zone where legs' levels meet: its members, at the pointer.
        if (legsAction_->isChecked()) {
            for (const LevelZone& zone : zones_) {
                if (price >= zone.low && price <= zone.high) {
                    tag(texts::ZoneMembers(zone, chart_.labels, chart_.decimals).toStdString(),
                        at.x() + 8, at.y() - 6, PictureText::Anchor::Start);
                    break;
                }
            }
        }
        tag(ShownDate(chart_.bars[FirstShown() + bar]), at.x(), picture.datesY + 16,
            PictureText::Anchor::Middle);
    }
}

}  // namespace kestova
