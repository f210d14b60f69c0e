#pragma once

#include <functional>

namespace pelorin {

// Runs `work` inside an autorelease pool of its own on Apple, where a thread the program
// starts has none: what the system autoreleases during one accessibility request is freed
// when the work item ends, not piled up until the thread ends. Elsewhere it only runs `work`.
#if defined(__APPLE__)
void runDrained(const std::function<void()>& work);
#else
inline void runDrained(const std::function<void()>& work) {
    work();
}
#endif

} // namespace pelorin
