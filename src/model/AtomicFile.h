#pragma once

#include <QByteArray>
#include <QString>

namespace pelorin {

// Replaces the file at `path` with `data` so that a reader (or a crash) sees either the old
// content or the new, never a part: temporary sibling, data synced, renamed over, folder synced.
// Returns false (leaving the old file whole) when any step fails.
bool writeFileAtomically(const QString& path, const QByteArray& data);

// Removes temporary siblings that an interrupted write left behind.
void removeStaleTemporaries(const QString& path);

} // namespace pelorin
