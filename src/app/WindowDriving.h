#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QThread>
#include <functional>

// For the tools that drive the real window from outside (screenshots, benchmarks).
namespace pelorin {

// Runs the event loop until `done` holds; false when `ms` pass first.
inline bool waitUntil(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// The first item in `root`'s subtree (depth first) whose objectName is `name`.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root || root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace pelorin
