/*
 * Holds one named connection to the accessibility bus and sends requests over it. callAll()
 * obtains it from connection(), which runs connectNow() on a separate thread and lets concurrent
 * callers wait for the same Attempt. Failures come back as locally built error replies, one per
 * request and in request order, so callers read them like any answer from the bus. The launcher's
 * address and its on/off switch go over a second connection, to the session bus.
 */
#include "AtSpiBus.h"

#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <cmath>
#include <deque>

namespace ax::atspi {
namespace {

const QString launcherService = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Milliseconds left, or 0 when the deadline has passed.
int remainingMs(const QDeadlineTimer& deadline) {
    // Deadlines must be finite: remainingTime() gives -1 for one that never ends, which becomes 0
    // here, as if it had passed.
    return int(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

// A shared_future, because several callers may wait for one attempt, each keeping it alive through
// its own shared_ptr.
struct Bus::Attempt {
    std::shared_future<bool> connected;
};

QDBusMessage unavailable(const QDBusMessage& request) {
    return request.createErrorReply(QStringLiteral("org.a11y.Bus.Unavailable"),
                                    QStringLiteral("no accessibility bus"));
}

QDBusMessage timedOut(const QDBusMessage& request) {
    // The error name QtDBus itself gives a call that ran out of time, so both kinds read alike.
    return request.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                    QStringLiteral("no reply within the messaging time-out"));
}

// QtDBus keeps connection names process-wide; the object's address makes them distinct among
// living instances.
Bus::Bus()
    : name_(QStringLiteral("pelorin-atspi-%1").arg(quintptr(this), 0, 16)) {}

Bus::~Bus() {
    // The connecting thread uses this object, so it has to end before the members go. The attempt
    // is taken out under the lock but waited for without it.
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        attempt = std::move(attempt_);
    }
    if (attempt)
        attempt->connected.wait(); // it connects under this instance's name
    QDBusConnection::disconnectFromBus(name_);
    QDBusConnection::disconnectFromBus(name_ + QStringLiteral("-session"));
}

// The session bus of the environment as it is now, on a connection of this instance's own:
// the process-wide session bus would stay on the first address it ever saw.
QDBusConnection Bus::session() {
    // Keeps two threads from both finding no connection and making one under the same name.
    std::lock_guard lock(sessionMutex_);
    const QString name = name_ + QStringLiteral("-session");
    QDBusConnection bus(name);
    if (bus.isConnected())
        return bus;
    // connectToBus() returns whatever is already registered under the name, so a broken connection
    // has to be removed first.
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
}

void Bus::setTimeout(double seconds) {
    // The cap of one day gives 86400000 ms, which fits an int. The floor turns 0, negative values
    // and 0.0004 s, which rounds to 0, into 1 ms.
    timeoutMs_ = std::max(1, int(std::lround(std::min(seconds, 86400.0) * 1000)));
}

// Asks the launcher for the address and connects; runs on a thread of its own, so that a
// caller waits for it only as long as its deadline allows.
bool Bus::connectNow(int timeoutMs) {
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        launcherService, launcherPath, launcherService, QStringLiteral("GetAddress"));
    const Decoded<QString> address = decodeAddress(session().call(ask, QDBus::Block, timeoutMs));
    if (!address.ok())
        return false;
    // Drops a connection that broke earlier, which connectToBus() would otherwise hand back.
    QDBusConnection::disconnectFromBus(name_);
    if (QDBusConnection::connectToBus(address.value, name_).isConnected())
        return true;
    QDBusConnection::disconnectFromBus(name_);
    return false;
}

std::optional<QDBusConnection> Bus::connection(const QDeadlineTimer& deadline, ErrorCode& code) {
    std::shared_ptr<Attempt> attempt;
    {
        std::lock_guard lock(mutex_);
        // The flag alone is not enough, as the bus may have gone since; a dead connection falls
        // through to a new attempt.
        if (connected_) {
            QDBusConnection bus(name_);
            if (bus.isConnected())
                return bus;
            connected_ = false;
        }
        if (!attempt_) {
            attempt_ = std::make_shared<Attempt>();
            // Uses the general time-out rather than this caller's deadline, because later callers
            // may join the same attempt.
            attempt_->connected = std::async(std::launch::async, [this, ms = timeoutMs_.load()] {
                                      return connectNow(ms);
                                  }).share();
        }
        attempt = attempt_;
    }
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(remainingMs(deadline));
    // Giving up leaves attempt_ in place, so the next caller joins the running attempt instead of
    // starting another.
    if (attempt->connected.wait_until(until) != std::future_status::ready) {
        code = errorCannotComplete;
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    // Only the first waiter to get here publishes the outcome, so generation_ rises once per
    // connection. The others find attempt_ already reset or replaced and go by connected_.
    if (attempt_ == attempt) {
        attempt_.reset();
        connected_ = attempt->connected.get();
        if (connected_)
            ++generation_;
    }
    if (!connected_) {
        code = errorAPIDisabled;
        return std::nullopt;
    }
    return QDBusConnection(name_);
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

QDBusMessage Bus::call(const QDBusMessage& request, const QDeadlineTimer& deadline) {
    // callAll() returns exactly one reply per request, so front() exists.
    return callAll({request}, deadline).front();
}

std::vector<QDBusMessage> Bus::callAll(const std::vector<QDBusMessage>& requests,
                                       const QDeadlineTimer& deadline) {
    std::vector<QDBusMessage> replies;
    replies.reserve(requests.size());
    ErrorCode code = success;
    const auto bus = connection(deadline, code);
    if (!bus) {
        for (const QDBusMessage& request : requests)
            replies.push_back(code == errorCannotComplete ? timedOut(request)
                                                          : unavailable(request));
        return replies;
    }
    if (requests.size() == 1) {
        // A request with no time left is answered as timed out without being sent.
        const int remaining = cancelled_ ? 0 : remainingMs(deadline);
        replies.push_back(remaining > 0 ? bus->call(requests.front(), QDBus::Block, remaining)
                                        : timedOut(requests.front()));
        return replies;
    }
    // An empty entry marks a request that was not sent.
    std::vector<std::optional<QDBusPendingCall>> pending;
    pending.reserve(requests.size());
    for (const QDBusMessage& request : requests)
        if (const int remaining = cancelled_ ? 0 : remainingMs(deadline); remaining > 0)
            pending.emplace_back(bus->asyncCall(request, remaining));
        else
            pending.emplace_back();
    // Waiting in order does not add up the time-outs: the calls run side by side, each limited to
    // what was left of the shared deadline when it was sent.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        // Cancelling is noticed between waits; a wait already begun runs to its reply or time-out.
        if (!pending[i] || cancelled_) {
            replies.push_back(timedOut(requests[i]));
            continue;
        }
        pending[i]->waitForFinished();
        replies.push_back(pending[i]->reply());
    }
    return replies;
}

// Empty when the launcher gave no usable answer, which is not the same as switched off. Needs no
// connection to the accessibility bus, but may block for a full time-out.
std::optional<bool> Bus::isEnabled() {
    QDBusMessage ask = QDBusMessage::createMethodCall(launcherService, launcherPath,
                                                      propertiesInterface, QStringLiteral("Get"));
    ask.setArguments({statusInterface, QStringLiteral("IsEnabled")});
    const Decoded<bool> enabled = decodeFlag(session().call(ask, QDBus::Block, timeoutMs_));
    if (!enabled.ok())
        return std::nullopt;
    return enabled.value;
}

bool Bus::setEnabled(bool enabled) {
    QDBusMessage set = QDBusMessage::createMethodCall(launcherService, launcherPath,
                                                      propertiesInterface, QStringLiteral("Set"));
    // Properties.Set takes its value as a D-Bus variant, hence the QDBusVariant; a bare bool would
    // change the call's signature.
    set.setArguments(
        {statusInterface, QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(enabled))});
    return session().call(set, QDBus::Block, timeoutMs_).type() == QDBusMessage::ReplyMessage;
}

} // namespace ax::atspi
