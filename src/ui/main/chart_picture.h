// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace kestova {

class Prompter;

// The picture of a chart with a line of facts as a caption in a margin below it (the chart
// alone when there are none).
QImage WithCaption(const QImage& chart, const QString& facts, const QFont& font);

// Asks through `prompter` where to save `picture` (in the folder of the last save of either
// chart, else the pictures folder) and writes it there: as JPEG for a .jpg or .jpeg name, as
// PNG otherwise (.png added where missing). Throws Error when it cannot be written.
void SaveChartPicture(Prompter& prompter, const QImage& picture);

}  // namespace kestova
