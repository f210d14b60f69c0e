/*
 * Checks the state machine of RunState in two ways. The first part writes the allowed transitions
 * down as tables and compares every combination of activity, phase and event with them: 6 × 3 × 13
 * = 234 cases. The second part starts from the default state, follows every accepted event to
 * collect the states that can occur, and tests general rules on those. Both parts loop over the
 * lists of enum values below, so a value left out of them goes untested.
 */
#include "RunState.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace pelorin;

namespace {

using Activity = RunState::Activity;
using Phase = RunState::Phase;
using Event = RunState::Event;

const std::vector<Activity> activities{Activity::idle,     Activity::loading,    Activity::starting,
                                       Activity::watching, Activity::tickQueued, Activity::driving};
const std::vector<Phase> phases{Phase::awaitingSheet, Phase::transferring, Phase::completing};
const std::vector<Event> events{
    Event::loadBegins, Event::loadEnds,   Event::startBegins, Event::startEnds,  Event::runBegins,
    Event::runEnds,    Event::tickQueued, Event::tickTaken,   Event::callPosted, Event::callEnds,
    Event::itemBegins, Event::sheetSeen,  Event::openPressed};

// The enum's number is the index, so the names must stand in the order in which RunState declares
// the values, with one for each of them. The same goes for the overloads for phases and events.
std::string name(Activity a) {
    const char* names[] = {"idle", "loading", "starting", "watching", "tickQueued", "driving"};
    return names[int(a)];
}
std::string name(Phase p) {
    const char* names[] = {"awaitingSheet", "transferring", "completing"};
    return names[int(p)];
}
std::string name(Event e) {
    const char* names[] = {"loadBegins", "loadEnds",   "startBegins", "startEnds",  "runBegins",
                           "runEnds",    "tickQueued", "tickTaken",   "callPosted", "callEnds",
                           "itemBegins", "sheetSeen",  "openPressed"};
    return names[int(e)];
}
std::string name(const RunState& s) {
    return name(s.activity()) + "/" + name(s.phase());
}

// A move of what the model is doing; the item's phase is kept.
struct Move {
    Activity from;
    Event event;
    Activity to;
};

// Every such move allowed. A load, a start and a run never overlap; a tick posts a call only
// while no call of the run is out, and only one tick waits in the queue.
const std::vector<Move> moves{
    {Activity::idle, Event::loadBegins, Activity::loading},
    {Activity::loading, Event::loadEnds, Activity::idle},
    {Activity::idle, Event::startBegins, Activity::starting},
    {Activity::starting, Event::startEnds, Activity::idle},
    {Activity::idle, Event::runBegins, Activity::watching},
    {Activity::watching, Event::runEnds, Activity::idle},
    {Activity::tickQueued, Event::runEnds, Activity::idle},
    {Activity::driving, Event::runEnds, Activity::idle},
    {Activity::watching, Event::tickQueued, Activity::tickQueued},
    {Activity::tickQueued, Event::tickTaken, Activity::watching},
    {Activity::watching, Event::callPosted, Activity::driving},
    {Activity::tickQueued, Event::callPosted, Activity::driving},
    {Activity::driving, Event::callEnds, Activity::watching},
};

// A move of the item's phase.
struct Step {
    Phase from;
    Event event;
    // May be the same as from. The event is then accepted without a visible change, which is not
    // the same as being refused.
    Phase to;
};

// Every such move allowed, all of them only while watching: what a returned call has read. Once
// the open control is pressed, nothing but the next item takes the phase back.
const std::vector<Step> steps{
    {Phase::awaitingSheet, Event::itemBegins, Phase::awaitingSheet},
    {Phase::transferring, Event::itemBegins, Phase::awaitingSheet},
    {Phase::completing, Event::itemBegins, Phase::awaitingSheet},
    {Phase::awaitingSheet, Event::sheetSeen, Phase::transferring},
    {Phase::transferring, Event::sheetSeen, Phase::transferring},
    {Phase::awaitingSheet, Event::openPressed, Phase::completing},
    {Phase::transferring, Event::openPressed, Phase::completing},
};

// Looks through the moves first, then through the steps, which count only while watching; an empty
// result means that the event is refused. For example, openPressed in watching/transferring fits
// no move but fits a step and gives watching/completing, while in driving/transferring it gives
// nothing.
std::optional<RunState> expectedAfter(const RunState& s, Event e) {
    for (const Move& m : moves)
        if (m.from == s.activity() && m.event == e)
            return RunState(m.to, s.phase());
    if (s.activity() != Activity::watching)
        return std::nullopt;
    for (const Step& step : steps)
        if (step.from == s.phase() && step.event == e)
            return RunState(Activity::watching, step.to);
    return std::nullopt;
}

TEST(RunStateTable, TakesExactlyTheListedTransitionsAndRefusesEveryOther) {
    for (const Activity a : activities)
        for (const Phase p : phases)
            for (const Event e : events) {
                const RunState before(a, p);
                const auto expected = expectedAfter(before, e);
                // apply() changes the state in place, so it works on a copy and before stays as it
                // was for the comparisons.
                RunState state = before;
                const bool applied = state.apply(e);
                const std::string what = name(before) + " on " + name(e);
                // allows() must give the same answer as apply() without changing anything.
                EXPECT_EQ(before.allows(e), expected.has_value()) << what;
                EXPECT_EQ(applied, expected.has_value()) << what;
                // A refused event has to leave the state untouched, hence before as the fallback.
                EXPECT_EQ(state, expected.value_or(before))
                    << what << " led to " << name(state) << "; "
                    << (expected ? "expected " + name(*expected) : "expected it refused");
            }
}

TEST(RunStateTable, PropertiesFollowTheActivity) {
    struct Row {
        Activity activity;
        // A run covers three activities, watching, tickQueued and driving, so running is true for
        // all of them.
        bool running, loading, starting;
    };
    const std::vector<Row> rows{
        {Activity::idle, false, false, false},      {Activity::loading, false, true, false},
        {Activity::starting, false, false, true},   {Activity::watching, true, false, false},
        {Activity::tickQueued, true, false, false}, {Activity::driving, true, false, false},
    };
    for (const Row& r : rows) {
        // One phase stands for all here, and it is not the default one.
        const RunState s(r.activity, Phase::transferring);
        EXPECT_EQ(s.running(), r.running) << name(r.activity);
        EXPECT_EQ(s.loading(), r.loading) << name(r.activity);
        EXPECT_EQ(s.starting(), r.starting) << name(r.activity);
    }
    EXPECT_EQ(RunState(), RunState(Activity::idle, Phase::awaitingSheet));
}

// The rules themselves, over every state reachable from the start, so that a wrong rule fails
// even where the table above was copied from it.
std::vector<RunState> reachable() {
    // The list is both the result and the queue of states still to be followed. By the tables it
    // ends with all 18 pairs: a phase is set while watching and kept by every move, so a run that
    // ends in completing leaves idle/completing, from where a load or a start can begin.
    std::vector<RunState> seen{RunState()};
    // The size is read again on each round because the body appends. An index stays valid when
    // push_back moves the elements, which an iterator would not.
    for (size_t i = 0; i < seen.size(); ++i)
        for (const Event e : events) {
            RunState next = seen[i];
            if (next.apply(e) && std::find(seen.begin(), seen.end(), next) == seen.end())
                seen.push_back(next);
        }
    return seen;
}

// The events that lead out of idle. itemBegins is not one of them, as it changes only the phase
// within a run.
bool begins(Event e) {
    return e == Event::loadBegins || e == Event::startBegins || e == Event::runBegins;
}

TEST(RunStateRules, ALoadAStartAndARunNeverOverlap) {
    for (const RunState& s : reachable()) {
        // Each property counts as 0 or 1, so a sum of 2 would mean that two overlap; idle gives 0.
        EXPECT_LE(int(s.loading()) + int(s.starting()) + int(s.running()), 1) << name(s);
        for (const Event e : events)
            if (begins(e)) {
                // Tests both directions: allowed in idle whatever the phase, and refused in every
                // other activity.
                EXPECT_EQ(s.allows(e), s.activity() == Activity::idle) << name(s) << " " << name(e);
            }
    }
}

TEST(RunStateRules, NoCallIsPostedWhileOneIsOut) {
    for (const RunState& s : reachable()) {
        RunState posted = s;
        // By the table a post is accepted from watching and from tickQueued and leads to driving;
        // the other states have nothing to check. The checks below look at the state after the
        // post.
        if (!posted.apply(Event::callPosted))
            continue;
        EXPECT_FALSE(posted.allows(Event::callPosted)) << "after " << name(s);
        EXPECT_FALSE(posted.allows(Event::tickTaken)) << "after " << name(s);
        EXPECT_TRUE(posted.allows(Event::callEnds)) << "after " << name(s);
    }
}

TEST(RunStateRules, FromCompletingOnlyTheNextItemTakesThePhaseBack) {
    for (const RunState& s : reachable()) {
        if (s.phase() != Phase::completing)
            continue;
        for (const Event e : events) {
            RunState next = s;
            // Accepted events that keep the phase pass. For example, runEnds takes
            // watching/completing to idle/completing, which is still completing.
            if (next.apply(e) && next.phase() != Phase::completing) {
                EXPECT_EQ(e, Event::itemBegins) << name(s) << " went back on " << name(e);
            }
        }
    }
}

TEST(RunStateRules, EveryReachableStateCanReachIdle) {
    const std::vector<RunState> states = reachable();
    std::vector<RunState> idle;
    std::copy_if(states.begin(), states.end(), std::back_inserter(idle),
                 [](const RunState& s) { return s.activity() == Activity::idle; });
    ASSERT_FALSE(idle.empty());
    // Grow the set of states that reach idle until nothing more joins it.
    for (bool grew = true; grew;) {
        // Each round adds the states from which one event leads into the set, and a round that
        // adds nothing ends the loop. By the table the other 15 states all have an event straight
        // to idle, so the first round adds them and the second one stops. Longer ways would take
        // more rounds.
        grew = false;
        for (const RunState& s : states) {
            if (std::find(idle.begin(), idle.end(), s) != idle.end())
                continue;
            for (const Event e : events) {
                RunState next = s;
                if (next.apply(e) && std::find(idle.begin(), idle.end(), next) != idle.end()) {
                    idle.push_back(s);
                    grew = true;
                    // One way is enough, and leaving here keeps the same state from being added
                    // twice.
                    break;
                }
            }
        }
    }
    for (const RunState& s : states)
        EXPECT_NE(std::find(idle.begin(), idle.end(), s), idle.end()) << name(s) << " is stuck";
}

} // namespace
