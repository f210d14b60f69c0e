/*
 * Asks over the session bus for a file to be shown selected, and falls back to opening its folder.
 * The fallback is reached in two ways: at once when the bus is not connected, or later when the
 * reply is an error. The bus call is asynchronous, so reveal() returns before its outcome is
 * known.
 */
#include "DBusFileReveal.h"

#include "DesktopLog.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace pelorin::desktop {

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");
const QString objectPath = QStringLiteral("/org/freedesktop/FileManager1");

} // namespace

DBusFileReveal::DBusFileReveal(QDBusConnection session, OpenFolder openFolder, QObject* parent)
    : QObject(parent)
    , session_(std::move(session))
    , openFolder_(openFolder ? std::move(openFolder)
                             : [](const QUrl& folder) { QDesktopServices::openUrl(folder); }) {}

void DBusFileReveal::reveal(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    if (!session_.isConnected())
        return openFolder_(folder);
    QDBusMessage m =
        QDBusMessage::createMethodCall(service, objectPath, service, QStringLiteral("ShowItems"));
    // The second argument is a startup notification id; none is known here.
    m << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // As a child of this object, the watcher is destroyed with it, so the handler cannot run on a
    // dead `this`. `folder` is captured by value because it must outlive reveal().
    auto* watcher = new QDBusPendingCallWatcher(session_.asyncCall(m), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<> reply = *w;
                if (!reply.isError())
                    return;
                qCInfo(lcDesktop).noquote()
                    << "No file manager answered; opening the folder:" << reply.error().message();
                openFolder_(folder);
            });
}

} // namespace pelorin::desktop

namespace pelorin::desktop {

std::unique_ptr<FileReveal> makeFileReveal() {
    return std::make_unique<DBusFileReveal>(QDBusConnection::sessionBus());
}

} // namespace pelorin::desktop
