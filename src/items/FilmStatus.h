#pragma once

#include "Film.h"

namespace pelorin {

// What an item's stored status text means. Logic asks this, never the text: the texts are
// what queue.json holds and the window shows, and only this table ties them to a meaning.
enum class StatusKind {
    unselected,
    queued,
    fetching,
    finished,
    needsCheck,
    interrupted,
    // A text this program does not know (a later version's, or edited by hand): kept as it is.
    unknown,
};

StatusKind statusKind(const QString& text);
inline StatusKind statusKind(const Film& film) {
    return statusKind(film.status);
}

} // namespace pelorin
