/*
 * Keeps, for each item id, where its file was last saved, and mirrors every save into the record
 * file. Lookups are answered from memory; file work is posted to writer_, and its outcome returns
 * through inbox_. load() fills the map from disk, and saves made before it finishes are held so
 * that older entries cannot hide them.
 */
#include "SavedRecord.h"

#include "RecordCsv.h"
#include "TextRules.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace pelorin {
namespace {

// Ids are equal when canonically equivalent; the list asks for every row at each change, and
// an ASCII id is its own normal form, so only others pay for the normalisation.
QString key(const QString& id) {
    const bool ascii =
        std::all_of(id.begin(), id.end(), [](QChar c) { return c.unicode() < 0x80; });
    return ascii ? id : nfc(id);
}

} // namespace

QString SavedRecord::pathIn(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("record.jsonl"));
}

SavedRecord::SavedRecord(const QString& path, ListWriter& writer, Inbox& inbox, QObject* parent)
    : QObject(parent)
    , file_(std::make_shared<RecordFile>(path))
    , writer_(writer)
    , inbox_(inbox) {}

void SavedRecord::load() {
    // The job shares ownership of the RecordFile and touches no member of this object; `this` is
    // only handed on to the closure posted to the inbox.
    writer_.post([this, &inbox = inbox_, file = file_] {
        RecordRead read = file->load();
        inbox.post([this, read = std::move(read)] { loaded(read); });
    });
}

void SavedRecord::loaded(const RecordRead& read) {
    // Set even when the read failed, so that note() stops collecting entries for a merge that
    // happens only here.
    loaded_ = true;
    unreadable_ = read.unreadable;
    if (read.error)
        fail(read.error);
    // Entries come oldest first, so for an id saved twice the later path replaces the earlier.
    for (const RecordEntry& e : read.entries)
        paths_.insert(key(e.id), e.path);
    // Added while the file was read: newer than anything in it.
    for (const RecordEntry& e : std::exchange(addedBeforeLoad_, {}))
        paths_.insert(key(e.id), e.path);
    if (unreadable_ > 0)
        qWarning().noquote() << path() << ":" << unreadable_ << "unreadable lines skipped";
    emit changed();
}

// Memory is updated before the append is posted, so the item shows as saved at once and stays so
// in this session even if the append fails.
void SavedRecord::add(RecordEntry entry) {
    note(entry);
    writer_.post([this, &inbox = inbox_, file = file_, entry = std::move(entry)]() mutable {
        // Measured in the posted job, replacing whatever size the caller set; a file that no
        // longer exists gives 0.
        entry.size = QFileInfo(entry.path).size();
        const auto failure = file->append(entry);
        inbox.post([this, failure] { fail(failure); });
    });
}

// A new save also clears the id's missing mark, since that mark was about the earlier file.
void SavedRecord::note(const RecordEntry& entry) {
    if (!loaded_)
        addedBeforeLoad_.append(entry);
    paths_.insert(key(entry.id), entry.path);
    missing_.remove(key(entry.id));
    emit changed();
}

// Called after each append, also with nothing, which clears the last failure. A failure that
// repeats with the same text is logged once.
void SavedRecord::fail(const std::optional<QString>& failure) {
    const QString text = failure ? path() + QStringLiteral("：") + *failure : QString();
    if (text == failure_)
        return;
    failure_ = text;
    if (failure)
        qWarning().noquote() << "The record of saved items:" << failure_;
}

// An unknown id gives an empty path and is not missing.
SavedRecord::Saved SavedRecord::saved(const QString& id) const {
    const QString k = key(id);
    if (paths_.isEmpty())
        return {};
    return {paths_.value(k), missing_.contains(k)};
}

// Only ids with a saved path can be marked, and `changed` is emitted only when the mark really
// flips.
void SavedRecord::setMissing(const QString& id, bool missing) {
    const QString k = key(id);
    if (!paths_.contains(k) || missing_.contains(k) == missing)
        return;
    if (missing)
        missing_.insert(k);
    else
        missing_.remove(k);
    emit changed();
}

void SavedRecord::exportTo(const QString& target, Exported done) {
    // The export works from the file, not from paths_, which holds just one path per id; `done` is
    // called through the inbox.
    writer_.post([&inbox = inbox_, source = path(), target, done = std::move(done)] {
        const RecordExport outcome = exportRecord(source, target);
        inbox.post([done, outcome] { done(outcome); });
    });
}

} // namespace pelorin
