#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The services of the application layer that the accessibility backend needs; on macOS
// they are Objective-C++ (MacWorkspace.mm), elsewhere the tests' stand-in provides them.
namespace ax::mac {

// Process identifiers of the running applications with this bundle identifier (every match,
// none without a process).
std::vector<std::int32_t> runningProcesses(const QString& bundleID);
// The folder of the bundle of the running application with this process identifier: nothing
// when no application has that pid, an empty text when it has no bundle.
std::optional<QString> bundlePath(std::int32_t pid);
// Opens the system settings at the accessibility privacy pane.
void openAccessibilityPane();

} // namespace ax::mac
