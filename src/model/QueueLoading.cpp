/*
 * Loads the list from a snapshot taken on the driver thread and merges it with the list held so
 * far. load() moves the run state to loading, and either applySnapshot() or the error callback
 * ends it.
 */
#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"

namespace pelorin {

// The permission request is a platform call like any other: on the driver thread.
void QueueModel::allow() {
    endWaiting();
    call([](const SCUI& d) { d.requestPermission(); }, [] {}, [](const QString&) {},
         Ticks::allowed);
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
         [this](const QString& error) {
             // The loaded flag stays false after a failure, so the old items remain but cannot be
             // ticked.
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
