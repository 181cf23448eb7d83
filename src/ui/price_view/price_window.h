// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "picture/price_picture.h"
#include "session/move_picker.h"
#include "swings/confluence.h"
#include "swings/swing.h"

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QToolBar;

namespace kestova {

class Prompter;

// The price view: a price history's last bars with the move and the levels in effect, in a
// window of its own. It draws the layout the command line's --plot writes as SVG. Two clicks,
// each near a bar's low or high, pick a move; Esc cancels a half-made pick, or closes the view.
// Left and Right move a cursor bar, whose date and prices the line at the bottom shows, Up and
// Down choose its high or low, and Enter picks that end (the next Enter the other kind);
// otherwise that line says what a click does. The pick after the two that make a move sets the
// price the move is projected from (Esc passes it by).
// It shows the last 60 bars (more where the move began earlier); + and the wheel turned away
// zoom in about the pointer, - and the wheel turned back zoom out, as far as every bar read;
// Shift+Left and Shift+Right (or a drag of the plot) move it to older or newer bars; 适应
// shows every bar and 走势 the move's stretch. The tool bar below the plot holds the commands,
// each with its key. The move's two ends are handles: dragged, an end snaps to the nearest
// bar's low or high and the levels follow. Under the pointer the line at the bottom gives the
// bar's date and prices and the price at the pointer. Its context menu holds the commands too.
class PriceWindow : public QWidget {
    Q_OBJECT

public:
    // `lastSaveFolder`: the folder of the charts' last saved picture, which the owner keeps.
    PriceWindow(Prompter& prompter, QString& lastSaveFolder);

    // Shows the view of a new history, the file `fileName` (of the symbol `symbol`, in a file
    // of many), from its default stretch of bars and without a half-made pick, on the screen;
    // SetChart then gives it its chart.
    void OpenHistory(const QString& fileName, const QString& symbol = {});
    // The same history read again (its file was written): the title follows, the stretch shown,
    // the zoom and the cursor stay.
    void RetitleHistory(const QString& fileName, const QString& symbol = {});
    // A word about the history (bars added by a reload, a file that could not be read) on the
    // status line, until the user next clicks, types or turns the wheel.
    void ShowNotice(const QString& text);
    // Draws `chart` instead, keeping the stretch shown.
    void SetChart(PriceChart chart);
    // Draws the chart of the same bars with `marks` instead (the move, the levels, the caption).
    void SetMarks(PriceChartMarks marks);
    // The whole chart of the history, every bar kept.
    const PriceChart& WholeChart() const { return chart_; }
    // The legs drawn while 波段 is on, oldest first, and the zones of their levels.
    const std::vector<Swing>& Legs() const { return legs_; }
    const std::vector<LevelZone>& Zones() const { return zones_; }
    // The part of the chart shown: its last bars, the move's ends counted among them.
    PriceChart Shown() const;
    size_t ShownBars() const;

    // The periods the history may be shown in, the one shown first; PeriodChosen tells a choice.
    void SetPeriods(const QStringList& names, int shown);
    // Puts `action` on the tool bar, after the view's own commands, and in the context menu.
    void AddTool(QAction* action);
    QToolBar* Tools() const { return tools_; }

    // The window the view first opens beside (the main window), where the screen has room.
    void SetOwner(const QWidget* owner) { owner_ = owner; }
    // The state file in which the view keeps where the user put it, from one start to the
    // next: it opens there again while that place is on a screen.
    void SetPlaceFile(const QString& path);
    ~PriceWindow() override;

    // The name a saved picture is offered under, without its extension.
    void SetPictureName(const QString& name) { pictureName_ = name; }

    // The context menu's commands.
    QString ValuesText() const;
    QImage Snapshot();

    // What the next paint draws, for the window's size (the status line left out); kept until
    // the chart, the size or the stretch shown changes.
    const Picture& Layout() const;
    // The end of a move a click at `at` picks: a bar's low or high within a few pixels of it.
    std::optional<PickedEnd> EndAt(QPointF at) const;
    QLabel* StatusLine() const { return status_; }
    // The keyboard's cursor, among the bars shown.
    std::optional<size_t> CursorBar() const;

