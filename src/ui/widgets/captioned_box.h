// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace kestova {

// A group box whose caption fits in the strip above its content: the caption's ink ends above
// `contentTop`, where the child it frames begins, and the etched frame runs along the box's
// edges, so a child placed inside them leaves both in view.
class CaptionedBox : public QWidget {
    Q_OBJECT

public:
    CaptionedBox(const QString& caption, int contentTop, QWidget* parent = nullptr);

    // Where the caption's ink lies, in the box's coordinates.
    QRect CaptionInk() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The caption's baseline.
    int Baseline() const;

    QString caption_;
    int contentTop_;
};

}  // namespace kestova
