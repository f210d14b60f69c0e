#pragma once

#include <QtGlobal>
#include <optional>

namespace standin {

// What kCFURLVolumeAvailableCapacityForImportantUsageKey reads for every volume from now on;
// none (the default): the file system's own figure, from statvfs.
void setAvailableCapacity(std::optional<qint64> bytes);

} // namespace standin
