// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <optional>

#include "picture/price_picture.h"

class QLabel;

namespace kestova {

class Prompter;

// The price view: a dropped history's last bars with the swing and the levels in effect, in a
// window of its own. It draws the layout the command line's --plot writes as SVG. Two clicks,
// each near a bar's low or high, pick the swing; Esc cancels a half-made pick. Left and Right
// move a cursor bar, whose date and prices the line at the bottom shows, and Enter picks its
// low or high (the end away from the first pick); otherwise that line says what a click does.
// It shows the last 60 bars (more where the swing began earlier); + and - (or Ctrl and the
// wheel) widen and narrow that to all the bars kept, up to 250. Its context menu is the level
// chart's: 复制数值, 复制图片, 保存图片….
class PriceWindow : public QWidget {
    Q_OBJECT

public:
    PriceWindow();

    // Shows `chart`, drawn from the file `fileName`.
    void ShowChart(PriceChart chart, const QString& fileName);
    // Draws `chart` instead.
    void SetChart(PriceChart chart);
    const PriceChart& Chart() const { return chart_; }
    // The part of the chart shown: its last bars, the swing's ends counted among them.
    PriceChart Shown() const;
    size_t ShownBars() const;
    void SetPrompter(Prompter& prompter) { prompter_ = &prompter; }

    // The context menu's commands.
    QString ValuesText() const;
    QImage Snapshot();

    // What the next paint draws, for the window's size (the status line left out).
    Picture Layout() const;
    // The price a click at `at` picks: a bar's low or high within a few pixels of it.
    std::optional<double> PriceAt(QPointF at) const;
    QLabel* StatusLine() const { return status_; }
    std::optional<size_t> CursorBar() const { return cursor_; }

signals:
    // Both ends of a swing picked by hand, the lower first.
    void SwingPicked(double low, double high);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowHint();
    void Pick(double price);
    void Widen(int bars);

    PriceChart chart_;
    QLabel* status_ = nullptr;
    std::optional<double> firstPick_;
    std::optional<size_t> cursor_;  // the bar the keyboard stands on, among those shown
    std::optional<size_t> shown_;   // bars shown, once the user widened or narrowed the view
    Prompter* prompter_ = nullptr;
};

}  // namespace kestova
