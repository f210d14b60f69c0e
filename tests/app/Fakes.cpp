/*
 * Carries out the fake queue's work on its public list of films: counting, filtering, replacing
 * and selecting, with the window's calls written down as text.
 */
#include "Fakes.h"

namespace pelorin::testing {

int FakeQueue::selectedCount() const {
    return int(std::count_if(films.begin(), films.end(), [](const Film& f) { return f.selected; }));
}

FilmList FakeQueue::visible() const {
    if (query.isEmpty())
        return films;
    FilmList shown;
    for (const Film& f : films)
        if (f.title.contains(query, Qt::CaseInsensitive))
            shown << f;
    return shown;
}

void FakeQueue::setFilms(FilmList list) {
    films = std::move(list);
    emit changed();
}

// Like the model: ignored before a load and during a run.
void FakeQueue::select(const QString& id, bool selected) {
    // Written down before the guard, so a test sees even a call that is then ignored.
    calls << QStringLiteral("select %1 %2").arg(id, selected ? "true" : "false");
    if (!loaded || running)
        return;
    for (Film& f : films)
        if (f.id == id)
            f.selected = selected;
    emit changed();
}

// Only records the call; the films keep their selection.
void FakeQueue::selectVisible(bool selected) {
    calls << QStringLiteral("selectVisible %1").arg(selected ? "true" : "false");
}

} // namespace pelorin::testing
