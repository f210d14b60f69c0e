#include "QueueModel.h"
#include "QueueTexts.h"
#include "TextRules.h"

#include <QHash>

namespace pelorin {

// The permission request is a platform call like any other: on the driver thread.
void QueueModel::allow() {
    call([](const SCUI& d) { d.requestPermission(); }, [] {}, [](const QString&) {},
         Ticks::allowed);
}

void QueueModel::load() {
    if (running_ || loading_ || starting_ || installing())
        return;
    setLoading(true);
    setLoaded(false);
    setMessage(texts::loadingMessage);
    // The snapshot walks Sportscode's whole tree on the driver thread.
    call([](const SCUI& d) { return d.snapshot(); },
         [this](const SCUI::Snapshot& snapshot) { applySnapshot(snapshot); },
         [this](const QString& error) {
             setMessage(error);
             setLoading(false);
         },
         Ticks::allowed);
}

void QueueModel::applySnapshot(const SCUI::Snapshot& snapshot) {
    const Batch batch(*this);
    QHash<QString, const Film*> previous;
    // Inserted back to front, so that of repeated ids the first in list order wins.
    for (auto it = films_.crbegin(); it != films_.crend(); ++it)
        previous.insert(idKey(it->id), &*it);

    FilmList merged = snapshot.films;
    for (Film& f : merged) {
        if (const Film* old = previous.value(idKey(f.id))) {
            f.selected = old->selected;
            f.status = old->status;
        }
    }
    setFilms(std::move(merged));
    setTeam(snapshot.team);
    setLoaded(true);
    setWarning(texts::loadedWarning);
    setMessage(films_.isEmpty() ? texts::emptyList
                                : QString::number(films_.size()) + texts::loadedSuffix);
    persist();
    setLoading(false);
}

} // namespace pelorin
