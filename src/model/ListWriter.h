#pragma once

#include "Film.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pelorin {

// Saves the list on a thread of its own, so that no save holds the window's thread. Handing a
// list over copies it (the writer's copy shares nothing with the caller's, see save()); the
// writer encodes and writes the newest list it has, and skips a list that a newer one replaced
// before its turn. So the file only ever holds lists the model had, each newer than the one
// before.
class ListWriter {
public:
    // Writes `data` to `path` durably and atomically; the failure's description, or nothing.
    using Write =
        std::function<std::optional<QString>(const QString& path, const QByteArray& data)>;
    // Numbers the lists handed over, from 1; 0 stands for "nothing yet".
    using Ticket = quint64;
    struct Outcome {
        Ticket ticket = 0;
        std::optional<QString> failure;
    };
    // Called on the writer's thread after each save it attempted, in order.
    using Written = std::function<void(const Outcome&)>;

    ListWriter(QString path, Write write, Written written);
    // Writes the list still waiting, then ends the thread: quitting never loses the last save.
    ~ListWriter();
    ListWriter(const ListWriter&) = delete;
    ListWriter& operator=(const ListWriter&) = delete;

    // Returns at once.
    Ticket save(FilmList films);
    // The ticket of the newest list handed over.
    Ticket newest() const;
    // Blocks until the list of `ticket`, or a newer one, is on disk or its save has failed;
    // gives the outcome of the newest save ended.
    Outcome waitFor(Ticket ticket) const;

    // Runs `job` on the writer's thread, after the jobs handed over before it; a list waiting
    // meanwhile is written after them. Returns at once. (The record of saved items goes this
    // way, so that its disk writes never hold the window's thread and never race a save.)
    void post(std::function<void()> job);
    // Blocks until every job posted so far has run.
    void waitForJobs() const;

private:
    void run();

    const QString path_;
    const Write write_;
    const Written written_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<FilmList> waiting_;
    Ticket handed_ = 0;
    Outcome settled_; // every list up to its ticket was written, failed or skipped
    std::deque<std::function<void()>> jobs_;
    quint64 jobsPosted_ = 0;
    quint64 jobsDone_ = 0;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the fields above are ready
};

} // namespace pelorin
