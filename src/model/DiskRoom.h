#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace pelorin {

// A file an item's download saved, as the run learns of it on the driver thread.
struct SavedFile {
    QString path;
    qint64 size = 0;

    // Reads the size of the file at `location` (0 when it cannot be read).
    static SavedFile at(const QUrl& location);
};

// Whether the volume the run saves to has room for another item: its free space against the
// larger of 2 GB and twice the largest file this run has saved. Sportscode writes the file
// itself, so a full disk would cut it short; the run stops before pressing Download instead.
class DiskRoom {
public:
    static constexpr qint64 leastMargin = 2'000'000'000;

    // `folder` is where the previous run saved last (empty when unknown).
    explicit DiskRoom(QString folder = {})
        : folder_(std::move(folder)) {}

    void runBegins() { largest_ = 0; }
    // Returns whether the folder differs from the one before, so that it is remembered.
    bool saved(const SavedFile& file);
    // The folder whose volume is checked before the next press; empty: no check.
    const QString& folder() const { return folder_; }
    qint64 margin() const { return std::max(leastMargin, 2 * largest_); }
    // The stop's reason when `available` is below the margin; none when there is room, or
    // when the free space could not be read (the folder gone: the check is skipped).
    std::optional<QString> shortage(std::optional<qint64> available) const;

private:
    QString folder_;
    qint64 largest_ = 0;
};

} // namespace pelorin
