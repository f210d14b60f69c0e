#pragma once

#include "Film.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pelorin {

// Saves the list on a thread of its own, so that no save holds the window's thread. Handing a
// list over costs a reference (the list is implicitly shared); the writer encodes and writes
// the newest list it has, and skips a list that a newer one replaced before its turn. So the
// file only ever holds lists the model had, each newer than the one before.
class ListWriter {
public:
    // Writes `data` to `path` durably and atomically; false when the save failed.
    using Write = std::function<bool(const QString& path, const QByteArray& data)>;
    // Called on the writer's thread after each save it attempted, in order.
    using Written = std::function<void(bool saved)>;
    // Numbers the lists handed over, from 1; 0 stands for "nothing yet".
    using Ticket = quint64;

    ListWriter(QString path, Write write, Written written);
    // Writes the list still waiting, then ends the thread: quitting never loses the last save.
    ~ListWriter();
    ListWriter(const ListWriter&) = delete;
    ListWriter& operator=(const ListWriter&) = delete;

    // Returns at once.
    Ticket save(FilmList films);
    // The ticket of the newest list handed over.
    Ticket newest() const;
    // Blocks until the list of `ticket`, or a newer one, is on disk or its save has failed.
    void waitFor(Ticket ticket) const;

private:
    void run();

    const QString path_;
    const Write write_;
    const Written written_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<FilmList> waiting_;
    Ticket handed_ = 0;
    Ticket settled_ = 0; // every list up to this one was written, failed or skipped
    bool stopping_ = false;
    std::thread thread_; // last: starts once the fields above are ready
};

} // namespace pelorin
