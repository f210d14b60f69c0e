#pragma once

#include "FileReveal.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace pelorin {
class SavedRecord;
}

namespace pelorin::desktop {

// A row's 「フォルダを開く」 (「Finderに表示」): the item's newest saved file shown in the file
// manager; when the file is gone, the record marks it so the row says so, and nothing opens.
class SavedFileReveal : public QObject {
    Q_OBJECT

public:
    SavedFileReveal(SavedRecord& record, std::unique_ptr<FileReveal> reveal,
                    QObject* parent = nullptr);

public slots:
    void reveal(const QString& id);

private:
    QPointer<SavedRecord> record_;
    std::unique_ptr<FileReveal> reveal_;
};

} // namespace pelorin::desktop
