#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QThread>

namespace pelorin {

bool waitUntil(const QString& what, const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            qWarning().noquote() << "Waited" << ms << "ms for" << what << "in vain.";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // What other threads do posts no event here; let them run rather than spin.
        QThread::msleep(1);
    }
    return true;
}

} // namespace pelorin
