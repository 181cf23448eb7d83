// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <optional>

#include "price_picture.h"

class QLabel;

namespace kestova {

// The price view: a dropped history's last bars with the swing and the levels in effect, in a
// window of its own. It draws the layout the command line's --plot writes as SVG. Two clicks,
// each near a bar's low or high, pick the swing; Esc cancels a half-made pick. Left and Right
// move a cursor bar, whose date and prices the line at the bottom shows, and Enter picks its
// low or high (the end away from the first pick); otherwise that line says what a click does.
class PriceWindow : public QWidget {
    Q_OBJECT

public:
    PriceWindow();

    // Shows `chart`, drawn from the file `fileName`.
    void ShowChart(PriceChart chart, const QString& fileName);
    // Draws `chart` instead.
    void SetChart(PriceChart chart);
    const PriceChart& Chart() const { return chart_; }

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

private:
    void ShowHint();
    void Pick(double price);

    PriceChart chart_;
    QLabel* status_ = nullptr;
    std::optional<double> firstPick_;
    std::optional<size_t> cursor_;  // the bar the keyboard stands on
};

}  // namespace kestova
