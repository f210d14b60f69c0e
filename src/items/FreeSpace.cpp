/*
 * Makes one statvfs call into a byte count.
 */
#include "FreeSpace.h"

#include <QFile>
#include <sys/statvfs.h>

namespace pelorin {

std::optional<qint64> StatvfsFreeSpace::available(const QString& path) const {
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(path).constData(), &volume) != 0)
        return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes, not of f_bsize.
    return qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

} // namespace pelorin