    // What a screen reader reads of the view: the facts, the last close with its support and
    // resistance, and every level, with the file's decimals.
    QString DescriptionText() const;

signals:
    // Both ends of a move picked by hand, in the order picked; bars count among
    // WholeChart().bars. `continues`: a later step of the drag of an end.
    void MovePicked(PickedEnd first, PickedEnd second, bool continues);
    // A file dropped on the view, as its bytes: to be opened as one dropped on the main window.
    void FileDropped(const QByteArray& file);
    // The pick after the two that made a move: the price the move is projected from.
    void ProjectionPicked(PickedEnd from);
    // The period of SetPeriods' `names` the user chose.
    void PeriodChosen(int index);
    // PgUp (-1) or PgDn (+1): the symbol before or after the one shown, in a market.
    void SymbolStep(int step);
    // A code or a name begun straight on the chart, as Chinese trading software takes it: the
    // first character typed.
    void SymbolTyped(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // A text shortened with "…" shows its whole as the tooltip.
    bool event(QEvent* event) override;

private:
    void ShowHint();
    // The chart's colours and the window's palette, from the desktop's: dark or light.
    void FollowDesktopPalette();
    void FitToScreen();
    // The height the picture takes: the window's but for the tool bar and the status line.
    int PictureHeight() const;
    // Shows the bars from `first` (among WholeChart().bars) to the last one but `later`.
    void ShowStretch(size_t first, size_t later);
    const QWidget* owner_ = nullptr;
    QString placeFile_;
    // Keeps where the view stands in the place file.
    void KeepPlace() const;
    // The place kept, where it lies on a screen now.
    bool TakeKeptPlace();
    bool placed_ = false;  // opened once: later it stays where the user put it
    // The layout is drawn again, from scratch.
    void Relayout();
    // The chart was given anew: what depends on it follows (the description, the stretch, the
    // cursor, the layout).
    void ChartChanged();
    // The legs found again (where the bars changed) and their zones, for the levels shown.
    void UpdateLegs(bool barsChanged);
    // The leg drawn nearest `at`, where one is near enough to be clicked away from its ends.
    std::optional<Swing> LegAt(QPointF at) const;
    // Takes a pick's outcome: the move or the projection goes to the window, a refusal to the
    // status line.
    void Take(const MovePicker::Outcome& outcome);
    // Shows `factor` times as many bars (below 1: fewer, larger), about the bar at `aboutX`
    // where given (it stays under the pointer), else keeping the newest bar shown in place.
    void Zoom(double factor, std::optional<double> aboutX = std::nullopt);
    static constexpr double kZoomIn = 0.8;
    // Moves the stretch shown by `bars`: to newer bars above 0, to older ones below.
    void Pan(long bars);
    // The move's low or high end, among WholeChart().bars, at the end of its bar it takes.
    std::optional<PickedEnd> MoveEnd(bool high) const;
    // The move's end (the low or the high) whose handle stands at `at`.
    std::optional<PickedEnd> AnchorAt(QPointF at) const;
    // Drags the anchor being dragged to the bar at `x`.
    void DragAnchorTo(double x);
    double PriceOf(const PickedEnd& end) const;
    // The first of the bars shown, among WholeChart().bars.
    size_t FirstShown() const { return chart_.bars.size() - ShownBars() - later_; }

    PriceChart chart_;
    mutable std::optional<Picture> layout_;
    QString pictureName_;
    QLabel* status_ = nullptr;
    QToolBar* tools_ = nullptr;
    QString notice_;
    QComboBox* periods_ = nullptr;
    QAction* fitLevelsAction_ = nullptr;
    QAction* averagesAction_ = nullptr;
    bool dark_ = false;  // the desktop's palette is dark: so is the chart
    // The zigzag's last legs by the turn chosen, and the zones where their levels meet, while
    // 波段 is on; their bars are the history's.
    QAction* legsAction_ = nullptr;
    QDoubleSpinBox* legsPercent_ = nullptr;
    std::vector<Swing> legs_;
    std::vector<LevelZone> zones_;
    MovePicker picker_;
    std::optional<size_t> shown_;  // bars shown, once the user widened or narrowed the view
    size_t later_ = 0;             // bars newer than those shown, once the user moved back
    // A press of the left button: where, and what a drag from there moves.
    enum class Drag { None, Plot, Anchor };
    Drag drag_ = Drag::None;
    bool dragStepped_ = false;  // the end dragged has moved since it was pressed
    QPointF pressedAt_;
    bool dragged_ = false;
    size_t laterAtPress_ = 0;
    PickedEnd anchor_;                // the end dragged, while an anchor is
    double heldRight_ = 0;            // the plot's right edge, held while an anchor is dragged
    std::optional<QPointF> pointer_;  // over the plot, while no button is down
};

}  // namespace kestova
