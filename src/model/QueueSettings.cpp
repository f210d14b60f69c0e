#include "QueueModel.h"

#include <QSettings>

namespace pelorin {
namespace {

const QString closesDocumentsKey = QStringLiteral("closesDocuments");
const QString resumesKey = QStringLiteral("resumesAutomatically");
// Where the last item was saved: the first press of the next run checks that volume's room.
const QString saveFolderKey = QStringLiteral("lastSaveFolder");

// Written at once, so that the choice outlives a crash as the list does.
void write(const QString& path, const QString& key, const QVariant& value) {
    QSettings store(path, QSettings::IniFormat);
    store.setValue(key, value);
    store.sync();
}

} // namespace

void QueueModel::restoreSettings() {
    const QSettings store(settingsPath_, QSettings::IniFormat);
    closesDocuments_ = store.value(closesDocumentsKey, false).toBool();
    resumesAutomatically_ = store.value(resumesKey, false).toBool();
    diskRoom_ = DiskRoom(store.value(saveFolderKey).toString());
}

void QueueModel::noteSaved(const SavedFile& file) {
    if (diskRoom_.saved(file))
        write(settingsPath_, saveFolderKey, diskRoom_.folder());
}

// The user acted: a run waiting to start again by itself waits no more.
void QueueModel::setClosesDocuments(bool value) {
    if (value == closesDocuments_)
        return;
    endWaiting();
    closesDocuments_ = value;
    write(settingsPath_, closesDocumentsKey, value);
    emit closesDocumentsChanged();
}

void QueueModel::setResumesAutomatically(bool value) {
    if (value == resumesAutomatically_)
        return;
    endWaiting();
    resumesAutomatically_ = value;
    write(settingsPath_, resumesKey, value);
    emit resumesAutomaticallyChanged();
}

} // namespace pelorin
