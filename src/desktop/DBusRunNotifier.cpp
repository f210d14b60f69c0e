/*
 * Posts notices to the desktop's notification server and runs a callback when the current one is
 * clicked. post() stores the callback and, while markup support is unknown, first asks for the
 * server's capabilities; send() then issues Notify, and its reply supplies the id kept in shown_.
 * That id links the steps: the next Notify passes it as the notice to replace, and the two signal
 * slots compare against it. The calls are asynchronous, so a numbered post tells a late reply from
 * the newest one.
 */
#include "DBusRunNotifier.h"

#include "DesktopLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace pelorin::desktop {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

DBusRunNotifier::DBusRunNotifier(QDBusConnection session, QString desktopEntry, QObject* parent)
    : QObject(parent)
    , session_(std::move(session))
    , desktopEntry_(std::move(desktopEntry)) {
    // The string-based SLOT() form needs these signatures to match the slots and the D-Bus
    // argument types; a mismatch shows up only at run time.
    session_.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                     SLOT(actionInvoked(uint, QString)));
    session_.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                     SLOT(closed(uint, uint)));
}

void DBusRunNotifier::post(const QString& title, const QString& body,
                           std::function<void()> onClick) {
    if (!session_.isConnected())
        return;
    onClick_ = std::move(onClick);
    const int posted = ++posted_;
    // This tests whether an answer is known, not whether markup is supported: a stored false also
    // skips the question.
    if (markup_) {
        send(title, body, posted);
        return;
    }
    // A server that reads markup in the body would take an item's "&" or "<" for markup.
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(QDBusMessage::createMethodCall(
                                                    service, path, service, "GetCapabilities")),
                                                this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, body, posted](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<QStringList> reply = *w;
                // On an error markup_ stays empty, so this notice goes out unescaped and the next
                // post() asks again.
                if (!reply.isError())
                    markup_ = reply.value().contains(QStringLiteral("body-markup"));
                send(title, body, posted);
            });
}

void DBusRunNotifier::send(const QString& title, const QString& body, int posted) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    // shown_ is the id to replace, and 0 asks for a new notice. The urgency must be a uchar
    // because the server expects a D-Bus byte, and the final -1 leaves the display time to the
    // server.
    m << QStringLiteral("Pelorin") << shown_ << desktopEntry_ << title
      << (markup_.value_or(false) ? body.toHtmlEscaped() : body)
      << QStringList{QStringLiteral("default"), QStringLiteral("ウィンドウを表示")}
      << QVariantMap{{QStringLiteral("desktop-entry"), desktopEntry_},
                     {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}}
      << -1;
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(m), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, posted](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<uint> reply = *w;
                // Only the newest post may set shown_: if the reply to post 1 arrives once posted_
                // is 2, its id is dropped.
                if (reply.isError())
                    qCInfo(lcDesktop).noquote()
                        << "No desktop notification:" << reply.error().message();
                else if (posted == posted_)
                    shown_ = reply.value();
            });
}

void DBusRunNotifier::actionInvoked(uint id, const QString& action) {
    // The signal reaches every listener on the bus, so clicks on other programs' notices arrive
    // here too. The test for 0 rejects id 0 while no notice is shown.
    if (id != shown_ || id == 0 || action != QLatin1String("default"))
        return;
    if (onClick_)
        onClick_();
}

// After this the next post opens a new notice instead of naming a closed one, and later actions
// for the old id are ignored.
void DBusRunNotifier::closed(uint id, uint) {
    if (id == shown_)
        shown_ = 0;
}

} // namespace pelorin::desktop
