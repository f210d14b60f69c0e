#pragma once

namespace pelorin {

// What the queue is doing, held as one value: the model moves it only along the transitions of
// its table, so a load, a start and a run can never be under way together, and a tick never
// overtakes a driver call of the run.
class RunState {
public:
    enum class Activity {
        idle,
        // The list's snapshot is being read.
        loading,
        // start() is reading Sportscode before the run begins.
        starting,
        // A run is under way, waiting for its next tick.
        watching,
        // The run's timer has queued a tick that has not run yet.
        tickQueued,
        // A driver call of the run is out; ticks are refused until it comes back.
        driving,
    };

    // How far the run's current item has got. Apart from whether a driver call is out, so a
    // second axis of the same state rather than three copies of each running activity.
    enum class Phase {
        // Download was pressed; the progress sheet has not been seen yet.
        awaitingSheet,
        // The progress sheet has been seen.
        transferring,
        // The sheet's open control was pressed: the sheet closes, then the file is sought.
        completing,
    };

    enum class Event {
        loadBegins,
        loadEnds,
        startBegins,
        startEnds,
        runBegins,
        runEnds,
        tickQueued,
        tickTaken,
        callPosted,
        // A driver call of the run came back, or a halt dropped it.
        callEnds,
        itemBegins,
        sheetSeen,
        openPressed,
    };

    RunState() = default;
    RunState(Activity activity, Phase phase)
        : activity_(activity)
        , phase_(phase) {}

    Activity activity() const { return activity_; }
    Phase phase() const { return phase_; }
    bool loading() const { return activity_ == Activity::loading; }
    bool starting() const { return activity_ == Activity::starting; }
    bool running() const;

    // Whether the table has a transition for `event` from here.
    bool allows(Event event) const;
    // Takes that transition; false, and nothing changes, when there is none.
    bool apply(Event event);

    friend bool operator==(const RunState&, const RunState&) = default;

private:
    Activity activity_ = Activity::idle;
    Phase phase_ = Phase::awaitingSheet;
};

} // namespace pelorin
