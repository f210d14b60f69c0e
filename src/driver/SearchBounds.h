#pragma once

#include <cstddef>

namespace pelorin {

// Bounds that keep every search finite on a huge or cyclic tree: walk() returns at most
// walkLimit elements, none walkDepthLimit or more levels below its root; find() takes at most
// findLimit work entries.
constexpr std::size_t walkLimit = 6000;
constexpr int walkDepthLimit = 14;
constexpr int findLimit = 1000;

} // namespace pelorin
