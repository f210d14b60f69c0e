/*
 * Chooses the backends through which a run reaches the desktop, at compile time between macOS and
 * D-Bus and at run time by the state of the session bus. forThisDesktop() is the usual entry; off
 * the Mac it passes the user's buses to overDBus(), which starts from none() and replaces what it
 * can.
 */
#include "DesktopPorts.h"

#if defined(__APPLE__)
#include "mac/MacPorts.h"
#else
#include "DBusLauncherProgress.h"
#include "DBusRunNotifier.h"
#include "DBusSleepInhibitor.h"
#include "DesktopLog.h"
#endif

namespace pelorin::desktop {

// Each port gets an object, so callers such as RunObserver use them without null checks.
DesktopPorts DesktopPorts::none() {
    return {std::make_unique<NullSleepInhibitor>(), std::make_unique<NullRunNotifier>(),
            std::make_unique<NullLauncherProgress>()};
}

#if defined(__APPLE__)

DesktopPorts DesktopPorts::forThisDesktop(const QString&) {
    return {makeMacSleepInhibitor(), makeBundledRunNotifier(makeMacRunNotifier),
            makeMacDockProgress()};
}

#else

DesktopPorts DesktopPorts::overDBus(const QDBusConnection& system, const QDBusConnection& session,
                                    const QString& desktopEntry) {
    DesktopPorts ports = none();
    // Set even without a session bus, since login1 needs only the system bus and the inhibitor
    // checks each connection itself when it makes a request.
    ports.inhibitor = std::make_unique<DBusSleepInhibitor>(system, session);
    if (session.isConnected()) {
        ports.notifier = std::make_unique<DBusRunNotifier>(session, desktopEntry);
        ports.launcher = std::make_unique<DBusLauncherProgress>(session, desktopEntry);
    } else {
        qCInfo(lcDesktop) << "No session bus: no notification and no launcher progress.";
    }
    return ports;
}

DesktopPorts DesktopPorts::forThisDesktop(const QString& desktopEntry) {
    return overDBus(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), desktopEntry);
}

#endif

} // namespace pelorin::desktop
