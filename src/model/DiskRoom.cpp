/*
 * Tracks a run's largest saved file and latest folder, and words the message for a volume with too
 * little room.
 */
#include "DiskRoom.h"

#include "FileSize.h"
#include "QueueTexts.h"

#include <QFileInfo>

namespace pelorin {

SavedFile SavedFile::at(const QUrl& location) {
    const QFileInfo info(location.toLocalFile());
    return {info.absoluteFilePath(), info.exists() ? info.size() : 0};
}

bool DiskRoom::saved(const SavedFile& file) {
    largest_ = std::max(largest_, file.size);
    const QString folder = QFileInfo(file.path).absolutePath();
    if (folder == folder_)
        return false;
    folder_ = folder;
    return true;
}

std::optional<QString> DiskRoom::shortage(std::optional<qint64> available) const {
    // Space equal to the margin is enough. With a largest file of 1.5 GB the margin is 3 GB, so
    // 2.9 GB is a shortage.
    if (!available || *available >= margin())
        return std::nullopt;
    return texts::diskFull.arg(fileSizeText(*available));
}

} // namespace pelorin
