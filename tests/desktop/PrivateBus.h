#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

// A session bus of the test's own (dbus-daemon with its own address), torn down with it.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    // False when dbus-daemon is not installed or did not start; `why` says which.
    bool started() const { return !address_.isEmpty(); }
    QString why() const { return why_; }
    QString address() const { return address_; }

    // A new connection to the bus under `name` (unique per bus).
    QDBusConnection connect(const QString& name) const;

private:
    QProcess daemon_;
    QString address_;
    QString why_;
    QStringList names_;
    mutable QStringList connections_;
};

// Spins the event loop until `done` holds or five seconds have passed; the bus answers
// asynchronously.
bool eventually(const std::function<bool()>& done, int ms = 5000);
