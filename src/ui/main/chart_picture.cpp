// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_picture.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include "error.h"
#include "numbers/number_format.h"
#include "prompter.h"

namespace kestova {

QString ValuesForSpreadsheet(const QString& facts, const std::vector<QString>& labels,
                             const std::vector<double>& values) {
    QString text = facts.isEmpty() ? QString() : facts + u'\n';
    text += QStringLiteral("比例\t价位\n");
    // Pairs label and value by index and stops at the shorter list: three labels with two values
    // give two rows.
    for (size_t i = 0; i < labels.size() && i < values.size(); ++i) {
        text += labels[i] + u'\t' + QString::fromStdString(ShortestText(values[i])) + u'\n';
    }
    return text;
}

QImage WithCaption(const QImage& chart, const QString& facts, const QFont& font) {
    if (facts.isEmpty()) {
        return chart;
    }
    const double scale = chart.devicePixelRatio();
    const QFontMetrics metrics(font);
    const int margin = metrics.height() + 8;
    QImage picture(chart.width(), chart.height() + static_cast<int>(margin * scale),
                   chart.format());
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPointF(0, 0), chart);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF caption(6, chart.height() / scale, chart.width() / scale - 12, margin);
    painter.drawText(caption, Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(facts, Qt::ElideRight, static_cast<int>(caption.width())));
    return picture;
}

void SaveChartPicture(Prompter& prompter, const QImage& picture) {
    static QString lastFolder;  // of the last save, from either chart
    QString folder = lastFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
    QString path = prompter.AskSavePath(
        folder.isEmpty() ? QStringLiteral("levels.png") : folder + QStringLiteral("/levels.png"),
        QStringLiteral("PNG 图片 (*.png);;JPEG 图片 (*.jpg *.jpeg)"));
    if (path.isEmpty()) {
        return;
    }
    const bool jpeg = path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
                      path.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
    if (!jpeg && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".png");
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, jpeg ? "JPEG" : "PNG") ||
        !file.commit()) {
        throw Error("无法写入 " + path.toStdString() + "：" + file.errorString().toStdString());
    }
    lastFolder = QFileInfo(path).absolutePath();
}

}  // namespace kestova
