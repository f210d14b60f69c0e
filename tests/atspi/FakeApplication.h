#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QThread>
#include <functional>
#include <mutex>

// An accessible application of the test's own on a private bus, answering AT-SPI requests from
// a table: each object's role, name, description, children, state set and actions. Any one
// request (path and member, "Get.Name" for a property) can be given another answer, hostile
// ones included. ChildCount, GetChildAtIndex and GetName(i) answer from the same table. It serves
// on a thread of its own, so a blocking call of the test is answered. Registered at the root, it
// also answers as the registry and as the launcher of the bus.
class FakeApplication final : public QDBusVirtualObject {
public:
    struct Object {
        uint role = 0;
        QString name;
        QString description;
        QStringList children; // paths on the same connection
        quint64 states = 0;
        QStringList actions; // as GetActions gives them (the localized names)
    };
    // The reply to a call (an empty message: no reply at all).
    using Answer = std::function<QDBusMessage(const QDBusMessage& call)>;

    FakeApplication();
    ~FakeApplication() override;

    // Serves on `connection`: its registry lists `registered` (bus name, path) as applications;
    // the launcher gives out `accessibilityBus` as the accessibility bus's address.
    void serve(QDBusConnection connection);
    void setObject(const QString& path, const Object& object);
    void setRegistered(const std::vector<std::pair<QString, QString>>& applications);
    void setAccessibilityBus(const QString& address);
    void removeObject(const QString& path);
    // What GetName(i) gives for the object's actions (by default the names GetActions gives).
    void setActionNames(const QString& path, const QStringList& names);
    // Another answer for one request, or (no answer given) the usual one, late.
    void answer(const QString& path, const QString& member, Answer answer, int delayMs = 0);
    void clearAnswers();

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage normal(const QDBusMessage& call);

    QThread thread_;
    std::vector<QDBusConnection> connections_;
    mutable std::mutex mutex_;
    QString service_;
    QHash<QString, Object> objects_;
    QHash<QString, QStringList> actionNames_;
    std::vector<std::pair<QString, QString>> registered_;
    QString accessibilityBus_;
    QHash<QString, std::pair<Answer, int>> answers_;
};

// Replies of every shape for the table: the D-Bus types AT-SPI uses and near misses.
namespace fake {
QDBusMessage children(const QDBusMessage& call, const QList<std::pair<QString, QString>>& refs);
QDBusMessage child(const QDBusMessage& call, const QString& service, const QString& path);
QDBusMessage pairsOfStrings(const QDBusMessage& call, int count);
QDBusMessage actions(const QDBusMessage& call, const QStringList& names);
QDBusMessage words(const QDBusMessage& call, const QList<uint>& words);
QDBusMessage variant(const QDBusMessage& call, const QVariant& value);
} // namespace fake
