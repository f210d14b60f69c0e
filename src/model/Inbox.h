#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <mutex>

namespace pelorin {

// Work other threads hand to an object's own thread, run there one item per event in the
// order it was posted. The items pass under a mutex and the wake-up names a slot, so nothing
// of ours crosses threads inside Qt's event queue, where the thread sanitizer cannot follow it.
class Inbox {
public:
    // `slot` names a slot or invokable of `owner` that calls `runNext()`.
    Inbox(QObject* owner, const char* slot);

    // Any thread. Items still waiting when the owner goes are dropped with it.
    void post(std::function<void()> work);
    // The owner's thread, once per posted item.
    void runNext();

private:
    QObject* owner_;
    const char* slot_;
    std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

} // namespace pelorin
