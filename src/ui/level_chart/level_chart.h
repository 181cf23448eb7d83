// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QPainter>
#include <QWidget>

#include <optional>
#include <vector>

#include "chart_layout.h"

namespace kestova {

class Prompter;

// The level chart: one horizontal arrow per ratio, row 0 at the top, its value printed past
// its end. Changes only mark the chart for repainting, so a loop over all bars draws once;
// RefreshChart draws at once.
class LevelChart : public QWidget {
    Q_OBJECT

public:
    explicit LevelChart(QWidget* parent = nullptr);

    void ClearBars();
    int AddBar(double value, const QString& label);
    // Throws Error("List index out of bounds (<index>)") for an index without a bar.
    void SetBarValue(int index, double value);
    void RefreshChart();

    int BarCount() const { return static_cast<int>(bars_.size()); }
    const ChartBar& Bar(int index) const { return bars_.at(static_cast<size_t>(index)); }

    // What the bars show, in one line (the mode, the low, the high, the offset; for a dropped
    // history also the file, the symbol and the swing's dates), set by the window after each
    // calculation; empty while nothing is computed. It heads the copied values and captions
    // the pictures.
    void SetFacts(const QString& facts) { facts_ = facts; }
    // The name a saved picture is offered under, without its extension.
    void SetPictureName(const QString& name) { pictureName_ = name; }
    const QString& Facts() const { return facts_; }

    // The facts line, then "比例<TAB>价位", then every bar as "ratio<TAB>level", the level in
    // full precision without thousands separators: what pastes into a spreadsheet in any
    // locale.
    QString ValuesText() const;
    // What a screen reader reads of the chart: the facts and every bar as its mark writes it.
    QString DescriptionText() const;
    // A note over the chart saying what its bars are where the facts alone would not (the
    // targets of a projection); empty for none.
    void SetNote(const QString& note);
    // The least decimals marks are written with: a file's, while its move's levels are shown
    // (0: none asked).
    void SetLeastDecimals(int decimals);
    const QString& Note() const { return note_; }
    // The chart as it is drawn, with the facts as a caption in a margin below it.
    QImage Picture();

    // The charts' context menu (right click, or Shift+F10 and the Menu key once the chart has
    // the focus): copies ValuesText or Picture, or saves the picture. Failures go to the
    // prompter's error box.
    void AddContextMenu(Prompter& prompter, QString& lastSaveFolder);

    // The geometry the next paint will draw, for the chart's current size and fonts: laid out
    // once for each change of bars, note or size, and drawn as it is.
    const ChartLayout& Layout() const;

    const QFont& AxisFont() const { return axisFont_; }
    const QFont& MarkFont() const { return markFont_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // paintEvent's steps, each drawing what the layout says.
    void DrawAxes(QPainter& p, const ChartLayout& layout) const;
    void DrawBars(QPainter& p, const ChartLayout& layout) const;
    void DrawLeads(QPainter& p, const ChartLayout& layout) const;
    void DrawNote(QPainter& p, const NoteBox& note) const;
    void DrawMarks(QPainter& p, const ChartLayout& layout) const;
    // The Menu key and Shift+F10 open the context menu, as a right click does.
    void keyPressEvent(QKeyEvent* event) override;
    // A shortened mark shows its whole value as the tooltip.
    bool event(QEvent* event) override;

private:
    // Bars, note or decimals changed: laid out again at the next paint.
    void Changed();
    static QFont NoteFont();

    QString facts_;
    QString note_;
    int leastDecimals_ = 0;
    QString pictureName_;
    std::vector<ChartBar> bars_;
    QFont axisFont_;
    QFont markFont_;
    // The fonts never change, so their measures are made once, at the first layout.
    mutable std::optional<TextMetrics> axisMetrics_;
    mutable std::optional<TextMetrics> markMetrics_;
    mutable std::optional<ChartLayout> layout_;
    mutable QSize layoutSize_;
};

}  // namespace kestova
