#pragma once

#include "Clock.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace pelorin::desktop {

// One running program per data folder: two would both rewrite queue.json and drive the same
// application. The first start holds a lock in the data folder for the life of the process (a
// lock whose holder is gone is taken over) and listens on a local socket; a later start asks
// it to raise its window and leaves, except a start that follows an update, which waits for the
// program it replaces to quit.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        mine,    // this process is now the one instance
        another, // a living instance holds the lock
        failed,  // the lock cannot be taken at all (see failure())
    };
    Claim claim();
    // The claim of a start that follows an update: while the process `previous` (the one that
    // installed it, still joining its threads and saving) lives, the lock is tried again, for
    // up to `patienceMs`; only then is a holder another instance.
    Claim claimAfter(qint64 previous, int patienceMs = 60000);
    // The same on the given clock, `pause` letting the time between two tries pass.
    Claim claimAfter(qint64 previous, const Clock& clock, const std::function<void()>& pause,
                     double patienceSeconds);
    // Why the lock could not be taken, after Claim::failed: the folder and the system's words.
    QString failure() const { return failure_; }
    // Asks the running instance to raise its window; false when it did not answer.
    bool raiseRunning();
    // What the instance does when a later start asks it to raise its window. A request that
    // came before this is set is carried out at once.
    void onRaise(std::function<void()> raise);

private:
    void answer();

    QString lockPath_;
    QString serverName_;
    QString folderError_;
    QString failure_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> raise_;
    bool raisePending_ = false;
};

} // namespace pelorin::desktop
