#include "SavedFileReveal.h"

#include "SavedRecord.h"

#include <QFileInfo>

namespace pelorin::desktop {

SavedFileReveal::SavedFileReveal(SavedRecord& record, std::unique_ptr<FileReveal> reveal,
                                 QObject* parent)
    : QObject(parent)
    , record_(&record)
    , reveal_(std::move(reveal)) {}

// Asked afresh at each press (one look at the file, at the user's click): a file put back
// since is shown again.
void SavedFileReveal::reveal(const QString& id) {
    if (!record_)
        return;
    const QString path = record_->saved(id).path;
    if (path.isEmpty())
        return;
    const bool there = QFileInfo(path).isFile();
    record_->setMissing(id, !there);
    if (there)
        reveal_->reveal(path);
}

} // namespace pelorin::desktop
