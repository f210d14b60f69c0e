#pragma once

#include "DesktopPorts.h"
#include "FilmStatus.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

namespace pelorin {
class QueueModel;
}

namespace pelorin::desktop {

// Follows a queue model's observable state and tells the desktop about its runs: the machine
// stays awake while `running` and while a stopped run waits to start again by itself, the
// launcher entry shows the run's progress and the items left, and one notice reports how the
// run ended, only when the window is not the active one.
// The model knows nothing of this.
class RunObserver : public QObject {
    Q_OBJECT

public:
    struct Window {
        std::function<bool()> active;
        std::function<void()> raise;
    };

    static inline const QString inhibitReason = QStringLiteral("Team Libraryの項目を保存中");

    RunObserver(QueueModel& model, DesktopPorts ports, Window window, QObject* parent = nullptr);
    ~RunObserver() override;

private:
    void runningChanged();
    void statusesChanged();
    void begin();
    void end(bool notify);
    void notify();
    void walk();
    void publish();

    QPointer<QueueModel> model_;
    DesktopPorts ports_;
    Window window_;
    bool inRun_ = false;
    bool noticeDue_ = false;
    int saved_ = 0;
    int left_ = 0;
    bool fetching_ = false;
    QHash<QString, StatusKind> statuses_;
};

} // namespace pelorin::desktop
