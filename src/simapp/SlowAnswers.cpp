/*
 * Sleeps before a queued call reaches a D-Bus virtual object, then lets the event through; zero
 * means no wait.
 */
#include "SlowAnswers.h"

#include <QDBusVirtualObject>
#include <QEvent>
#include <QThread>

namespace simapp {

bool SlowAnswers::eventFilter(QObject* receiver, QEvent* event) {
    if (milliseconds_ > 0 && event->type() == QEvent::MetaCall &&
        qobject_cast<QDBusVirtualObject*>(receiver))
        QThread::msleep(ulong(milliseconds_));
    return false;
}

} // namespace simapp
