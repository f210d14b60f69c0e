#pragma once

#include "LauncherProgress.h"

#include <QDBusConnection>
#include <QString>

namespace pelorin::desktop {

// Progress and count on the program's launcher entry, by the launcher-entry signal
// (com.canonical.Unity.LauncherEntry.Update) that taskbars and docks listen to.
class DBusLauncherProgress final : public LauncherProgress {
public:
    // `desktopEntry` names the program's .desktop file, without the suffix.
    DBusLauncherProgress(QDBusConnection session, const QString& desktopEntry);
    ~DBusLauncherProgress() override;

    void show(double fraction, int count) override;
    void clear() override;

private:
    void update(double fraction, bool progressVisible, int count, bool countVisible);

    QDBusConnection session_;
    QString appUri_;
    QString path_;
    bool shown_ = false;
    double fraction_ = -1;
    int count_ = -1;
};

} // namespace pelorin::desktop
