// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

class QKeyEvent;
class QWidget;

#include <functional>
#include <vector>

namespace kestova {

class Prompter;

// What 复制数值 copies from either chart: the facts line (where there is one), "比例<TAB>价位",
// then "label<TAB>value" per level, each value in full precision without thousands separators,
// so a spreadsheet in any locale reads it as a number.
QString ValuesForSpreadsheet(const QString& facts, const std::vector<QString>& labels,
                             const std::vector<double>& values);

// The picture of a chart with a line of facts as a caption in a margin below it, whole, wrapped
// where it is wider than the chart (the chart alone when there are none). `font` must hold the
// facts' Chinese characters.
QImage WithCaption(const QImage& chart, const QString& facts, const QFont& font);

// Gives `chart` the charts' context menu: 复制数值 copies what `values` makes, 复制图片 the
// picture `picture` makes, and 保存图片… saves it (SaveChartPicture). A command that fails
// shows its error in `prompter`'s error box. The Menu key and Shift+F10 open it too, once the
// chart passes its key presses to OpensChartMenu.
// `lastSaveFolder` is the folder of the charts' last save, which the caller keeps.
void AddChartMenu(QWidget& chart, Prompter& prompter, QString& lastSaveFolder,
                  std::function<QString()> values, std::function<QImage()> picture,
                  std::function<QString()> pictureName);
// Opens the chart's context menu for the Menu key and Shift+F10: true when it did.
bool OpensChartMenu(QWidget& chart, const QKeyEvent& key);

// Asks through `prompter` where to save `picture`, suggesting `name` (what the picture shows)
// in `lastFolder`, the folder of the last save of either chart, else the pictures folder, and
// writes it
// there: as JPEG for a .jpg or .jpeg name, as PNG for .png; a name without either takes the
// type chosen in the dialog, and a file of the name it then gets is asked about before it is
// replaced. Throws Error when it cannot be written.
void SaveChartPicture(Prompter& prompter, QString& lastFolder, const QImage& picture,
                      const QString& name);

}  // namespace kestova
