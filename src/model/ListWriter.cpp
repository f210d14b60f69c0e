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

void ListWriter::post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++jobsPosted_;
    }
    changed_.notify_all();
}

void ListWriter::waitForJobs() const {
    std::unique_lock lock(mutex_);
    const quint64 posted = jobsPosted_;
    changed_.wait(lock, [&] { return jobsDone_ >= posted; });
}

void ListWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return waiting_ || !jobs_.empty() || stopping_; });
        while (!jobs_.empty()) {
            auto job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr; // what it holds goes before the count says it ran
            lock.lock();
            ++jobsDone_;
            changed_.notify_all();
        }
        if (!waiting_) {
            if (stopping_)
                return;
            continue;
        }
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
