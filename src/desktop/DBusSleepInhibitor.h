#pragma once

#include "SleepInhibitor.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <optional>

class QDBusPendingCall;

namespace pelorin::desktop {

// Holds a sleep and idle inhibitor over D-Bus: login1 on the system bus (a file descriptor
// whose close releases it, so a crash releases it too), else the desktop portal, else the
// screensaver on the session bus; without any of them, one line in the log. Requests are
// asynchronous: the window never waits for a bus, and a grant that arrives after release()
// is given back at once.
class DBusSleepInhibitor final : public QObject, public SleepInhibitor {
    Q_OBJECT

public:
    DBusSleepInhibitor(QDBusConnection system, QDBusConnection session, QObject* parent = nullptr);
    ~DBusSleepInhibitor() override;

    void hold(const QString& reason) override;
    void release() override;

    // Which service holds the inhibitor now ("login1", "portal", "screensaver"), or empty.
    QString holder() const;
    // Whether a request is still on its way.
    bool asking() const { return asking_ > 0; }

private:
    enum class Way { login1, portal, screensaver, none };

    void request(Way way);
    QDBusPendingCall call(Way way) const;
    void granted(Way way, const QDBusPendingCall& reply);
    void giveBack(Way way, const QDBusPendingCall& reply);
    void closeFd();
    void closePortalRequest(const QDBusObjectPath& request);
    void unInhibitScreensaver(uint cookie);

    QDBusConnection system_;
    QDBusConnection session_;
    QString reason_;
    bool wanted_ = false;
    bool saidNone_ = false;
    int asking_ = 0;
    int generation_ = 0;
    std::optional<int> fd_;
    std::optional<QDBusObjectPath> portalRequest_;
    std::optional<uint> screensaverCookie_;
};

} // namespace pelorin::desktop
