#include "DriverThread.h"

namespace pelorin {

DriverThread::DriverThread()
    : context_(new QObject) {
    thread_.setObjectName(QStringLiteral("driver"));
    context_->moveToThread(&thread_);
    thread_.start();
}

DriverThread::~DriverThread() {
    thread_.quit();
    thread_.wait();
    delete context_;
}

void DriverThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

} // namespace pelorin
