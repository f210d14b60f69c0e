#pragma once

#include "ax/Value.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace ax::atspi {

// One remote accessible object: the unique bus name of its application and its object path.
struct Ref {
    QString service;
    QString path;
    bool isNull() const { return service.isEmpty() || path.isEmpty(); }
};

// Bus names never contain '/', object paths start with it: the key is the two joined.
QString keyOf(const Ref& ref);
Ref refOf(const QString& key);

inline const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");
inline const QString nullPath = QStringLiteral("/org/a11y/atspi/null");

// The accessibility bus, reached through the session bus's launcher. Every request carries the
// messaging time-out; requests sent together with callAll() travel in flight together, so a
// batch costs one round trip. Thread-safe: QtDBus serves blocking calls from any thread.
class Bus {
public:
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    void setTimeout(double seconds);
    int timeoutMs() const { return timeoutMs_; }

    // The connection, made on first use and again after it broke; none when the
    // accessibility bus cannot be reached.
    std::optional<QDBusConnection> connection();

    static QDBusMessage request(const Ref& ref, const QString& interface, const QString& method,
                                const QVariantList& arguments = {});
    static QDBusMessage property(const Ref& ref, const QString& interface, const QString& name);

    QDBusMessage call(const QDBusMessage& request);
    std::vector<QDBusMessage> callAll(const std::vector<QDBusMessage>& requests);

    // The session bus's switch for assistive technologies.
    std::optional<bool> isEnabled();
    bool setEnabled(bool enabled);

private:
    QDBusConnection session();

    std::mutex mutex_;
    QString name_;
    bool connected_ = false;
    std::atomic<int> timeoutMs_{2000};
};

// The port's error code for a failed reply (success for a normal one).
ErrorCode codeOf(const QDBusMessage& reply);

// Reply decoders; each gives an empty value when the reply is not of that shape.
std::vector<Ref> refsOf(const QDBusMessage& reply);
std::optional<Ref> refOfReply(const QDBusMessage& reply);
std::optional<QVariant> firstArgument(const QDBusMessage& reply);
// A property read's value (the variant inside the variant).
std::optional<QVariant> propertyOf(const QDBusMessage& reply);
// The state set as a 64-bit mask.
std::optional<std::uint64_t> statesOf(const QDBusMessage& reply);

} // namespace ax::atspi
