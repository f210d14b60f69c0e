#pragma once

#include <QString>
#include <QtGlobal>

namespace pelorin::update {

// What unpacking one release may cost. A genuine bundle (Qt's frameworks and QML modules for
// two architectures included) is a few hundred megabytes in a few thousand entries; the bounds
// leave it room to grow about three times over, while an archive that expands without end is
// stopped at a size any Mac has free.
struct UnpackLimits {
    qint64 bytes = qint64(1024) * 1024 * 1024;
    qint64 entries = 20000;
};

// Unpacks the gzip-compressed tar archive open as `archive` (read from its start) into the
// open folder `into`, reading each entry with libarchive and writing it ourselves, only ever
// below `into` and never through a symbolic link. Only folders, regular files and symbolic
// links that stay inside the top-level folder they belong to are written; set-id bits and
// write permission for the group and others are dropped. Every file and folder written is on
// disk when it returns. `shown` names the archive in messages. Throws a DomainError when it
// fails or a bound is passed, having removed everything it wrote.
void unpackArchive(int archive, const QString& shown, int into, const UnpackLimits& limits = {});

} // namespace pelorin::update
