#include "WindowFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace pelorin {

QSize fittedSize(QSize wanted, QSize minimum, QSize available, QMargins frame) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    return {std::max(minimum.width(), std::min(wanted.width(), room.width())),
            std::max(minimum.height(), std::min(wanted.height(), room.height()))};
}

void fitToScreen(QWindow& window) {
    // The offscreen platform's screen is a nominal 800 x 600 that nobody sees: the tests and
    // the pictures render the window at the size it asks for.
    const QScreen* screen = window.screen();
    if (!screen || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Before the first showing the frame is not known yet: a title bar's height stands for it.
    QMargins frame = window.frameMargins();
    if (frame.isNull())
        frame = QMargins(0, 32, 0, 0);
    const QRect available = screen->availableGeometry();
    const QSize size = fittedSize(window.size(), window.minimumSize(), available.size(), frame);
    if (size == window.size())
        return;
    window.resize(size);
    const QPoint topLeft(available.x() + (available.width() - size.width()) / 2,
                         available.y() + frame.top() +
                             std::max(0, available.height() - frame.top() - size.height()) / 2);
    window.setPosition(topLeft);
}

} // namespace pelorin
