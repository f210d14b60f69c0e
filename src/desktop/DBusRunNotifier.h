#pragma once

#include "RunNotifier.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

namespace pelorin::desktop {

// Desktop notifications over org.freedesktop.Notifications on the session bus. A new notice
// replaces the previous one, so the user never sees two notices about runs at once; clicking
// the notice (its default action) runs the notice's `onClick`.
class DBusRunNotifier final : public QObject, public RunNotifier {
    Q_OBJECT

public:
    // `desktopEntry` names the program's .desktop file (without the suffix) and icon.
    DBusRunNotifier(QDBusConnection session, QString desktopEntry, QObject* parent = nullptr);

    void post(const QString& title, const QString& body, std::function<void()> onClick) override;

private slots:
    void actionInvoked(uint id, const QString& action);
    void closed(uint id, uint reason);

private:
    void send(const QString& title, const QString& body, int posted);

    QDBusConnection session_;
    QString desktopEntry_;
    uint shown_ = 0;
    int posted_ = 0;
    std::function<void()> onClick_;
    // Whether the server reads markup in the body; asked once.
    std::optional<bool> markup_;
};

} // namespace pelorin::desktop
