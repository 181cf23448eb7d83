// SPDX-License-Identifier: GPL-3.0-or-later
#include "centring.h"

#include <QEvent>
#include <QRect>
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

void CentreWindow(QWidget& window, const QRect& area) {
    MoveToCentre(window, area);
    if (window.frameGeometry().size() == window.size()) {
        new FrameWatcher(window, area);
    }
}

}  // namespace kestova
