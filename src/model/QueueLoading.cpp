#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"

namespace pelorin {

// The permission request is a platform call like any other: on the driver thread.
void QueueModel::allow() {
    endWaiting();
    call(
        [](const SCUI& d) {
            d.requestPermission();
            return d.platform().isProcessTrusted();
        },
        [this](bool trusted) { permissionAnswered(trusted); }, [](const SCError&) {},
        Ticks::allowed);
}

// The settings pane is another application: the user comes back to the window once done there.
void QueueModel::recheckPermission() {
    if (!awaitingPermission_)
        return;
    call([](const SCUI& d) { return d.platform().isProcessTrusted(); },
         [this](bool trusted) {
             if (awaitingPermission_)
                 permissionAnswered(trusted);
         },
         [](const SCError&) {}, Ticks::allowed);
}

void QueueModel::permissionAnswered(bool trusted) {
    awaitingPermission_ = !trusted;
    // A load or a run under way says what it is doing; the permission was there for it.
    if (loading() || running())
        return;
    setMessage(trusted ? texts::permissionGranted : texts::permissionPending);
}

void QueueModel::load() {
    endWaiting();
    if (!run_.allows(RunState::Event::loadBegins) || installing())
        return;
    beginLoading();
    setLoaded(false);
    setMessage(texts::loadingMessage);
    // The snapshot walks Sportscode's whole tree on the driver thread.
    call([](const SCUI& d) { return d.snapshot(); },
         [this](const SCUI::Snapshot& snapshot) { applySnapshot(snapshot); },
         [this](const SCError& error) {
             setMessage(error);
             endLoading();
         },
         Ticks::allowed);
}

void QueueModel::applySnapshot(const SCUI::Snapshot& snapshot) {
    // Holds back the save asked for by persist() until this function returns.
    const Batch batch(*this);
    // Taken before setFilms() replaces films_, as the indexes point into the old list.
    const auto previous = firstIndexes();
    FilmList merged = snapshot.films;
    for (Film& f : merged) {
        // Ticks and statuses carry over by id; items missing from the snapshot are dropped.
        if (const auto it = previous.constFind(idKey(f.id)); it != previous.cend()) {
            f.selected = films_[*it].selected;
            f.status = films_[*it].status;
        }
    }
    setFilms(std::move(merged));
    setTeam(snapshot.team);
    setLoaded(true);
    unreadableRows_ = snapshot.unreadableRows;
    setWarning(unreadableRows_ > 0 ? QString::number(unreadableRows_) + texts::unreadableRowsSuffix
                                   : texts::loadedWarning);
    setMessage(films_.isEmpty() ? texts::emptyList
                                : QString::number(films_.size()) + texts::loadedSuffix);
    persist();
    endLoading();
}

} // namespace pelorin
