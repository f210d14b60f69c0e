#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// The two services of the application layer that the accessibility backend needs; on macOS
// they are Objective-C++ (MacWorkspace.mm), elsewhere the tests' stand-in provides them.
namespace ax::mac {

// Process identifiers of the running applications with this bundle identifier (every match,
// none without a process).
std::vector<std::int32_t> runningProcesses(const QString& bundleID);
// Opens the system settings at the accessibility privacy pane.
void openAccessibilityPane();

} // namespace ax::mac
