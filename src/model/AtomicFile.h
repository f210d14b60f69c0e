#pragma once

#include <QByteArray>
#include <QString>

namespace pelorin {

// Replaces the file at `path` with `data` so that a reader (or a crash) sees either the old
// content or the new, never a part: temporary sibling, data synced, renamed over, folder synced.
// Returns false (leaving the old file whole, unless only the final folder sync failed) when any
// step fails, with the system's description of the failure in `error` when given.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Removes temporary siblings that an interrupted write left behind.
void removeStaleTemporaries(const QString& path);

} // namespace pelorin
