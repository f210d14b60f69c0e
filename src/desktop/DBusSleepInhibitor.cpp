/*
 * Keeps the machine awake by asking up to three D-Bus services in turn, moving on when one is
 * unreachable or answers with an error. hold() starts the chain at login1; request() sends the
 * call and sorts its reply into granted(), giveBack() or the next service. What was granted is
 * kept as a descriptor, a request path or a cookie, and release() undoes whichever is set. Since
 * replies come later, each request carries the value of generation_ at its start, and only a reply
 * with the current value may change what is held.
 */
#include "DBusSleepInhibitor.h"

#include "DesktopLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <fcntl.h>
#include <unistd.h>

namespace pelorin::desktop {

namespace {

const QString login1Service = QStringLiteral("org.freedesktop.login1");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString screensaverService = QStringLiteral("org.freedesktop.ScreenSaver");

// The portal's flags: suspend (4) and idle (8).
constexpr uint portalSuspendAndIdle = 4 | 8;

const QString who = QStringLiteral("Pelorin");

} // namespace

DBusSleepInhibitor::DBusSleepInhibitor(QDBusConnection system, QDBusConnection session,
                                       QObject* parent)
    : QObject(parent)
    , system_(std::move(system))
    , session_(std::move(session)) {}

DBusSleepInhibitor::~DBusSleepInhibitor() {
    release();
}

// A second hold() before release() does nothing, so the first reason stays and one release() ends
// the hold, however many calls were made.
void DBusSleepInhibitor::hold(const QString& reason) {
    if (wanted_)
        return;
    wanted_ = true;
    reason_ = reason;
    // wanted_ alone could not spot a stale reply. With hold, release, hold the counter goes 1, 2,
    // 3: a grant for request 1 arrives while wanted_ is true again, but 1 differs from 3, so it is
    // given back.
    ++generation_;
    request(Way::login1);
}

void DBusSleepInhibitor::release() {
    if (!wanted_)
        return;
    wanted_ = false;
    // Makes the reply to a request still under way count as stale, so that it is given back or, on
    // an error, starts no further request.
    ++generation_;
    closeFd();
    // At most one of the three grants is set, because the next service is asked only after the one
    // before it failed.
    if (portalRequest_)
        closePortalRequest(*portalRequest_);
    if (screensaverCookie_)
        unInhibitScreensaver(*screensaverCookie_);
    portalRequest_.reset();
    screensaverCookie_.reset();
}

void DBusSleepInhibitor::closePortalRequest(const QDBusObjectPath& request) {
    session_.send(QDBusMessage::createMethodCall(portalService, request.path(),
                                                 QStringLiteral("org.freedesktop.portal.Request"),
                                                 QStringLiteral("Close")));
}

void DBusSleepInhibitor::unInhibitScreensaver(uint cookie) {
    QDBusMessage m = QDBusMessage::createMethodCall(
        screensaverService, QStringLiteral("/org/freedesktop/ScreenSaver"), screensaverService,
        QStringLiteral("UnInhibit"));
    m << cookie;
    session_.send(m);
}

QString DBusSleepInhibitor::holder() const {
    if (fd_)
        return QStringLiteral("login1");
    if (portalRequest_)
        return QStringLiteral("portal");
    if (screensaverCookie_)
        return QStringLiteral("screensaver");
    return {};
}

// Walks the services in the order of the Way enumerators, so none must stay last and reordering
// them changes the preference. Only login1 uses the system bus; without a session bus a failed
// login1 request therefore skips portal and screensaver and ends at none.
void DBusSleepInhibitor::request(Way way) {
    while (way != Way::none && !(way == Way::login1 ? system_ : session_).isConnected())
        way = Way(int(way) + 1);
    if (way == Way::none) {
        // Once: a desktop without any of them will not grow one between runs.
        if (!saidNone_)
            qCInfo(lcDesktop) << "No sleep inhibitor is reachable (login1, portal, screensaver);"
                                 " the machine may sleep during a run.";
        saidNone_ = true;
        return;
    }
    // As a child of this object the watcher is destroyed with it, so the handler cannot run on a
    // destroyed inhibitor.
    auto* watcher = new QDBusPendingCallWatcher(call(way), this);
    ++asking_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, way, generation = generation_](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                --asking_;
                const bool current = generation == generation_;
                // An error moves on to the next service only for the current request; a stale one
                // must not start a chain that nobody wants.
                if (w->isError()) {
                    qCDebug(lcDesktop) << "sleep inhibitor" << int(way) << w->error().message();
                    if (current)
                        request(Way(int(way) + 1));
                } else if (current) {
                    granted(way, *w);
                } else {
                    giveBack(way, *w);
                }
            });
}

