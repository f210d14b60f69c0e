#include "ListWriter.h"

#include "FilmJson.h"

namespace pelorin {

ListWriter::ListWriter(QString path, Write write, Written written)
    : path_(std::move(path))
    , write_(std::move(write))
    , written_(std::move(written))
    , thread_([this] { run(); }) {}

ListWriter::~ListWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

ListWriter::Ticket ListWriter::save(FilmList films) {
    // The writer's copy shares no block with the caller's list. A shared block is copied on
    // write after a count read without acquire, so a caller changing its list in place once
    // the writer had let go of the block would still race with the writer's last reads.
    films.detach();
    Ticket ticket;
    {
        const std::lock_guard lock(mutex_);
        waiting_ = std::move(films); // a list still waiting is superseded and never written
        ticket = ++handed_;
    }
    changed_.notify_all();
    return ticket;
}

ListWriter::Ticket ListWriter::newest() const {
    const std::lock_guard lock(mutex_);
    return handed_;
}

ListWriter::Outcome ListWriter::waitFor(Ticket ticket) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return settled_.ticket >= ticket; });
    return settled_;
}

void ListWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return waiting_ || stopping_; });
        if (!waiting_)
            return;
        FilmList films = std::move(*waiting_);
        waiting_.reset();
        const Ticket ticket = handed_;
        lock.unlock();
        const QByteArray bytes = encodeFilms(films);
        // The writer's own copy, no longer needed once encoded: freed before the slow part.
        films = FilmList();
        const Outcome outcome{ticket, write_(path_, bytes)};
        if (written_)
            written_(outcome);
        lock.lock();
        settled_ = outcome;
        changed_.notify_all();
    }
}

} // namespace pelorin
