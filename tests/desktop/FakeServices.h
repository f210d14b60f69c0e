#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QList>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <functional>
#include <vector>

// Small stand-ins for the desktop's services, each registered on a connection of its own.

// login1's Inhibit: hands out the write end of a pipe and sees its close as the release.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLogin1(QDBusConnection bus);
    ~FakeLogin1() override;

    QStringList lastCall;
    int calls = 0;
    // How many granted inhibitors are still open on the client's side.
    int held() const;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    std::vector<int> readEnds_;
};

// The desktop portal's Inhibit, with a request object per grant that Close releases.
class FakePortalInhibit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    explicit FakePortalInhibit(QDBusConnection bus);

    QSet<QString> open;
    uint lastFlags = 0;
    QVariantMap lastOptions;
    // Runs once a grant is made, before its reply leaves.
    std::function<void()> onGrant;

public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options);

private:
    QDBusConnection bus_;
    int serial_ = 0;
};

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    explicit FakeScreenSaver(QDBusConnection bus);

    QSet<uint> cookies;
    // Runs once a grant is made, before its reply leaves.
    std::function<void()> onGrant;

public slots:
    uint Inhibit(const QString& application, const QString& reason);
    void UnInhibit(uint cookie);

private:
    uint next_ = 41;
};

struct Notice {
    uint id;
    QString app;
    uint replaces;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
};

class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit FakeNotifications(QDBusConnection bus);

    QList<Notice> notices;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    // What a click on the notice sends.
    void click(uint id) { emit ActionInvoked(id, QStringLiteral("default")); }

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout);
    QStringList GetCapabilities() { return capabilities; }
    void CloseNotification(uint id) { emit NotificationClosed(id, 3); }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    uint next_ = 7;
};

// Hears every launcher-entry update on the bus.
class LauncherListener : public QObject {
    Q_OBJECT

public:
    explicit LauncherListener(QDBusConnection bus);

    struct Update {
        QString app;
        QVariantMap properties;
    };
    QList<Update> updates;

private slots:
    void update(const QString& app, const QVariantMap& properties);
};

// The freedesktop file manager's ShowItems: records the files it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    explicit FakeFileManager(QDBusConnection bus);

    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId);
};
