/*
 * Follows the item under way from its Download press to its saved file, one reading of the library
 * window per tick. The reading comes back from the driver thread, and the run's phase decides
 * whether it is judged as a transfer or as a completion. A finished transfer has its open control
 * pressed; later ticks wait for the sheet to go, then look for the file. Finding it records the
 * item and moves the run to the next one, while faults and exceeded limits end in halt().
 */
#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"
#include "TransferSignal.h"

#include <utility>

namespace pelorin {
namespace {

// These limits are in seconds and compared with a strict "greater than". With ticks 1500 ms apart,
// 600 s spans about 400 readings.
constexpr double startLimit = 45;
constexpr double stallLimit = 600;
constexpr double completionLimit = 30;

// The item is saved whatever happens here: a window that will not close costs the user a
// click, not the run.
void closeDocument(const SCUI& driver, const QUrl& file, const SCUI::Elements& before) {
    try {
        driver.closeNewDocument(file, before);
    } catch (const Error&) {
    }
}

} // namespace

double QueueModel::since(TimePoint t) const {
    return secondsBetween(t, clock_.now());
}

void QueueModel::tick() {
    if (wait_.waits())
        return resumeTick();
    // Only in a run with no driver call out, which is where a call may be posted.
    if (!run_.allows(RunState::Event::callPosted) || !item_.id())
        return;
    // Window and pid are copied because the work runs on the driver thread. The phase is read only
    // when the answer arrives.
    call([window = item_.libraryWindow(),
          pid = item_.libraryPid()](const SCUI& d) { return d.progressIn(window, pid); },
         [this](const SCUI::Progress& p) {
             if (run_.phase() == RunState::Phase::completing)
                 monitorCompletion(p);
             else
                 monitorTransfer(p);
             // The reading may just have halted or finished the run; running() is then false and
             // the line is cleared.
             showTimeLeft();
         },
         [this](const SCError& error) { halt(error); });
}

void QueueModel::monitorTransfer(const SCUI::Progress& p) {
    // Download answered late took only if its sheet (or its alert) is there now.
    if (item_.takeUnconfirmed() && !p.exists && !p.alert) {
        halt(pressFailure());
        return;
    }
    if (p.exists) {
        run_.apply(RunState::Event::sheetSeen);
        // An empty title is not taken as a mismatch, so a sheet that shows none yet does not stop
        // the run.
        if (!p.title.isEmpty() &&
            normalizedLibraryTitle(p.title) != normalizedLibraryTitle(activeTitle_)) {
            halt(texts::otherItemDetected);
            return;
        }
    }
    const TransferSignal signal = transferSignal(p.value, p.information, p.alert);
    switch (signal.kind()) {
    case TransferSignal::Kind::Downloading: {
        const double v = signal.fraction();
        setProgress(v);
        timeLeft_.reading(v, clock_.now());
        setMessage(p.information.isEmpty() ? texts::downloading : p.information);
        item_.reading(v, clock_.now());
        if (since(item_.lastChange()) > stallLimit)
            halt(texts::stalled);
        return;
    }
    case TransferSignal::Kind::Failed:
        halt(signal.message());
        return;
    // In the transferring phase a waiting signal halts at once; before it, the item has 45 s from
    // began().
    case TransferSignal::Kind::Waiting:
        if (run_.phase() == RunState::Phase::transferring)
            halt(texts::sheetClosedEarly);
        else if (since(item_.began()) > startLimit)
            halt(texts::neverStarted);
        return;
    case TransferSignal::Kind::Completed:
        setProgress(1);
        timeLeft_.reading(1, clock_.now());
        if (!p.open) {
            setMessage(texts::waitingForOpen);
            if (since(item_.lastChange()) > stallLimit)
                halt(texts::checkAfterFetch);
            return;
        }
        // The control is copied since this call outlives the reading. Until its answer comes,
        // ticks post nothing, so Open is not pressed twice.
        call([open = *p.open](const SCUI& d) { return d.pressAnsweredLate(open); },
             [this](SCUI::Pressed pressed) {
                 run_.apply(RunState::Event::openPressed);
                 item_.openPressed(pressed, clock_.now());
                 setMessage(texts::confirmingCompletion);
             },
             [this](const SCError& error) { halt(error); });
        return;
    }
}

void QueueModel::monitorCompletion(const SCUI::Progress& p) {
    // Open answered late did nothing if the sheet still offers it.
    if (item_.takeUnconfirmed() && p.exists && p.open) {
        halt(pressFailure());
        return;
    }
    if (p.exists || p.alert) {
        if (since(item_.began()) > completionLimit)
            halt(texts::cannotCloseSheet);
        return;
    }
    const auto stop = [this](const SCError& error) { halt(error); };
    // The library itself is not used: a failure to reach it halts here, before the file is looked
    // for.
    call([](const SCUI& d) { d.library(); },
         [this, stop] {
             call(
                 [title = activeTitle_, open = item_.previouslyOpen(),
                  before = item_.windowsBefore()](const SCUI& d) {
                     const auto file = d.finishFile(title, open);
                     // `before` is set only when documents are to be closed.
                     if (file && before)
                         closeDocument(d, *file, *before);
                     return file ? std::optional(SavedFile::at(*file)) : std::nullopt;
                 },
                 [this](const std::optional<SavedFile>& saved) {
                     if (saved) {
                         noteSaved(*saved);
                         return finishCurrent(*saved);
                     }
                     // The phase stays completing, so the next tick searches again until the limit
                     // passes.
                     setMessage(texts::waitingForFile);
                     if (since(item_.began()) > completionLimit)
                         halt(texts::fileNotIdentified);
                 },
                 stop);
         },
         stop);
}

// Between items `current` is absent and the next one is not yet taken: the line stays as it was
// until that item begins.
void QueueModel::showTimeLeft() {
    const QString before = timeLeft_.text() + u'\n' + timeLeft_.spoken();
    if (!running())
        timeLeft_.reset();
    else if (item_.id())
        timeLeft_.update(int(stopAfterCurrent_ ? 0 : queue_.size()) + 1, clock_.now());
    if (timeLeft_.text() + u'\n' + timeLeft_.spoken() != before)
        emit timeLeftChanged();
}

// Needs a current item. The order matters: the record reads pressedAt() before the item ends, and
// unticking precedes persist() and next(), whose closing message counts the items still ticked. A
// film no longer listed gets no record, but the run goes on.
void QueueModel::finishCurrent(const SavedFile& saved) {
    const QString id = *item_.id();
    status(id, status::finished);
    resume_.itemSaved();
    timeLeft_.itemSaved(clock_.now());
    if (Film* film = first(id)) {
        film->selected = false;
        filmsEdited();
        record_->add({film->id, film->title, film->date, film->kind, saved.path, saved.size,
                      item_.pressedAt(), clock_.now(), team_});
    }
    item_.end();
    persist();
    next();
}

} // namespace pelorin
