#include "ResumeWait.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace pelorin;

namespace {

using State = ResumeWait::State;
using Event = ResumeWait::Event;

const std::vector<State> states{State::idle, State::waiting, State::asking, State::starting};
const std::vector<Event> events{Event::stopped,  Event::tryBegins, Event::answered,
                                Event::askAgain, Event::tryFailed, Event::resumed,
                                Event::ended};

std::string name(State s) {
    const char* names[] = {"idle", "waiting", "asking", "starting"};
    return names[int(s)];
}
std::string name(Event e) {
    const char* names[] = {"stopped",   "tryBegins", "answered", "askAgain",
                           "tryFailed", "resumed",   "ended"};
    return names[int(e)];
}

struct Move {
    State from;
    Event event;
    State to;
};

// Every move allowed. A try asks, then starts; it fails back to the countdown or ends it; only
// a start of its own ends the wait by resuming.
const std::vector<Move> moves{
    {State::idle, Event::stopped, State::waiting},
    {State::waiting, Event::tryBegins, State::asking},
    {State::asking, Event::answered, State::starting},
    {State::asking, Event::askAgain, State::waiting},
    {State::asking, Event::tryFailed, State::waiting},
    {State::starting, Event::tryFailed, State::waiting},
    {State::starting, Event::resumed, State::idle},
    {State::waiting, Event::ended, State::idle},
    {State::asking, Event::ended, State::idle},
    {State::starting, Event::ended, State::idle},
};

std::optional<State> expectedAfter(State s, Event e) {
    for (const Move& m : moves)
        if (m.from == s && m.event == e)
            return m.to;
    return std::nullopt;
}

TEST(ResumeWaitTable, TakesExactlyTheListedTransitionsAndRefusesEveryOther) {
    for (const State s : states)
        for (const Event e : events) {
            const ResumeWait before(s);
            const auto expected = expectedAfter(s, e);
            ResumeWait wait = before;
            const bool applied = wait.apply(e);
            const std::string what = name(s) + " on " + name(e);
            EXPECT_EQ(before.allows(e), expected.has_value()) << what;
            EXPECT_EQ(applied, expected.has_value()) << what;
            EXPECT_EQ(wait.state(), expected.value_or(s))
                << what << " led to " << name(wait.state());
        }
}

TEST(ResumeWaitTable, PropertiesFollowTheState) {
    struct Row {
        State state;
        bool waits, trying;
    };
    const std::vector<Row> rows{{State::idle, false, false},
                                {State::waiting, true, false},
                                {State::asking, true, true},
                                {State::starting, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(name(r.state));
        EXPECT_EQ(ResumeWait(r.state).waits(), r.waits);
        EXPECT_EQ(ResumeWait(r.state).trying(), r.trying);
    }
    EXPECT_EQ(ResumeWait(), ResumeWait(State::idle));
}

// The rules themselves, over every state reachable from idle, so that a wrong rule fails even
// where the table above was copied from it.
std::vector<State> reachable() {
    std::vector<State> seen{State::idle};
    for (size_t i = 0; i < seen.size(); ++i)
        for (const Event e : events) {
            ResumeWait next(seen[i]);
            if (next.apply(e) && std::find(seen.begin(), seen.end(), next.state()) == seen.end())
                seen.push_back(next.state());
        }
    return seen;
}

TEST(ResumeWaitRules, EveryStateIsReachedAndEveryWaitCanEnd) {
    const std::vector<State> seen = reachable();
    EXPECT_EQ(seen.size(), states.size());
    for (const State s : seen) {
        ResumeWait wait(s);
        EXPECT_EQ(wait.apply(Event::ended), s != State::idle) << name(s);
        EXPECT_EQ(wait.state(), State::idle) << name(s);
    }
}

TEST(ResumeWaitRules, ATryNeverBeginsWhileOneIsUnderWay) {
    for (const State s : reachable()) {
        const ResumeWait wait(s);
        EXPECT_EQ(wait.allows(Event::tryBegins), s == State::waiting) << name(s);
        // Only a try that has started the run leaves the wait by resuming.
        EXPECT_EQ(wait.allows(Event::resumed), s == State::starting) << name(s);
    }
}

// A stop only begins a wait where none is: a second stop never resets a countdown nor drops a
// try under way.
TEST(ResumeWaitRules, AStopBeginsAWaitOnlyFromIdle) {
    for (const State s : reachable())
        EXPECT_EQ(ResumeWait(s).allows(Event::stopped), s == State::idle) << name(s);
}

} // namespace
