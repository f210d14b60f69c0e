#pragma once

#include "FeedErrors.h"

#include <QString>

class QIODevice;

namespace pelorin::update {

// Copies the local file at `path` into `out`, one chunk at a time; throws a DomainError (the
// fetch texts for `subject`) when it cannot be read, is not a regular file (a pipe or a device
// could block or never end), exceeds `maxBytes` or cannot be written. It touches nothing but
// its arguments, so any thread may run it.
void copyLocalFile(const QString& path, Subject subject, qint64 maxBytes, QIODevice& out);

} // namespace pelorin::update
