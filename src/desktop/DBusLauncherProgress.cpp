/*
 * Broadcasts run progress and an item count as a D-Bus signal, so it waits for no reply. show()
 * rounds the fraction, remembers what it last showed and passes only changes to update(), which
 * builds and sends the signal. clear() hides both displays and forgets the values; the destructor
 * calls it so that a shown bar is taken down with the object.
 */
#include "DBusLauncherProgress.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <cmath>

namespace pelorin::desktop {

// path_ hashes appUri_, so appUri_ must stay declared before it. The explicit seed 0 keeps the
// path independent of Qt's per-process hash seed.
DBusLauncherProgress::DBusLauncherProgress(QDBusConnection session, const QString& desktopEntry)
    : session_(std::move(session))
    , appUri_(QStringLiteral("application://%1.desktop").arg(desktopEntry))
    , path_(QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(qHash(appUri_, 0))) {}

DBusLauncherProgress::~DBusLauncherProgress() {
    clear();
}

void DBusLauncherProgress::show(double fraction, int count) {
    // Whole per mille is finer than any taskbar draws; the rest would only be bus traffic.
    const double rounded = std::round(std::clamp(fraction, 0.0, 1.0) * 1000) / 1000;
    // Exact comparison works because both sides went through the same rounding: 0.33333 and
    // 0.33349 both become 0.333, so the second sends nothing unless the count changed.
    if (shown_ && rounded == fraction_ && count == count_)
        return;
    shown_ = true;
    fraction_ = rounded;
    count_ = count;
    update(rounded, true, count, count > 0);
}

void DBusLauncherProgress::clear() {
    if (!shown_)
        return;
    shown_ = false;
    fraction_ = -1;
    count_ = -1;
    update(0, false, 0, false);
}

void DBusLauncherProgress::update(double fraction, bool progressVisible, int count,
                                  bool countVisible) {
    if (!session_.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(
        path_, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    signal << appUri_
           << QVariantMap{{QStringLiteral("progress"), fraction},
                          {QStringLiteral("progress-visible"), progressVisible},
                          {QStringLiteral("count"), qint64(count)},
                          {QStringLiteral("count-visible"), countVisible}};
    session_.send(signal);
}

} // namespace pelorin::desktop
