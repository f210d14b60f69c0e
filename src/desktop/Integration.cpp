/*
 * Ties the window, the queue model and the instance guard together once, at construction. From
 * then on, signals and stored callbacks do the work.
 */
#include "Integration.h"

#include "QueueModel.h"
#include "WindowActions.h"
#if defined(__APPLE__)
#include "mac/MacPorts.h"
#endif

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>

namespace pelorin::desktop {

namespace {

RunObserver::Window follow(QQuickWindow& window) {
    // Turns null when the window is destroyed: a callback called later reports inactive or does
    // nothing.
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
                follow(window))
    , reveal_(model.record(), makeFileReveal()) {
    // Matched by name at run time, since QQuickWindow itself declares no such signal.
    QObject::connect(&window, SIGNAL(revealRequested(QString)), &reveal_, SLOT(reveal(QString)));
#if defined(__APPLE__)
    useDarkAppearance();
#endif
    reportFirstFrame(window);
    bringBackOnReopen(window);
    instance.onRaise(follow(window).raise);
}

} // namespace pelorin::desktop
