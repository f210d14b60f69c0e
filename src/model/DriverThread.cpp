#include "DriverThread.h"

#include "AutoreleasePool.h"
#include "ax/Platform.h"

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

DriverThread::DriverThread(ax::Platform* platform)
    : platform_(platform)
    , thread_([this] {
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

int DriverThread::queued() {
    const std::lock_guard lock(mutex_);
    return int(queue_.size());
}

int DriverThread::cancel() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(queue_);
        cancelCurrent();
    }
    return int(dropped.size());
}

void DriverThread::stop() {
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(queue_);
        cancelCurrent();
    }
    wake_.notify_one();
}

// Only while a call is under way: the flag would otherwise fail calls made on the port from
// elsewhere. serve() clears it under the same mutex once that call returns, so a call taken
// after a cancel never sees it.
void DriverThread::cancelCurrent() {
    if (running_ && platform_ && !cancelled_) {
        platform_->setCancelled(true);
        cancelled_ = true;
    }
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
            running_ = true;
        }
        runDrained(work);
        work = nullptr; // its captures let go before the next call begins
        const std::lock_guard lock(mutex_);
        running_ = false;
        if (cancelled_) {
            platform_->setCancelled(false);
            cancelled_ = false;
        }
    }
}

} // namespace pelorin
