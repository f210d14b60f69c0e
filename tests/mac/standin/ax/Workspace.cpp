#include "MacWorkspace.h"
#include "State.h"

// The application layer's services: the lookup by bundle identifier and the settings pane are
// answered by the session's model, the bundle of a pid by what the test set.
namespace ax::mac {

std::vector<std::int32_t> runningProcesses(const QString& bundleID) {
    return standin::detail::application("runningApplicationsWithBundleIdentifier")
        .runningApplications(bundleID);
}

std::optional<QString> bundlePath(std::int32_t pid) {
    standin::detail::application("runningApplicationWithProcessIdentifier");
    standin::detail::State& s = standin::detail::state();
    std::lock_guard lock(s.mutex);
    const auto found = s.bundles.find(pid);
    return found == s.bundles.end() ? std::nullopt : std::optional(found->second);
}

void openAccessibilityPane() {
    standin::detail::application("openURL").openAccessibilitySettings();
}

} // namespace ax::mac
