#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace pelorin {

// The one thread on which the model's driver calls execute, one at a time, in the order
// posted. Accessibility requests block for up to their time-out, so they never run on the
// main thread. A standard thread, so that its join is one the thread sanitizer sees.
class DriverThread {
public:
    DriverThread();
    // Drops the calls waiting behind the current one, waits for that one (it ends within its
    // time-out) and joins the thread.
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    void post(std::function<void()> work);
    // Drops the calls that have not begun (the one under way runs to its end); how many.
    int dropQueued();
    // Drops what is queued and ends the thread after the call under way; later posts are
    // dropped. The destructor begins with it.
    void stop();

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_; // last: it starts serving once everything above is made
};

} // namespace pelorin
