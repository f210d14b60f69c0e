// The Notification Center throws for a process without a bundle identifier, such as the bare
// program run from a build folder: there, no notice is posted at all.
#include "DesktopLog.h"
#include "MacPorts.h"

#include <CoreFoundation/CFBundle.h>

namespace pelorin::desktop {

std::unique_ptr<RunNotifier>
makeBundledRunNotifier(const std::function<std::unique_ptr<RunNotifier>()>& makeCenterNotifier) {
    const CFBundleRef main = CFBundleGetMainBundle();
    if (main && CFBundleGetIdentifier(main))
        return makeCenterNotifier();
    qCInfo(lcDesktop) << "Not started from the application bundle: no notice at the end of a run.";
    return std::make_unique<NullRunNotifier>();
}

} // namespace pelorin::desktop
