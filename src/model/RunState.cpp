#include "RunState.h"

#include <algorithm>
#include <array>
#include <optional>

namespace pelorin {
namespace {

using Activity = RunState::Activity;
using Phase = RunState::Phase;
using Event = RunState::Event;

constexpr unsigned bit(Activity a) {
    return 1u << unsigned(a);
}
constexpr unsigned bit(Phase p) {
    return 1u << unsigned(p);
}

constexpr unsigned inRun =
    bit(Activity::watching) | bit(Activity::tickQueued) | bit(Activity::driving);
// In a run, with no driver call of it out.
constexpr unsigned noCallOut = bit(Activity::watching) | bit(Activity::tickQueued);
constexpr unsigned anyPhase =
    bit(Phase::awaitingSheet) | bit(Phase::transferring) | bit(Phase::completing);
constexpr unsigned beforePress = bit(Phase::awaitingSheet) | bit(Phase::transferring);

struct Transition {
    Event event;
    unsigned activities; // taken from any of these
    unsigned phases;     // and any of these
    Activity to;
    std::optional<Phase> toPhase; // unchanged when absent
};

// Every move the model makes. The item's phase moves only on what a returned driver call has
// read, so only while watching; outside a run it is left as the last item had it.
constexpr std::array table{
    Transition{Event::loadBegins, bit(Activity::idle), anyPhase, Activity::loading, {}},
    Transition{Event::loadEnds, bit(Activity::loading), anyPhase, Activity::idle, {}},
    Transition{Event::startBegins, bit(Activity::idle), anyPhase, Activity::starting, {}},
    Transition{Event::startEnds, bit(Activity::starting), anyPhase, Activity::idle, {}},
    Transition{Event::runBegins, bit(Activity::idle), anyPhase, Activity::watching, {}},
    Transition{Event::runEnds, inRun, anyPhase, Activity::idle, {}},
    Transition{Event::tickQueued, bit(Activity::watching), anyPhase, Activity::tickQueued, {}},
    Transition{Event::tickTaken, bit(Activity::tickQueued), anyPhase, Activity::watching, {}},
    Transition{Event::callPosted, noCallOut, anyPhase, Activity::driving, {}},
    Transition{Event::callEnds, bit(Activity::driving), anyPhase, Activity::watching, {}},
    Transition{Event::itemBegins, bit(Activity::watching), anyPhase, Activity::watching,
               Phase::awaitingSheet},
    Transition{Event::sheetSeen, bit(Activity::watching), beforePress, Activity::watching,
               Phase::transferring},
    Transition{Event::openPressed, bit(Activity::watching), beforePress, Activity::watching,
               Phase::completing},
};

const Transition* find(const RunState& state, Event event) {
    const auto it = std::find_if(table.begin(), table.end(), [&](const Transition& t) {
        return t.event == event && (t.activities & bit(state.activity())) &&
               (t.phases & bit(state.phase()));
    });
    return it == table.end() ? nullptr : &*it;
}

} // namespace

bool RunState::running() const {
    return (inRun & bit(activity_)) != 0;
}

bool RunState::allows(Event event) const {
    return find(*this, event) != nullptr;
}

bool RunState::apply(Event event) {
    const Transition* t = find(*this, event);
    if (!t)
        return false;
    activity_ = t->to;
    phase_ = t->toPhase.value_or(phase_);
    return true;
}

} // namespace pelorin
