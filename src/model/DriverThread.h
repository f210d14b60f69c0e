#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ax {
class Platform;
}

namespace pelorin {

// The one thread on which the model's driver calls execute, one at a time, in the order
// posted. Accessibility requests block for up to their time-out, so they never run on the
// main thread. A standard thread, so that its join is one the thread sanitizer sees.
class DriverThread {
public:
    // `platform` (when given, it outlives this) is the port the calls go through: cancel()
    // and stop() cancel the call under way there.
    explicit DriverThread(ax::Platform* platform = nullptr);
    // Stops: drops the calls waiting behind the current one, cancels that one (it ends after
    // the request in flight, within one messaging time-out), waits for it and joins the thread.
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    void post(std::function<void()> work);
    // Drops the calls that have not begun (the one under way runs to its end); how many.
    int dropQueued();
    // How many calls have not begun: a test waits for its call to be under way.
    int queued();
    // Drops the calls that have not begun and cancels the one under way: its port calls end
    // after the request in flight and fail from then on, until it returns. How many dropped.
    int cancel();
    // Cancels and ends the thread after the call under way; later posts are dropped. The
    // destructor begins with it.
    void stop();

private:
    void serve();
    void cancelCurrent(); // under mutex_

    ax::Platform* platform_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    bool running_ = false;   // a call is under way
    bool cancelled_ = false; // and the platform was told to cancel it
    std::thread thread_;     // last: it starts serving once everything above is made
};

} // namespace pelorin
