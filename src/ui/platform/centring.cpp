// SPDX-License-Identifier: GPL-3.0-or-later
#include "centring.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kestova {
namespace {

void MoveToCentre(QWidget& window, const QRect& area) {
    const QPoint offset = CentredOffset(area.size(), window.frameGeometry().size());
    window.move(area.left() + std::max(0, offset.x()), area.top() + std::max(0, offset.y()));
}

// Waits for the window's frame and centres the window on it once.
class FrameWatcher : public QObject {
public:
    FrameWatcher(QWidget& window, const QRect& area)
        : QObject(&window), window_(window), area_(area) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Show:
                // A desktop without a window manager never adds a frame.
                QTimer::singleShot(5000, this, &QObject::deleteLater);
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::WindowActivate:
                if (window_.frameGeometry().size() != window_.size()) {
                    window_.removeEventFilter(this);
                    MoveToCentre(window_, area_);
                    deleteLater();
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    QWidget& window_;
    QRect area_;
};

}  // namespace

QPoint CentredOffset(QSize outer, QSize inner) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return {static_cast<int>(std::nearbyint((outer.width() - inner.width()) / 2.0)),
            static_cast<int>(std::nearbyint((outer.height() - inner.height()) / 2.0))};
}

QRect AreaForNewWindow(const std::vector<QRect>& screens, QPoint pointer, size_t primary) {
    for (const QRect& screen : screens) {
        if (screen.contains(pointer)) {
            return screen;
        }
    }
    return primary < screens.size() ? screens[primary] : QRect();
}

QRect AreaForNewWindow() {
    std::vector<QRect> areas;
    size_t primary = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i] == QGuiApplication::primaryScreen()) {
            primary = static_cast<size_t>(i);
        }
        areas.push_back(screens[i]->availableGeometry());
    }
    return AreaForNewWindow(areas, QCursor::pos(), primary);
}

void CentreWindow(QWidget& window, const QRect& area) {
    MoveToCentre(window, area);
    if (window.frameGeometry().size() == window.size()) {
        new FrameWatcher(window, area);
    }
}

}  // namespace kestova
