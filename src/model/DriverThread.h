#pragma once

#include <QThread>
#include <functional>

namespace pelorin {

// The one thread on which a run's driver calls execute, one at a time, in the order posted.
// Accessibility requests block for up to their time-out, so they never run on the main thread.
class DriverThread {
public:
    DriverThread();
    // Joins the thread: waits for the call under way, which ends within its time-out; calls
    // posted behind it are dropped unrun.
    ~DriverThread();
    DriverThread(const DriverThread&) = delete;
    DriverThread& operator=(const DriverThread&) = delete;

    void post(std::function<void()> work);

private:
    QThread thread_;
    QObject* context_; // lives on thread_; the target of posted calls
};

} // namespace pelorin
