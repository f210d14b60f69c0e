/*
 * Starts a dbus-daemon of its own, reads the address it prints and opens connections to that
 * address. An empty address means that the bus is not usable, and the reason is kept for the test
 * to show.
 */
#include "PrivateBus.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>

PrivateBus::PrivateBus() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon is not installed (package dbus-daemon)");
        return;
    }
    daemon_.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                            QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    const QDeadlineTimer deadline(10000);
    // Waits for a whole line in steps of 100 ms, and stops early when the daemon has ended.
    while (!daemon_.canReadLine() && !deadline.hasExpired() &&
           daemon_.state() != QProcess::NotRunning)
        daemon_.waitForReadyRead(100);
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        why_ = QStringLiteral("dbus-daemon did not start: ") +
               QString::fromLocal8Bit(daemon_.readAllStandardError());
}

PrivateBus::~PrivateBus() {
    // The connections are closed while the daemon still runs.
    for (const QString& name : std::as_const(connections_))
        QDBusConnection::disconnectFromBus(name);
    daemon_.terminate();
    daemon_.waitForFinished(2000);
}

// Qt keeps connections by name for the whole process and would hand an old one back for a name in
// use. The serial prevents that across buses: "services-1", "client-2", then "services-3".
QDBusConnection PrivateBus::connect(const QString& name) const {
    static int serial = 0;
    const QString unique = QStringLiteral("%1-%2").arg(name).arg(++serial);
    connections_ << unique;
    return QDBusConnection::connectToBus(address_, unique);
}

bool eventually(const std::function<bool()>& done, int ms) {
    return pelorin::waitUntil(QStringLiteral("an answer over the bus"), done, ms);
}
