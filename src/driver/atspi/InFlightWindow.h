#pragma once

#include <algorithm>
#include <atomic>

namespace ax::atspi {

// How many requests the pipelined reads keep in flight. An application answers its requests
// one at a time, so a request waits for every one sent ahead of it: when replies take more than
// a quarter of the messaging time-out the window halves, when none came in time it drops to
// one, and while replies come within a sixteenth of it the window grows by one per reply. So a
// slow application is asked at the pace it answers, and a fast one with many requests out.
class InFlightWindow {
public:
    static constexpr int initial = 64;
    static constexpr int largest = 512;

    int size() const { return size_; }

    void answered(int latencyMs, int timeoutMs) {
        int now = size_;
        int next = now;
        if (latencyMs * 4 > timeoutMs)
            next = std::max(1, now / 2);
        else if (latencyMs * 16 < timeoutMs)
            next = std::min(largest, now + 1);
        if (next != now)
            size_.compare_exchange_strong(now, next);
    }
    void timedOut() { size_ = 1; }

private:
    std::atomic<int> size_{initial};
};

} // namespace ax::atspi
