#pragma once

#include <QString>
#include <functional>

namespace pelorin {

// Runs this thread's event loop until `done` holds; false when `ms` pass first, after a warning
// on the log that names what was awaited (`what`, e.g. "the load to end"). The one way the
// tests and the tools that drive the window wait for something to happen.
bool waitUntil(const QString& what, const std::function<bool()>& done, int ms = 20000);

} // namespace pelorin
