#pragma once

namespace pelorin::update {

// Exchanges two directory entries (each a name relative to an open folder) in one atomic
// step: either both names refer to their new objects or neither does. Returns 0, or -1 with
// errno set; both must lie on one file system that supports the exchange.
int exchangeEntries(int fromFolder, const char* from, int toFolder, const char* to);

} // namespace pelorin::update
