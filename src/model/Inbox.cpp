/*
 * Queues work under a mutex and posts one queued call of the owner's slot per item, each running
 * the oldest item.
 */
#include "Inbox.h"

#include <utility>

namespace pelorin {

Inbox::Inbox(QObject* owner, const char* slot)
    : owner_(owner)
    , slot_(slot) {}

void Inbox::post(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        items_.push_back(std::move(work));
    }
    QMetaObject::invokeMethod(owner_, slot_, Qt::QueuedConnection);
}

void Inbox::runNext() {
    std::function<void()> work;
    {
        const std::lock_guard lock(mutex_);
        if (items_.empty())
            return;
        work = std::move(items_.front());
        items_.pop_front();
    }
    // Run outside the lock, so that the work may itself call post().
    work();
}

} // namespace pelorin
