#pragma once

#include "LauncherProgress.h"
#include "RunNotifier.h"
#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <memory>

namespace pelorin::desktop {

// The three doors to the desktop that a run uses.
struct DesktopPorts {
    std::unique_ptr<SleepInhibitor> inhibitor;
    std::unique_ptr<RunNotifier> notifier;
    std::unique_ptr<LauncherProgress> launcher;

    // Ports that do nothing.
    static DesktopPorts none();
    // The platform's own: on the Mac a power assertion, the Notification Center and the Dock
    // tile; elsewhere the D-Bus backends over the user's own buses.
    static DesktopPorts forThisDesktop(const QString& desktopEntry);
#if !defined(__APPLE__)
    // The D-Bus backends over the given buses; without a session bus the notifier and the
    // launcher entry do nothing (said once in the log), and the inhibitor tries login1 alone.
    static DesktopPorts overDBus(const QDBusConnection& system, const QDBusConnection& session,
                                 const QString& desktopEntry);
#endif
};

} // namespace pelorin::desktop
