#include "QueueModel.h"

#include <QSettings>

namespace pelorin {
namespace {

const QString closesDocumentsKey = QStringLiteral("closesDocuments");
const QString resumesKey = QStringLiteral("resumesAutomatically");

// Written at once, so that the choice outlives a crash as the list does.
void write(const QString& path, const QString& key, bool value) {
    QSettings store(path, QSettings::IniFormat);
    store.setValue(key, value);
    store.sync();
}

} // namespace

void QueueModel::restoreSettings() {
    const QSettings store(settingsPath_, QSettings::IniFormat);
    closesDocuments_ = store.value(closesDocumentsKey, false).toBool();
    resumesAutomatically_ = store.value(resumesKey, false).toBool();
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
