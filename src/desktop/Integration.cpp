#include "Integration.h"

#include "WindowActions.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

namespace pelorin::desktop {

namespace {

RunObserver::Window follow(QQuickWindow& window) {
    QPointer<QQuickWindow> guarded(&window);
    return {[guarded] { return guarded && guarded->isActive(); },
            [guarded] {
                if (guarded)
                    raiseWindow(*guarded);
            }};
}

} // namespace

Integration::Integration(QueueModel& model, QQuickWindow& window, SingleInstance& instance)
    : observer_(model, DesktopPorts::forThisDesktop(QGuiApplication::desktopFileName()),
                follow(window)) {
    reportFirstFrame(window);
    instance.onRaise(follow(window).raise);
}

} // namespace pelorin::desktop
