#pragma once

#include "SaveRecord.h"

#include <QList>
#include <QString>
#include <optional>

namespace pelorin {

// The record holds the newest this many entries.
inline constexpr qsizetype recordLimit = 50000;

struct RecordRead {
    QList<RecordEntry> entries;   // the newest recordLimit readable ones, oldest first
    int unreadable = 0;           // lines skipped because they could not be read
    qsizetype lines = 0;          // every line in the file, readable or not
    std::optional<QString> error; // the file is there but could not be read
};

// A missing file reads as an empty record.
RecordRead readRecord(const QString& path);

// The record file on the thread that writes it: one JSON line appended and synced per saved
// item. Rewriting the whole file at every save once it is full would cost as much as the
// record is long, so it may grow a tenth beyond the limit and is then cut back to the newest
// entries in one atomic rewrite; readers only ever take the newest recordLimit.
class RecordFile {
public:
    explicit RecordFile(QString path);

    // Reads the file (and learns its length).
    RecordRead load();
    // The failure's description, or nothing.
    std::optional<QString> append(const RecordEntry& entry);

    const QString& path() const { return path_; }
    static qsizetype compactionThreshold() { return recordLimit + recordLimit / 10; }

private:
    std::optional<QString> compact();

    QString path_;
    std::optional<qsizetype> lines_; // unknown until loaded
};

} // namespace pelorin
