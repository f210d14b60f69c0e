#pragma once

#include "FileReveal.h"

#include <QDBusConnection>
#include <QObject>
#include <QUrl>
#include <functional>

namespace pelorin::desktop {

// org.freedesktop.FileManager1.ShowItems on the session bus: the file manager opens the file's
// folder with the file selected. When no file manager answers (none installed, or the call
// fails), the folder is opened as any folder is, by the desktop's default handler.
class DBusFileReveal final : public QObject, public FileReveal {
    Q_OBJECT

public:
    using OpenFolder = std::function<void(const QUrl& folder)>;
    // `openFolder` defaults to QDesktopServices::openUrl.
    explicit DBusFileReveal(QDBusConnection session, OpenFolder openFolder = {},
                            QObject* parent = nullptr);

    void reveal(const QString& path) override;

private:
    QDBusConnection session_;
    OpenFolder openFolder_;
};

} // namespace pelorin::desktop
