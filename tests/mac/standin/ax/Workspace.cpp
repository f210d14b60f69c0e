#include "MacWorkspace.h"
#include "State.h"

// The application layer's two services, answered by the session's model.
namespace ax::mac {

std::vector<std::int32_t> runningProcesses(const QString& bundleID) {
    return standin::detail::application("runningApplicationsWithBundleIdentifier")
        .runningApplications(bundleID);
}

void openAccessibilityPane() {
    standin::detail::application("openURL").openAccessibilitySettings();
}

} // namespace ax::mac
