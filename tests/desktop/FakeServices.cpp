/*
 * Answers the D-Bus calls of the desktop ports in place of the real services. Each fake service
 * claims its well-known name on the connection it is given; calls then arrive as slots while the
 * event loop runs and leave their arguments in public fields for the test to read. Grants are
 * followed to their release: login1's through the state of a pipe, the portal's and the screen
 * saver's through an entry that leaves a set.
 */
#include "FakeServices.h"

#include <QDBusConnectionInterface>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The object is registered before the name, so a client that sees the name appear finds the object
// behind it. The interface name comes from the Q_CLASSINFO of the object's class.
void serve(QDBusConnection& bus, const QString& service, const QString& path, QObject* object) {
    bus.registerObject(path, object,
                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    bus.registerService(service);
}

} // namespace

FakeLogin1::FakeLogin1(QDBusConnection bus) {
    serve(bus, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
          this);
}

FakeLogin1::~FakeLogin1() {
    for (int fd : readEnds_)
        ::close(fd);
}

int FakeLogin1::held() const {
    int open = 0;
    for (int fd : readEnds_) {
        pollfd p{fd, POLLIN, 0};
        // Nothing is ever written to the pipes, so a poll that does not wait returns 0 while a
        // write end is open and reports POLLHUP once its last copy is closed. A released pipe
        // stays in the list and is simply not counted: three grants with one released give 2.
        if (::poll(&p, 1, 0) == 0 || !(p.revents & POLLHUP))
            ++open;
    }
    return open;
}

QDBusUnixFileDescriptor FakeLogin1::Inhibit(const QString& what, const QString& who,
                                            const QString& why, const QString& mode) {
    ++calls;
    lastCall = {what, who, why, mode};
    int ends[2];
    // Close-on-exec keeps the ends out of child processes, where an inherited write end would make
    // a released inhibitor look held.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    readEnds_.push_back(ends[0]);
    // The wrapper duplicates the descriptor, so the original is closed at once; left open here, it
    // would keep the pipe from ever hanging up.
    QDBusUnixFileDescriptor writeEnd(ends[1]);
    ::close(ends[1]);
    return writeEnd;
}

FakePortalInhibit::FakePortalInhibit(QDBusConnection bus)
    : bus_(bus) {
    serve(bus_, QStringLiteral("org.freedesktop.portal.Desktop"),
          QStringLiteral("/org/freedesktop/portal/desktop"), this);
}

namespace {

// One grant of the portal; Close ends it.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    PortalRequest(QSet<QString>& open, QString path, QObject* parent)
        : QObject(parent)
        , open_(open)
        , path_(std::move(path)) {}

public slots:
    // Closing twice does no harm, as removing an absent path changes nothing.
    void Close() { open_.remove(path_); }

private:
    QSet<QString>& open_;
    QString path_;
};

} // namespace

QDBusObjectPath FakePortalInhibit::Inhibit(const QString&, uint flags, const QVariantMap& options) {
    lastFlags = flags;
    lastOptions = options;
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/1/t%1").arg(++serial_);
    // Registered before the path is returned, so that a Close sent as soon as the reply arrives
    // finds its object.
    bus_.registerObject(path, new PortalRequest(open, path, this), QDBusConnection::ExportAllSlots);
    open.insert(path);
    if (onGrant)
        onGrant();
    return QDBusObjectPath(path);
}

FakeScreenSaver::FakeScreenSaver(QDBusConnection bus) {
    serve(bus, QStringLiteral("org.freedesktop.ScreenSaver"),
          QStringLiteral("/org/freedesktop/ScreenSaver"), this);
}

uint FakeScreenSaver::Inhibit(const QString&, const QString&) {
    // Counting starts at 41, so the first cookie is 42 and the next 43.
    cookies.insert(++next_);
    if (onGrant)
        onGrant();
    return next_;
}

void FakeScreenSaver::UnInhibit(uint cookie) {
    cookies.remove(cookie);
}

FakeNotifications::FakeNotifications(QDBusConnection bus) {
    serve(bus, QStringLiteral("org.freedesktop.Notifications"),
          QStringLiteral("/org/freedesktop/Notifications"), this);
}

uint FakeNotifications::Notify(const QString& app, uint replaces, const QString& icon,
                               const QString& summary, const QString& body,
                               const QStringList& actions, const QVariantMap& hints, int) {
    // A nonzero `replaces` keeps its id; otherwise the first new id is 8. Either way an entry is
    // appended, so the list counts calls, not the notices left on screen.
    const uint id = replaces ? replaces : ++next_;
    notices.append({id, app, replaces, icon, summary, body, actions, hints});
    return id;
}

LauncherListener::LauncherListener(QDBusConnection bus) {
    // The empty service and path match every sender and object, as launcher updates are broadcast.
    bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
    // The match rule is sent without waiting; one blocking call on the same connection makes
    // sure the bus has it before anyone emits.
    bus.interface()->serviceOwner(QStringLiteral("org.freedesktop.DBus"));
}

void LauncherListener::update(const QString& app, const QVariantMap& properties) {
    updates.append({app, properties});
}

#include "FakeServices.moc"

FakeFileManager::FakeFileManager(QDBusConnection bus) {
    serve(bus, QStringLiteral("org.freedesktop.FileManager1"),
          QStringLiteral("/org/freedesktop/FileManager1"), this);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&) {
    // One entry per call, holding all of that call's URIs.
    shown.append(uris);
}
