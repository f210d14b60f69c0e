#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace pelorin {

// queue.json on disk: reading it once at start-up, keeping an unreadable one, and saving.

struct ListRead {
    enum class Outcome {
        absent,     // no file: a first start
        read,       // `data` holds the whole content
        refused,    // the file is there but we may not read it
        failed,     // reading failed for a reason that says nothing of the content (EIO, EMFILE…)
        unreadable, // what is there is no file to read (a folder)
    };
    Outcome outcome = Outcome::absent;
    QByteArray data;
    QString error; // the system's description, for refused, failed and unreadable
};

// The system calls readList() makes; tests replace them to inject failures.
struct ReadCalls {
    std::function<int(const char* path)> open;
    std::function<long(int fd, char* buffer, unsigned long size)> read;
};
ReadCalls systemReadCalls();

// Interrupted calls are made again.
ListRead readList(const QString& path, const ReadCalls& calls = systemReadCalls());

// Renames the file at `path` to a sibling whose name says it was unreadable and when, never
// over an existing file; the new path, or nothing with the system's description in `error`.
std::optional<QString> moveAside(const QString& path, TimePoint when, QString* error);

// Saves `data` over `path` atomically, creating the folder first; on failure, the place and
// the system's description of what went wrong.
std::optional<QString> saveList(const QString& path, const QByteArray& data);

} // namespace pelorin
