#pragma once

#include "Inbox.h"
#include "ListWriter.h"
#include "RecordCsv.h"
#include "RecordFile.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace pelorin {

// The record of saved items beside queue.json, as the model keeps it: every disk access goes
// to the list writer's thread (read once at start, one durable line per saved item, the CSV
// export), and what the window needs (each item's newest saved file) comes back through the
// model's inbox. Main thread only.
class SavedRecord : public QObject {
    Q_OBJECT

public:
    // Where the record of the list in `folder` is kept.
    static QString pathIn(const QString& folder);

    // `inbox` runs on this object's thread and outlives every job posted to `writer`.
    SavedRecord(const QString& path, ListWriter& writer, Inbox& inbox, QObject* parent = nullptr);

    // Reads the file on the writer's thread; changed() once it is read.
    void load();
    // Appends `entry` (its size read from the file on the writer's thread).
    void add(RecordEntry entry);

    struct Saved {
        QString path;         // empty when the item has no entry
        bool missing = false; // the file was gone when the user asked to see it
    };
    Saved saved(const QString& id) const;
    // Whether the item's saved file was gone when the user last asked to see it.
    void setMissing(const QString& id, bool missing);

    // Lines of the file that could not be read at start, skipped.
    int unreadable() const { return unreadable_; }
    // The last failure to read or append, empty while none.
    QString failure() const { return failure_; }

    using Exported = std::function<void(const RecordExport& outcome)>;
    // Writes the record, with every entry added so far, to `target` as CSV; `done` runs on this
    // thread.
    void exportTo(const QString& target, Exported done);

    QString path() const { return file_->path(); }

signals:
    void changed();

private:
    void loaded(const RecordRead& read);
    void note(const RecordEntry& entry);
    void fail(const std::optional<QString>& failure);

    std::shared_ptr<RecordFile> file_; // touched on the writer's thread only
    ListWriter& writer_;
    Inbox& inbox_;
    bool loaded_ = false;
    QList<RecordEntry> addedBeforeLoad_;
    QHash<QString, QString> paths_; // nfc(id) → the newest saved file
    QSet<QString> missing_;
    int unreadable_ = 0;
    QString failure_;
};

} // namespace pelorin
