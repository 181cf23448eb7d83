// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include "base/error.h"
#include "numbers/number_format.h"
#include "object_names.h"
#include "prompter.h"
#include "texts.h"

namespace kestova {

QString ValuesForSpreadsheet(const QString& facts, const std::vector<QString>& labels,
                             const std::vector<double>& values) {
    QString text = facts.isEmpty() ? QString() : facts + u'\n';
    text += QStringLiteral("比例\t价位\n");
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
    // Whole, on as many lines as it takes.
    const QFontMetrics metrics(font);
    const int width = static_cast<int>(chart.width() / scale) - 12;
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignLeft, facts);
    const int margin = needed.height() + 8;
    QImage picture(chart.width(), chart.height() + static_cast<int>(margin * scale),
                   chart.format());
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(QPointF(0, 0), chart);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF caption(6, chart.height() / scale + 4, width, needed.height());
    painter.drawText(caption, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, facts);
    return picture;
}

void AddChartMenu(QWidget& chart, Prompter& prompter, QString& lastSaveFolder,
                  std::function<QString()> values, std::function<QImage()> picture,
                  std::function<QString()> pictureName) {
    auto add = [&](const char* name, const QString& caption, std::function<void()> command) {
        auto* action = new QAction(caption, &chart);
        action->setObjectName(QLatin1String(name));
        QObject::connect(action, &QAction::triggered, &chart,
                         [&prompter, command] { Guarded(prompter, command); });
        chart.addAction(action);
    };
    add(names::kCopyValuesAction, texts::CopyValues(),
        [values] { QGuiApplication::clipboard()->setText(values()); });
    add(names::kCopyPictureAction, texts::CopyPicture(),
        [picture] { QGuiApplication::clipboard()->setImage(picture()); });
    add(names::kSavePictureAction, texts::SavePicture(),
        [&prompter, &lastSaveFolder, picture, pictureName] {
            SaveChartPicture(prompter, lastSaveFolder, picture(), pictureName());
        });
    chart.setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool OpensChartMenu(QWidget& chart, const QKeyEvent& key) {
    const bool menuKey = key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier;
    const bool shiftF10 = key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        return false;
    }
    const QPoint at(chart.width() / 3, chart.height() / 3);
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, chart.mapToGlobal(at));
    QApplication::sendEvent(&chart, &menu);
    return true;
}

void SaveChartPicture(Prompter& prompter, QString& lastFolder, const QImage& picture,
                      const QString& name) {
    QString folder = lastFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    }
    const QString png = texts::PngPictures();
    const QString jpeg = texts::JpegPictures();
    const QString suggested =
        (name.isEmpty() ? QStringLiteral("levels") : name) + QStringLiteral(".png");
    QString chosen;
    QString path = prompter.AskSavePath(folder.isEmpty() ? suggested : folder + u'/' + suggested,
                                        png + QStringLiteral(";;") + jpeg, &chosen);
    if (path.isEmpty()) {
        return;
    }
    bool asJpeg = path.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive) ||
                  path.endsWith(QStringLiteral(".jpeg"), Qt::CaseInsensitive);
    if (!asJpeg && !path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        // No extension typed: the type chosen in the dialog decides. The dialog asked about
        // the name typed, not this one: a file of this name is asked about here.
        asJpeg = chosen == jpeg;
        path += asJpeg ? QStringLiteral(".jpg") : QStringLiteral(".png");
        if (QFileInfo::exists(path) &&
            prompter.AskChoice(texts::ReplaceFile(path), {texts::Replace()}) != 0) {
            return;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, asJpeg ? "JPEG" : "PNG") ||
        !file.commit()) {
        throw Error("无法写入 " + path.toStdString() + "：" + file.errorString().toStdString());
    }
    lastFolder = QFileInfo(path).absolutePath();
}

}  // namespace kestova
