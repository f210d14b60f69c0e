/*
 * Answers D-Bus calls from tables in memory on a separate thread, so a test can block on a request
 * that its own process serves. A call enters handleMessage, which looks for an override under path
 * and member and otherwise lets normal build the reply from the stored objects; the helpers in
 * fake turn plain lists into typed replies. Setters may run on the test's thread while calls
 * arrive, so one mutex guards the tables on both sides.
 */
#include "FakeApplication.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

namespace {

struct RefEntry {
    QString service;
    QDBusObjectPath path;
};
// Goes out as (ss), which differs from RefEntry's (so) only in that the second field is not typed
// as an object path.
struct PairEntry {
    QString first, second;
};
struct ActionEntry {
    QString name, description, keys;
};

// The begin and end calls make the fields one structure; without them they would be written as
// separate values.
QDBusArgument& operator<<(QDBusArgument& a, const RefEntry& e) {
    a.beginStructure();
    a << e.service << e.path;
    a.endStructure();
    return a;
}
// Fields are read in the order they are written. qDBusRegisterMetaType needs both operators, even
// for a type that is only sent.
const QDBusArgument& operator>>(const QDBusArgument& a, RefEntry& e) {
    a.beginStructure();
    a >> e.service >> e.path;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const PairEntry& e) {
    a.beginStructure();
    a << e.first << e.second;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, PairEntry& e) {
    a.beginStructure();
    a >> e.first >> e.second;
    a.endStructure();
    return a;
}
QDBusArgument& operator<<(QDBusArgument& a, const ActionEntry& e) {
    a.beginStructure();
    a << e.name << e.description << e.keys;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, ActionEntry& e) {
    a.beginStructure();
    a >> e.name >> e.description >> e.keys;
    a.endStructure();
    return a;
}

} // namespace

// These stand at global scope because the macro specialises a Qt template there.
Q_DECLARE_METATYPE(RefEntry)
Q_DECLARE_METATYPE(PairEntry)
Q_DECLARE_METATYPE(ActionEntry)

namespace fake {

// Both the element and its list must be registered before Qt can marshal the array; registering
// them again on later calls changes nothing. Empty refs give an empty array, not an error.
QDBusMessage children(const QDBusMessage& call, const QList<std::pair<QString, QString>>& refs) {
    qDBusRegisterMetaType<RefEntry>();
    qDBusRegisterMetaType<QList<RefEntry>>();
    QList<RefEntry> entries;
    entries.reserve(refs.size());
    for (const auto& [service, path] : refs)
        entries.append({service, QDBusObjectPath(path)});
    return call.createReply(QVariant::fromValue(entries));
}

QDBusMessage child(const QDBusMessage& call, const QString& service, const QString& path) {
    qDBusRegisterMetaType<RefEntry>();
    return call.createReply(QVariant::fromValue(RefEntry{service, QDBusObjectPath(path)}));
}

// Builds an array of `count` equal string pairs: the text looks like a reference, but the
// signature is a(ss) where a list of references has a(so).
QDBusMessage pairsOfStrings(const QDBusMessage& call, int count) {
    qDBusRegisterMetaType<PairEntry>();
    qDBusRegisterMetaType<QList<PairEntry>>();
    return call.createReply(QVariant::fromValue(QList<PairEntry>(count, {":1.1", "/x"})));
}

QDBusMessage actions(const QDBusMessage& call, const QStringList& names) {
    qDBusRegisterMetaType<ActionEntry>();
    qDBusRegisterMetaType<QList<ActionEntry>>();
    QList<ActionEntry> entries;
    for (const QString& name : names)
        entries.append({name, {}, {}});
    return call.createReply(QVariant::fromValue(entries));
}

QDBusMessage words(const QDBusMessage& call, const QList<uint>& values) {
    return call.createReply(QVariant::fromValue(values));
}

// The wrapper makes the reply a D-Bus variant, as a property Get returns; a bare string would go
// out with signature s instead of v.
QDBusMessage variant(const QDBusMessage& call, const QVariant& value) {
    return call.createReply(QVariant::fromValue(QDBusVariant(value)));
}

} // namespace fake

FakeApplication::FakeApplication() {
    thread_.start();
}

// Unregisters first, so that no new call reaches the object, then ends the event loop and waits,
// because a QThread must not be destroyed while it runs.
FakeApplication::~FakeApplication() {
    for (QDBusConnection& connection : connections_)
        connection.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
    thread_.quit();
    thread_.wait();
}

void FakeApplication::serve(QDBusConnection connection) {
    {
        // Child references are built with this name, so after several calls to serve they carry
        // the name of the connection served last.
        std::lock_guard lock(mutex_);
        service_ = connection.baseService();
    }
    connection.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    connections_.push_back(connection);
    if (thread() != &thread_)
        moveToThread(&thread_); // registered first: registering adds to the object's thread
}

void FakeApplication::setObject(const QString& path, const Object& object) {
    std::lock_guard lock(mutex_);
    objects_.insert(path, object);
}

void FakeApplication::setRegistered(const std::vector<std::pair<QString, QString>>& applications) {
    std::lock_guard lock(mutex_);
    registered_ = applications;
}

