#pragma once

#include "AtSpiReplies.h"
#include "InFlightWindow.h"
#include "ax/Platform.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ax::atspi {

inline const QString accessibleInterface = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString actionInterface = QStringLiteral("org.a11y.atspi.Action");

// The accessibility bus, reached through the session bus's launcher. A request is answered by
// the deadline it is given: one messaging time-out from the start of a single port call, and
// within a batch one time-out from its group's first send but never past the batch's budget
// (callBudgetInTimeOuts time-outs from the batch's start). Once cancelled, nothing more is sent
// and no further reply is awaited: what is left answers "timed out" at once, so a call ends
// after the request it was waiting for. Requests sent together with callAll() travel in flight
// together, so a batch costs one round trip. Thread-safe: QtDBus serves blocking calls from any
// thread.
class Bus {
public:
    Bus();
    ~Bus();
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    void setTimeout(double seconds);
    int timeoutMs() const { return timeoutMs_; }
    // One messaging time-out from now: the deadline of a port call starting now.
    QDeadlineTimer deadline() const { return QDeadlineTimer(timeoutMs_); }
    // The budget of a batch starting now.
    QDeadlineTimer budget() const {
        return QDeadlineTimer(qint64(callBudgetInTimeOuts) * timeoutMs_);
    }
    // The earlier of a deadline and a budget.
    static QDeadlineTimer within(const QDeadlineTimer& deadline, const QDeadlineTimer& budget) {
        return budget < deadline ? budget : deadline;
    }
    void setCancelled(bool cancelled) { cancelled_ = cancelled; }
    bool cancelled() const { return cancelled_; }

    // The connection, made on first use and again after it broke, waiting for it no longer than
    // the deadline; none when the accessibility bus cannot be reached (code says why).
    std::optional<QDBusConnection> connection(const QDeadlineTimer& deadline, ErrorCode& code);
    // Counts the connections made: unique names on the bus restart with each.
    std::uint64_t generation() const { return generation_; }

    static QDBusMessage request(const Ref& ref, const QString& interface, const QString& method,
                                const QVariantList& arguments = {});
    static QDBusMessage property(const Ref& ref, const QString& interface, const QString& name);

    QDBusMessage call(const QDBusMessage& request, const QDeadlineTimer& deadline);
    std::vector<QDBusMessage> callAll(const std::vector<QDBusMessage>& requests,
                                      const QDeadlineTimer& deadline);
    // Groups of requests, each group answered as callAll() would answer it alone under a
    // deadline of its own that ends by `budget`, with a bounded number of requests in flight
    // (see InFlightWindow).
    std::vector<std::vector<QDBusMessage>>
    callPipelined(const std::vector<std::vector<QDBusMessage>>& groups,
                  const QDeadlineTimer& budget);

    // The session bus's switch for assistive technologies.
    std::optional<bool> isEnabled();
    bool setEnabled(bool enabled);

private:
    struct Attempt;
    QDBusConnection session();
    bool connectNow(int timeoutMs);

    std::mutex mutex_; // guards connected_ and attempt_; never held while waiting
    std::mutex sessionMutex_;
    QString name_;
    bool connected_ = false;
    std::shared_ptr<Attempt> attempt_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<int> timeoutMs_{2000};
    std::atomic<bool> cancelled_{false};
    InFlightWindow window_;
};

// A reply saying the request was not answered in time (it may not have been sent).
QDBusMessage timedOut(const QDBusMessage& request);
// A reply saying there is no accessibility bus to send it on.
QDBusMessage unavailable(const QDBusMessage& request);

} // namespace ax::atspi
