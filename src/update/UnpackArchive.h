#pragma once

#include <QString>

namespace pelorin::update {

// Unpacks the archive open as `archive` (tar, compressed or not; read from its start) into the
// open folder `into`, with the system's tar; files get this user as owner. `shown` names the
// archive in messages. Throws a DomainError when it fails.
void unpackArchive(int archive, const QString& shown, int into);

} // namespace pelorin::update