void FakeApplication::setAccessibilityBus(const QString& address) {
    std::lock_guard lock(mutex_);
    accessibilityBus_ = address;
}

void FakeApplication::answer(const QString& path, const QString& member, Answer answer,
                             int delayMs) {
    // An object path cannot contain a space, so the joined key is unambiguous. A second answer for
    // the same key replaces the first, delay included.
    std::lock_guard lock(mutex_);
    answers_.insert(path + u' ' + member, {std::move(answer), delayMs});
}

// Removes only the table entry: parents still list the path, and an override set for it still
// answers, since overrides are looked up before objects.
void FakeApplication::removeObject(const QString& path) {
    std::lock_guard lock(mutex_);
    objects_.remove(path);
}

void FakeApplication::setActionNames(const QString& path, const QStringList& names) {
    std::lock_guard lock(mutex_);
    actionNames_.insert(path, names);
}

void FakeApplication::clearAnswers() {
    std::lock_guard lock(mutex_);
    answers_.clear();
}

// Builds the usual reply. It reads the tables without locking, so the caller must hold mutex_;
// locking here as well would deadlock, as the mutex is not recursive.
QDBusMessage FakeApplication::normal(const QDBusMessage& call) {
    const QString member = call.member();
    if (member == QLatin1String("GetAddress"))
        return call.createReply(accessibilityBus_);
    // The registry's list comes before the object lookup, so it is answered even when no object is
    // stored at the root path.
    if (call.path() == QLatin1String("/org/a11y/atspi/accessible/root") &&
        member == QLatin1String("GetChildren")) {
        QList<std::pair<QString, QString>> refs(registered_.begin(), registered_.end());
        return fake::children(call, refs);
    }
    if (!objects_.contains(call.path()))
        return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                     call.path());
    const Object& object = objects_[call.path()];
    if (member == QLatin1String("GetRole"))
        return call.createReply(object.role);
    // The 64 state bits go out as two 32-bit words, low word first: bit 8 alone gives {256, 0},
    // and bit 33 alone gives {0, 2}.
    if (member == QLatin1String("GetState"))
        return fake::words(call, {uint(object.states), uint(object.states >> 32)});
    if (member == QLatin1String("GetChildren")) {
        QList<std::pair<QString, QString>> refs;
        for (const QString& child : object.children)
            refs.append({service_, child});
        return fake::children(call, refs);
    }
    if (member == QLatin1String("GetChildAtIndex")) {
        const int index = call.arguments().value(0).toInt();
        // An index outside the list gets a null reference in a normal reply, not a D-Bus error.
        if (index < 0 || index >= object.children.size())
            return fake::child(call, {}, QStringLiteral("/org/a11y/atspi/null"));
        return fake::child(call, service_, object.children[index]);
    }
    // Argument 0, the interface, is ignored. A property not handled here falls through to the
    // UnknownMethod error at the end.
    if (member == QLatin1String("Get")) {
        const QString property = call.arguments().value(1).toString();
        if (property == QLatin1String("Name"))
            return fake::variant(call, object.name);
        if (property == QLatin1String("Description"))
            return fake::variant(call, object.description);
        if (property == QLatin1String("ChildCount"))
            return fake::variant(call, int(object.children.size()));
    }
    if (member == QLatin1String("GetActions"))
        return fake::actions(call, object.actions);
    if (member == QLatin1String("GetName")) {
        // Falls back to the GetActions names when none were set for this path. An index out of
        // range gives an empty string.
        const QStringList names = actionNames_.value(call.path(), object.actions);
        return call.createReply(names.value(call.arguments().value(0).toInt()));
    }
    if (member == QLatin1String("DoAction"))
        return call.createReply(true);
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                 member);
}

bool FakeApplication::handleMessage(const QDBusMessage& message,
                                    const QDBusConnection& connection) {
    QString member = message.member();
    // Adds the property name, so that each property can be overridden alone: a Get of Name is
    // looked up as "Get.Name".
    if (member == QLatin1String("Get"))
        member += u'.' + message.arguments().value(1).toString();
    Answer answer;
    int delayMs = 0;
    QDBusMessage reply;
    {
        std::lock_guard lock(mutex_);
        const auto found = answers_.constFind(message.path() + u' ' + member);
        // Copied out of the table, so that the answer stays valid after the lock is released,
        // whatever the setters do meanwhile.
        if (found != answers_.constEnd())
            std::tie(answer, delayMs) = *found;
        // An entry without a function keeps its delay and gets the usual reply, built now and sent
        // late.
        if (!answer)
            reply = normal(message);
    }
    // Runs without the lock, so an answer may itself call the setters, for example to remove an
    // object in the middle of a request.
    if (answer)
        reply = answer(message);
    // A default-constructed message has this type. Returning true still marks the call as handled,
    // so Qt sends no error of its own and the caller is left waiting.
    if (reply.type() == QDBusMessage::InvalidMessage)
        return true;
    // The timer's lambda outlives the reference passed in, so it holds a copy of the connection.
    // Waiting on a timer instead of sleeping lets this thread answer other calls during the delay.
    QDBusConnection bus = connection;
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, [bus, reply]() mutable { bus.send(reply); });
    else
        bus.send(reply);
    return true;
}
