#pragma once

#include "FreeSpace.h"

#include <memory>

namespace pelorin {

// macOS: the volume's available capacity for important usage, the figure the Finder shows (it
// counts what the system would purge to make room), read through a new CFURL each time, since a
// URL keeps the resource values it has read. Built on Apple, and over the tests' stand-in
// elsewhere.
std::unique_ptr<FreeSpace> makeCFFreeSpace();

} // namespace pelorin
