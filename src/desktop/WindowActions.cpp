/*
 * Brings a window to the front, repeats that when the application becomes active with the window
 * hidden or minimised, and logs the first swapped frame. Both connections use the window as
 * context, so they end with it.
 */
#include "WindowActions.h"

#include "DesktopLog.h"
#if defined(__APPLE__)
#include "mac/MacPorts.h"
#endif

#include <QGuiApplication>
#include <QQuickWindow>

namespace pelorin::desktop {

void raiseWindow(QWindow& window) {
    // Clears only the minimised bit, so a maximised window stays maximised.
    window.setWindowStates(window.windowStates() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
#if defined(__APPLE__)
    activateApplication();
#endif
    window.requestActivate();
    qCDebug(lcDesktop) << "Window raised.";
}

void bringBackOnReopen(QWindow& window) {
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &window,
                     [&window](Qt::ApplicationState state) {
                         // A visible, unminimised window is left alone, so ordinary activation
                         // changes nothing.
                         if (state == Qt::ApplicationActive &&
                             (!window.isVisible() || window.windowStates() & Qt::WindowMinimized))
                             raiseWindow(window);
                     });
}

void reportFirstFrame(QQuickWindow& window) {
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [] { qCDebug(lcDesktop) << "First frame shown."; }, Qt::SingleShotConnection);
}

} // namespace pelorin::desktop
