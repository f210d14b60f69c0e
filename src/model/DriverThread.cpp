#include "DriverThread.h"

#include "AutoreleasePool.h"

#include <pthread.h>

namespace pelorin {

namespace {

// Shown by debuggers and in the sanitizers' reports.
void nameThisThread() {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "driver");
#elif defined(__APPLE__)
    pthread_setname_np("driver");
#endif
}

} // namespace

DriverThread::DriverThread()
    : thread_([this] {
        nameThisThread();
        serve();
    }) {}

DriverThread::~DriverThread() {
    stop();
    thread_.join();
}

void DriverThread::post(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

int DriverThread::dropQueued() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    // Destroyed outside the lock: a call's captures may take their time to let go.
    return int(dropped.size());
}

void DriverThread::stop() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
    }
    wake_.notify_one();
}

void DriverThread::serve() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return; // stopping, nothing left
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        runDrained(work);
    }
}

} // namespace pelorin
