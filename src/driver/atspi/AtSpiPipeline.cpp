// Bus::callPipelined: the pipelined reads, with the requests in flight bounded by the window.
#include "AtSpiBus.h"

#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <deque>

namespace ax::atspi {
namespace {

struct Sent {
    std::size_t group;
    std::size_t index;
    QDBusPendingCall call;
    QElapsedTimer since;
    bool behindOthers; // other requests were in flight when it was sent
};

bool anyTimedOut(const std::vector<QDBusMessage>& replies) {
    return std::any_of(replies.begin(), replies.end(), [](const QDBusMessage& reply) {
        return codeOf(reply) == errorCannotComplete;
    });
}

void fillTimedOut(const std::vector<QDBusMessage>& requests, std::vector<QDBusMessage>& replies) {
    for (std::size_t i = 0; i < requests.size(); ++i)
        replies[i] = timedOut(requests[i]);
}

} // namespace

// A group's deadline starts when its first request is sent and ends by the budget at the
// latest. A request that timed out while others were ahead of it might have passed alone: its
// group is asked again alone, as a single read would ask it, within what is left of the budget.
// A request that timed out with nothing ahead of it is taken as the application hanging: what
// is not sent yet then fails without being asked, so that a hung application costs about two
// time-outs, not one per group. Once cancelled, the requests still in flight are given up.
std::vector<std::vector<QDBusMessage>>
Bus::callPipelined(const std::vector<std::vector<QDBusMessage>>& groups,
                   const QDeadlineTimer& budget) {
    std::vector<std::vector<QDBusMessage>> replies(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g)
        replies[g].resize(groups[g].size());
    ErrorCode code = success;
    const auto bus = connection(within(deadline(), budget), code);
    if (!bus) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            for (std::size_t i = 0; i < groups[g].size(); ++i)
                replies[g][i] = code == errorCannotComplete ? timedOut(groups[g][i])
                                                            : unavailable(groups[g][i]);
        return replies;
    }

    std::vector<QDeadlineTimer> deadlines(groups.size());
    std::vector<bool> again(groups.size(), false);
    std::deque<Sent> out;
    std::size_t group = 0, index = 0;
    bool hung = false;
    for (;;) {
        while (!hung && group < groups.size() && int(out.size()) < window_.size()) {
            if (index == groups[group].size()) {
                ++group, index = 0;
                continue;
            }
            if (index == 0)
                deadlines[group] = within(deadline(), budget);
            const QDBusMessage& request = groups[group][index];
            if (const qint64 remaining = cancelled_ ? 0 : deadlines[group].remainingTime();
                remaining > 0) {
                Sent sent{group, index, bus->asyncCall(request, int(remaining)), {}, !out.empty()};
                sent.since.start();
                out.push_back(std::move(sent));
            } else {
                replies[group][index] = timedOut(request);
            }
            ++index;
        }
        if (out.empty())
            break;
        Sent done = std::move(out.front());
        out.pop_front();
        if (cancelled_) {
            replies[done.group][done.index] = timedOut(groups[done.group][done.index]);
            continue;
        }
        done.call.waitForFinished();
        QDBusMessage reply = done.call.reply();
        if (codeOf(reply) == errorCannotComplete) {
            window_.timedOut();
            if (done.behindOthers)
                again[done.group] = true;
            else
                hung = true;
        } else {
            window_.answered(int(done.since.elapsed()), timeoutMs_);
        }
        replies[done.group][done.index] = std::move(reply);
    }
    if (hung) {
        for (std::size_t g = index == 0 ? group : group + 1; g < groups.size(); ++g)
            fillTimedOut(groups[g], replies[g]);
        if (index > 0 && group < groups.size())
            for (std::size_t i = index; i < groups[group].size(); ++i)
                replies[group][i] = timedOut(groups[group][i]);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (!again[g])
            continue;
        if (hung) {
            fillTimedOut(groups[g], replies[g]);
            continue;
        }
        replies[g] = callAll(groups[g], within(deadline(), budget));
        hung = anyTimedOut(replies[g]);
    }
    return replies;
}

} // namespace ax::atspi
