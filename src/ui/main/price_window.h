// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "price_picture.h"

namespace kestova {

// The price view: a dropped history's last bars with the swing and the levels in effect, in a
// window of its own. It draws the layout the command line's --plot writes as SVG.
class PriceWindow : public QWidget {
    Q_OBJECT

public:
    PriceWindow();

    // Shows `chart`, drawn from the file `fileName`.
    void ShowChart(PriceChart chart, const QString& fileName);
    // Draws `chart` instead, if the window is open.
    void SetChart(PriceChart chart);
    const PriceChart& Chart() const { return chart_; }

    // What the next paint draws, for the window's size.
    Picture Layout() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PriceChart chart_;
};

}  // namespace kestova
