#pragma once

#include <QString>

namespace pelorin::update {

// Unpacks the archive at `archive` (tar, compressed or not) into the open folder `into`, with
// the system's tar; files get this user as owner. Throws a DomainError when it fails.
void unpackArchive(const QString& archive, int into);

} // namespace pelorin::update
