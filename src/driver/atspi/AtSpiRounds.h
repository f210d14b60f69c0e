#pragma once

#include <QDBusMessage>
#include <functional>
#include <vector>

namespace ax::atspi {

// A reading that needs more than one round of requests, each round decided by the answers to
// the one before (children after their count, action names after the list of actions).
class Rounds {
public:
    virtual ~Rounds() = default;
    // The next round's requests; none when the reading is done.
    const std::vector<QDBusMessage>& requests() const { return requests_; }
    // The replies to requests(), in order.
    virtual void take(const std::vector<QDBusMessage>& replies) = 0;

protected:
    std::vector<QDBusMessage> requests_;
};

// Sends the requests of one round, answering each in order.
using Send = std::function<std::vector<QDBusMessage>(const std::vector<QDBusMessage>&)>;

// Runs the readings to their end, each round's requests of all of them sent together.
inline void runRounds(const std::vector<Rounds*>& readings, const Send& send) {
    for (;;) {
        std::vector<QDBusMessage> requests;
        for (const Rounds* reading : readings)
            requests.insert(requests.end(), reading->requests().begin(), reading->requests().end());
        if (requests.empty())
            return;
        const std::vector<QDBusMessage> replies = send(requests);
        auto next = replies.begin();
        for (Rounds* reading : readings) {
            const auto count = std::ptrdiff_t(reading->requests().size());
            if (count == 0)
                continue;
            reading->take(std::vector<QDBusMessage>(next, next + count));
            next += count;
        }
    }
}

} // namespace ax::atspi
