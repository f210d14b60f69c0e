/*
 * Decides which moves a waiting run may make on its way to starting again. allows() and apply()
 * both look up the current state and the event in one constant table, so a question and the move
 * itself cannot disagree.
 */
#include "ResumeWait.h"

#include <algorithm>
#include <array>

namespace pelorin {
namespace {

using State = ResumeWait::State;
using Event = ResumeWait::Event;

// One bit per state lets a row name several sources: asking is 4 and starting is 8, so `trying` is
// 12.
constexpr unsigned bit(State s) {
    return 1u << unsigned(s);
}

constexpr unsigned trying = bit(State::asking) | bit(State::starting);

struct Transition {
    Event event;
    unsigned from; // taken from any of these
    State to;
};

// Every move the model makes.
constexpr std::array table{
    Transition{Event::stopped, bit(State::idle), State::waiting},
    Transition{Event::tryBegins, bit(State::waiting), State::asking},
    Transition{Event::answered, bit(State::asking), State::starting},
    Transition{Event::askAgain, bit(State::asking), State::waiting},
    Transition{Event::tryFailed, trying, State::waiting},
    Transition{Event::resumed, bit(State::starting), State::idle},
    Transition{Event::ended, bit(State::waiting) | trying, State::idle},
};

// Each event has a single row, so the first match is the only one; null means the event is refused
// in this state.
const Transition* find(State state, Event event) {
    const auto it = std::find_if(table.begin(), table.end(), [&](const Transition& t) {
        return t.event == event && (t.from & bit(state));
    });
    return it == table.end() ? nullptr : &*it;
}

} // namespace

bool ResumeWait::allows(Event event) const {
    return find(state_, event) != nullptr;
}

bool ResumeWait::apply(Event event) {
    const Transition* t = find(state_, event);
    if (!t)
        return false;
    state_ = t->to;
    return true;
}

} // namespace pelorin
