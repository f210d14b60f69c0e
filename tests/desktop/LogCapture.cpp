/*
 * Diverts Qt's log to a handler that keeps the lines of the category pelorin.desktop and drops the
 * others, until the destructor puts the previous handler back. The list is shared by the whole
 * process, so captures must not overlap.
 */
#include "LogCapture.h"

#include <QMutex>
#include <cstring>

namespace {

QMutex mutex;
QStringList captured;

// Qt calls this on whichever thread logs, hence the lock.
void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (context.category && std::strcmp(context.category, "pelorin.desktop") == 0) {
        const QMutexLocker lock(&mutex);
        captured << text;
    }
}

} // namespace

LogCapture::LogCapture() {
    const QMutexLocker lock(&mutex);
    captured.clear();
    previous_ = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture() {
    qInstallMessageHandler(previous_);
}

QStringList LogCapture::lines() const {
    const QMutexLocker lock(&mutex);
    return captured;
}

// Counts lines, so a line that holds the text twice adds 1.
int LogCapture::count(const QString& part) const {
    int n = 0;
    for (const QString& line : lines())
        n += line.contains(part);
    return n;
}
