#include "AtSpiBus.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <cmath>

namespace ax::atspi {
namespace {

const QString launcherService = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QVariant unwrap(QVariant value) {
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

QString keyOf(const Ref& ref) {
    return ref.service + ref.path;
}

Ref refOf(const QString& key) {
    const qsizetype slash = key.indexOf(u'/');
    if (slash <= 0)
        return {};
    return {key.left(slash), key.mid(slash)};
}

Bus::Bus()
    : name_(QStringLiteral("pelorin-atspi-%1").arg(quintptr(this), 0, 16)) {}

Bus::~Bus() {
    QDBusConnection::disconnectFromBus(name_);
    QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-session"));
}

// The session bus of the environment as it is now, on a connection of this instance's own:
// the process-wide session bus would stay on the first address it ever saw.
QDBusConnection Bus::session() {
    const QString name = name_ + QStringLiteral("-session");
    QDBusConnection bus(name);
    if (bus.isConnected())
        return bus;
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
}

void Bus::setTimeout(double seconds) {
    timeoutMs_ = std::max(1, int(std::lround(seconds * 1000)));
}

std::optional<QDBusConnection> Bus::connection() {
    std::lock_guard lock(mutex_);
    if (connected_) {
        QDBusConnection bus(name_);
        if (bus.isConnected())
            return bus;
        QDBusConnection::disconnectFromBus(name_);
        connected_ = false;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        launcherService, launcherPath, launcherService, QStringLiteral("GetAddress"));
    const QDBusMessage answer = session().call(ask, QDBus::Block, timeoutMs_);
    const auto address = firstArgument(answer);
    if (!address || address->toString().isEmpty())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(address->toString(), name_);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(name_);
        return std::nullopt;
    }
    connected_ = true;
    return bus;
}

QDBusMessage Bus::request(const Ref& ref, const QString& interface, const QString& method,
                          const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(ref.service, ref.path, interface, method);
    message.setArguments(arguments);
    return message;
}

QDBusMessage Bus::property(const Ref& ref, const QString& interface, const QString& name) {
    return request(ref, propertiesInterface, QStringLiteral("Get"), {interface, name});
}

QDBusMessage Bus::call(const QDBusMessage& request) {
    return callAll({request}).front();
}

std::vector<QDBusMessage> Bus::callAll(const std::vector<QDBusMessage>& requests) {
    std::vector<QDBusMessage> replies;
    replies.reserve(requests.size());
    const auto bus = connection();
    if (!bus) {
        for (const QDBusMessage& request : requests)
            replies.push_back(request.createErrorReply(QStringLiteral("org.a11y.Bus.Unavailable"),
                                                       QStringLiteral("no accessibility bus")));
        return replies;
    }
    if (requests.size() == 1) {
        replies.push_back(bus->call(requests.front(), QDBus::Block, timeoutMs_));
        return replies;
    }
    std::vector<QDBusPendingCall> pending;
    pending.reserve(requests.size());
    for (const QDBusMessage& request : requests)
        pending.push_back(bus->asyncCall(request, timeoutMs_));
    for (QDBusPendingCall& call : pending) {
        call.waitForFinished();
        replies.push_back(call.reply());
    }
    return replies;
}

std::optional<bool> Bus::isEnabled() {
    QDBusMessage ask = QDBusMessage::createMethodCall(launcherService, launcherPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    ask.setArguments({statusInterface, QStringLiteral("IsEnabled")});
    std::lock_guard lock(mutex_);
    const auto value = propertyOf(session().call(ask, QDBus::Block, timeoutMs_));
    if (!value)
        return std::nullopt;
    return value->toBool();
}

bool Bus::setEnabled(bool enabled) {
    QDBusMessage set = QDBusMessage::createMethodCall(launcherService, launcherPath,
                                                      propertiesInterface, QStringLiteral("Set"));
    set.setArguments(
        {statusInterface, QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(enabled))});
    std::lock_guard lock(mutex_);
    return session().call(set, QDBus::Block, timeoutMs_).type() == QDBusMessage::ReplyMessage;
}

// ---- replies --------------------------------------------------------------------------------

ErrorCode codeOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage)
        return success;
    const QString name = reply.errorName();
    static const QStringList timeouts{QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                      QStringLiteral("org.freedesktop.DBus.Error.Timeout"),
                                      QStringLiteral("org.freedesktop.DBus.Error.TimedOut")};
    static const QStringList gone{QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                  QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                  QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                  QStringLiteral("org.freedesktop.DBus.Error.UnknownObject")};
    static const QStringList unsupported{
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
        QStringLiteral("org.freedesktop.DBus.Error.NotSupported")};
    if (timeouts.contains(name))
        return errorCannotComplete;
    if (gone.contains(name))
        return errorInvalidElement;
    if (unsupported.contains(name))
        return errorAttributeUnsupported;
    if (name == QLatin1String("org.a11y.Bus.Unavailable"))
        return errorAPIDisabled;
    return errorFailure;
}

std::optional<QVariant> firstArgument(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

std::optional<QVariant> propertyOf(const QDBusMessage& reply) {
    auto value = firstArgument(reply);
    if (!value)
        return std::nullopt;
    return unwrap(*value);
}

namespace {

Ref readRef(const QDBusArgument& argument) {
    Ref ref;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> ref.service >> path;
    argument.endStructure();
    ref.path = path.path();
    if (ref.path == nullPath)
        return {};
    return ref;
}

} // namespace

std::vector<Ref> refsOf(const QDBusMessage& reply) {
    const auto value = firstArgument(reply);
    std::vector<Ref> refs;
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>())
        return refs;
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(so)"))
        return refs;
    argument.beginArray();
    while (!argument.atEnd())
        if (Ref ref = readRef(argument); !ref.isNull())
            refs.push_back(std::move(ref));
    argument.endArray();
    return refs;
}

std::optional<Ref> refOfReply(const QDBusMessage& reply) {
    const auto value = propertyOf(reply);
    if (!value || value->userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = value->value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(so)"))
        return std::nullopt;
    Ref ref = readRef(argument);
    if (ref.isNull())
        return std::nullopt;
    return ref;
}

std::optional<std::uint64_t> statesOf(const QDBusMessage& reply) {
    const auto value = firstArgument(reply);
    if (!value)
        return std::nullopt;
    const QList<uint> words = qdbus_cast<QList<uint>>(*value);
    std::uint64_t mask = 0;
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        mask |= std::uint64_t(words[i]) << (32 * i);
    return mask;
}

} // namespace ax::atspi
