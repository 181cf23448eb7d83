// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of every window stands out from what is behind it, under a light desktop palette
// and a dark one: measured on the pixels drawn, as a reader sees them.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>

#include <cstdlib>
#include <map>

#include "about_window.h"
#include "help_window.h"
#include "light_palette.h"
#include "price_window.h"
#include "settings_panel.h"
#include "window_fixture.h"

namespace kestova {
namespace {

using testing_support::WindowTest;

QPalette DarkPalette() {
    const QColor text(239, 240, 241);
    QPalette p;
    p.setColor(QPalette::Window, QColor(49, 54, 59));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(35, 38, 41));
    p.setColor(QPalette::AlternateBase, QColor(49, 54, 59));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(49, 54, 59));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Light, QColor(70, 75, 80));
    p.setColor(QPalette::Midlight, QColor(60, 65, 70));
    p.setColor(QPalette::Mid, QColor(40, 44, 48));
    p.setColor(QPalette::Dark, QColor(30, 33, 36));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    p.setColor(QPalette::Link, QColor(41, 128, 185));
    return p;
}

// The contrast of the text in `area` of `image`: the colour most of the area has is taken as
// the background, the pixel farthest from it as the text.
double TextContrast(const QImage& image, QRect area) {
    area = area.intersected(image.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, count] : counts) {
        if (count > most) {
            most = count;
            background = rgb;
        }
    }
    double best = 1;
    for (const auto& [rgb, count] : counts) {
        best = std::max(best, ContrastRatio(QColor(rgb), QColor(background)));
    }
    return best;
}

// The texts of `top` (labels, buttons, fields, text boxes) that are shown and say something,
// with the area inside their frame.
std::vector<std::pair<QString, QRect>> TextAreas(QWidget& top) {
    std::vector<std::pair<QString, QRect>> areas;
    for (QWidget* w : top.findChildren<QWidget*>()) {
        // A greyed control is meant to recede; the guidelines leave it out too.
        if (!w->isVisibleTo(&top) || !w->isEnabled()) {
            continue;
        }
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull()) {
            text = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
        } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
            text = field->text();
        } else if (auto* box = qobject_cast<QTextEdit*>(w)) {
            text = box->toPlainText();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
            text = plain->toPlainText();
        }
        if (text.trimmed().isEmpty()) {
            continue;
        }
        const QRect inside = QRect(w->mapTo(&top, QPoint(0, 0)), w->size()).adjusted(3, 2, -3, -2);
        areas.emplace_back(w->objectName() + QStringLiteral(" \"") + text.left(12) + u'"', inside);
    }
    return areas;
}

void ExpectReadable(QWidget& top) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top)) << top.objectName().toStdString();
    const QImage image = top.grab().toImage();
    const auto areas = TextAreas(top);
    EXPECT_FALSE(areas.empty()) << top.objectName().toStdString();
    for (const auto& [name, area] : areas) {
        EXPECT_GE(TextContrast(image, area), 4.5)
            << top.objectName().toStdString() << ": " << name.toStdString();
    }
}

class Contrast : public WindowTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QApplication::setPalette(GetParam() ? DarkPalette()
                                            : QApplication::style()->standardPalette());
    }
    void TearDown() override {
        WindowTest::TearDown();
        QApplication::setPalette(saved_);
    }

private:
    QPalette saved_;
};

TEST_P(Contrast, EveryTextOfEveryWindowStandsOutFromItsBackground) {
    Start();
    ShowActive();
    Field(names::kLowField)->setText(QStringLiteral("10.00"));
    ExpectReadable(*window);
    Action(names::kSettingsAction)->trigger();
    ExpectReadable(*window);  // the settings panel, its hint and its list
    Action(names::kCancelAction)->trigger();

    Action(names::kAboutAction)->trigger();
    ExpectReadable(*window->About());  // the links too
    window->About()->close();
    Action(names::kHelpAction)->trigger();
    ExpectReadable(*window->Help());
    window->Help()->close();

    QString saves;
    PriceWindow view(prompter, saves);
    view.show();
    ExpectReadable(view);  // the status line
    // The chart follows the desktop's palette, and its changes.
    EXPECT_EQ(view.Shown().dark, GetParam());
    QApplication::setPalette(GetParam() ? QApplication::style()->standardPalette() : DarkPalette());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Shown().dark, !GetParam());
    view.close();
}

INSTANTIATE_TEST_SUITE_P(Palettes, Contrast, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace kestova
