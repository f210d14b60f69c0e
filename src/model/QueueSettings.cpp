#include "QueueModel.h"

#include <QSettings>

namespace pelorin {
namespace {

const QString closesDocumentsKey = QStringLiteral("closesDocuments");

} // namespace

void QueueModel::restoreSettings() {
    const QSettings store(settingsPath_, QSettings::IniFormat);
    closesDocuments_ = store.value(closesDocumentsKey, false).toBool();
}

// Written at once, so that the choice outlives a crash as the list does.
void QueueModel::setClosesDocuments(bool value) {
    if (value == closesDocuments_)
        return;
    closesDocuments_ = value;
    QSettings store(settingsPath_, QSettings::IniFormat);
    store.setValue(closesDocumentsKey, value);
    store.sync();
    emit closesDocumentsChanged();
}

} // namespace pelorin
