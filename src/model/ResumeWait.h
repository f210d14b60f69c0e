#pragma once

namespace pelorin {

// Where a run that stopped because Sportscode could not be reached stands on its way to
// starting again, held as one value and moved only along the transitions of its table: a try
// never begins while another is under way, and nothing of a try is left once the wait ends.
// AutoResume keeps the tries and their times; this keeps what is happening now.
class ResumeWait {
public:
    enum class State {
        // No wait: no run stopped, or it is not to start again by itself.
        idle,
        // Counting down to the next try.
        waiting,
        // A try asks Sportscode whether it is back, on the same team.
        asking,
        // It answered: start()'s checks are under way.
        starting,
    };

    enum class Event {
        // A stop that may pass.
        stopped,
        // The next try is due.
        tryBegins,
        // Sportscode answered with the run's team.
        answered,
        // The try closed a finished sheet: it asks again shortly, as the same try.
        askAgain,
        // The try failed and another is left.
        tryFailed,
        // The run began again.
        resumed,
        // The user acted, or the last try failed.
        ended,
    };

    ResumeWait() = default;
    explicit ResumeWait(State state)
        : state_(state) {}

    State state() const { return state_; }
    // A stopped run waits to start again, whichever step of it is under way.
    bool waits() const { return state_ != State::idle; }
    // A try is under way: its answers are dropped when the wait ends.
    bool trying() const { return state_ == State::asking || state_ == State::starting; }

    // Whether the table has a transition for `event` from here.
    bool allows(Event event) const;
    // Takes that transition; false, and nothing changes, when there is none.
    bool apply(Event event);

    friend bool operator==(const ResumeWait&, const ResumeWait&) = default;

private:
    State state_ = State::idle;
};

} // namespace pelorin