QDBusPendingCall DBusSleepInhibitor::call(Way way) const {
    switch (way) {
    case Way::login1: {
        QDBusMessage m = QDBusMessage::createMethodCall(
            login1Service, QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        // "block" holds off sleep until the descriptor is closed, whereas login1's "delay" mode
        // would only postpone it for a short time.
        m << QStringLiteral("sleep:idle") << who << reason_ << QStringLiteral("block");
        return system_.asyncCall(m);
    }
    case Way::portal: {
        QDBusMessage m = QDBusMessage::createMethodCall(
            portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        // The empty first argument is the parent window identifier: the request is tied to no
        // window. The flags combine to 4 | 8 = 12.
        m << QString() << portalSuspendAndIdle << QVariantMap{{QStringLiteral("reason"), reason_}};
        return session_.asyncCall(m);
    }
    case Way::screensaver: {
        QDBusMessage m = QDBusMessage::createMethodCall(
            screensaverService, QStringLiteral("/org/freedesktop/ScreenSaver"), screensaverService,
            QStringLiteral("Inhibit"));
        m << who << reason_;
        return session_.asyncCall(m);
    }
    case Way::none:
        break;
    }
    // request() returns before calling with none, so this error reply only completes the function
    // for that value.
    return QDBusPendingCall::fromError(QDBusError(QDBusError::InternalError, {}));
}

void DBusSleepInhibitor::granted(Way way, const QDBusPendingCall& reply) {
    switch (way) {
    case Way::login1: {
        // Our own copy: the reply's descriptor closes with the reply.
        const int fd = QDBusPendingReply<QDBusUnixFileDescriptor>(reply).value().fileDescriptor();
        // Close-on-exec matters because a child process that inherited the descriptor would keep
        // the inhibitor alive after closeFd(). The -1 stands for a reply without a usable
        // descriptor.
        const int own = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
        if (own >= 0)
            fd_ = own;
        break;
    }
    case Way::portal:
        portalRequest_ = QDBusPendingReply<QDBusObjectPath>(reply).value();
        break;
    case Way::screensaver:
        screensaverCookie_ = QDBusPendingReply<uint>(reply).value();
        break;
    case Way::none:
        break;
    }
    qCDebug(lcDesktop) << "sleep inhibitor held by" << holder();
}

// Works from the reply alone and leaves the members untouched, since they may already belong to a
// newer hold().
void DBusSleepInhibitor::giveBack(Way way, const QDBusPendingCall& reply) {
    // Granted after release(): let go of it at once. login1's descriptor closes with the reply.
    if (way == Way::portal)
        closePortalRequest(QDBusPendingReply<QDBusObjectPath>(reply).value());
    else if (way == Way::screensaver)
        unInhibitScreensaver(QDBusPendingReply<uint>(reply).value());
}

// Closing our copy is what ends the login1 inhibitor; the reset keeps the same descriptor number
// from being closed twice.
void DBusSleepInhibitor::closeFd() {
    if (fd_)
        ::close(*fd_);
    fd_.reset();
}

} // namespace pelorin::desktop
