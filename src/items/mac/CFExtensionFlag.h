#pragma once

#include "ExtensionHider.h"

namespace pelorin {

// macOS: the file's resource value kCFURLHasHiddenExtensionKey (what the Finder shows), set
// and read through one CFURL per path, whose cached value forgetCached() clears so that the
// read-back asks the file system. Built on Apple, and over the tests' stand-in elsewhere.
std::unique_ptr<ExtensionFlag> makeCFExtensionFlag();

} // namespace pelorin
