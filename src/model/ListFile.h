#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace pelorin {

// queue.json on disk: reading it once at start-up, keeping an unreadable one, and saving.

struct ListRead {
    enum class Outcome {
        absent,     // no file: a first start
        read,       // `data` holds the whole content
        refused,    // the file is there but we may not read it
        unreadable, // the file is there but reading it failed
    };
    Outcome outcome = Outcome::absent;
    QByteArray data;
    QString error; // the system's description, for refused and unreadable
};
ListRead readList(const QString& path);

// Renames the file at `path` to a sibling whose name says it was unreadable and when, never
// over an existing file; the new path, or nothing with the system's description in `error`.
std::optional<QString> moveAside(const QString& path, TimePoint when, QString* error);

// Saves `data` over `path` atomically, creating the folder first; on failure, the place and
// the system's description of what went wrong.
std::optional<QString> saveList(const QString& path, const QByteArray& data);

} // namespace pelorin
