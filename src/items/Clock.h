#pragma once

#include <atomic>
#include <chrono>

namespace pelorin {

using TimePoint = std::chrono::system_clock::time_point;

// Wall-clock source; tests pass a ManualClock so that no test waits.
class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

// A clock that moves only when told; safe to read from a worker while the test advances it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint{std::chrono::hours(24 * 365 * 56)})
        : ticks_(start.time_since_epoch().count()) {}

    TimePoint now() const override { return TimePoint{TimePoint::duration{ticks_.load()}}; }
    void advance(double seconds) {
        ticks_ +=
            std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds))
                .count();
    }

private:
    std::atomic<TimePoint::rep> ticks_;
};

// Elapsed seconds from `since` to `now`, as the run's time limits compare them.
inline double secondsBetween(TimePoint since, TimePoint now) {
    return std::chrono::duration<double>(now - since).count();
}

} // namespace pelorin
