#include "QueueTexts.h"
#include "RunFixture.h"
#include "SaveCounter.h"
#include "ThreadRecordingPlatform.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// The run's driver calls go to their own thread. A hook in the simulator holds one call there
// until the test lets it go; meanwhile the test touches only the model (the simulator is
// locked by the held call).
class RunThread : public RunFixture {
protected:
    QStringList ids;
    QSemaphore entered, gate;
    std::atomic<bool> heldCallEnded = false;

    void prepare(int count) {
        ids = addItems(count);
        load();
        for (const QString& id : ids)
            model->select(id, true);
    }

    // The next read of `attribute` on `part` holds its driver call until release().
    void holdNextRead(sim::Part part, const QString& attribute) {
        app.afterReads(part, attribute, 1, [this] {
            entered.release();
            gate.tryAcquire(1, 20000);
            heldCallEnded = true;
        });
    }
    void waitUntilHeld() { ASSERT_TRUE(entered.tryAcquire(1, 20000)) << "no call was held"; }
    void release() { gate.release(); }

    // A tick whose reading of the progress sheet is held, with the transfer complete and its
    // open control enabled: were the reading used, the tick would press the control.
    void holdATickBeforeThePress() {
        clock.advance(5);
        holdNextRead(sim::Part::ProgressIndicator, "AXValue");
        model.get()->tick();
        waitUntilHeld();
    }
};

TEST_F(RunThread, AStopWhileACallHangsIsImmediateAndTheLateResultIsIgnored) {
    prepare(2);
    model->start();
    ASSERT_EQ(film(ids[0]).status, status::fetching);
    holdATickBeforeThePress();

    QueueModel& m = *model.get();
    EXPECT_EQ(pendingDriverCalls(m), 1);
    m.stop();
    EXPECT_FALSE(m.running());
    EXPECT_EQ(m.message(), halted(texts::userStop));
    EXPECT_EQ(statuses(), (QStringList{status::needsCheck, status::queued}));
    EXPECT_EQ(saved(), m.films());
    const FilmList afterHalt = m.films();

    release();
    settle(m);
    EXPECT_EQ(m.films(), afterHalt);
    EXPECT_EQ(m.message(), halted(texts::userStop));
    EXPECT_TRUE(app.savedFiles().isEmpty()) << "the open control was pressed after the halt";
    EXPECT_EQ(app.downloadPresses().size(), 1u);
    EXPECT_EQ(saved(), afterHalt);
}

TEST_F(RunThread, QuittingWhileACallHangsJoinsTheThreadAndNothingFollows) {
    prepare(1);
    model->start();
    holdATickBeforeThePress();
    // The held call ends once the model's going has cancelled it, as the request in flight
    // ends at its time-out.
    std::thread timeOut([this] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!port.platform().cancelled() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        release();
    });
    model.reset();
    EXPECT_TRUE(heldCallEnded) << "the model went before the call under way had ended";
    timeOut.join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app.savedFiles().isEmpty());
    EXPECT_EQ(app.downloadPresses().size(), 1u);
}

TEST_F(RunThread, StopAfterCurrentWhileACallIsInFlightFinishesTheItemThenStops) {
    prepare(2);
    model->start();
    holdATickBeforeThePress();
    model.get()->setStopAfterCurrent(true);
    release();
    runToEnd();
    EXPECT_EQ(model->message(),
              u"現在の項目を完了し、停止しました。未処理分は選択されたままです。"_s);
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::queued}));
    EXPECT_EQ(app.downloadPresses().size(), 1u);
}

TEST_F(RunThread, WhileStartChecksAnotherStartALoadAndATickAreRefused) {
    prepare(2);
    QueueModel& m = *model.get();
    QSignalSpy starting(&m, &QueueModel::startingChanged);
    holdNextRead(sim::Part::TeamSwitcher, "AXValue");
    m.start();
    waitUntilHeld();
    EXPECT_TRUE(m.starting());
    EXPECT_FALSE(m.running());
    m.start();
    m.load();
    m.tick();
    EXPECT_FALSE(m.loading());
    EXPECT_EQ(pendingDriverCalls(m), 1);

    release();
    settle(m);
    EXPECT_FALSE(m.starting());
    EXPECT_TRUE(m.running());
    EXPECT_EQ(starting.count(), 2);
    EXPECT_EQ(statuses(), (QStringList{status::fetching, status::queued}));
    EXPECT_EQ(app.downloadPresses().size(), 1u);
}

TEST_F(RunThread, AStopWhileStartChecksKeepsTheRunFromStarting) {
    prepare(1);
    holdNextRead(sim::Part::TeamSwitcher, "AXValue");
    model.get()->start();
    waitUntilHeld();
    model.get()->stop();
    EXPECT_FALSE(model.get()->starting());
    release();
    settle(*model.get());
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->message(), halted(texts::userStop));
    EXPECT_EQ(statuses(), QStringList{u"未選択"_s});
    EXPECT_TRUE(app.downloadPresses().empty());
}

// Loads, the permission request and the run's steps all reach the platform from one thread,
// the driver thread, and count in one pending count.
TEST_F(RunThread, EveryPlatformRequestComesFromTheOneDriverThread) {
    ids = addItems(2);
    ThreadRecordingPlatform recorder(app.platform());
    model.reset(std::make_unique<QueueModel>(SCUI(recorder, flag), clock, data.path()));
    const auto goneFirst = qScopeGuard([this] { model.reset(); });
    QueueModel& m = *model.get();
    m.load();
    EXPECT_EQ(pendingDriverCalls(m), 1);
    settle(m);
    ASSERT_TRUE(m.loaded()) << m.message().toStdString();
    m.allow();
    EXPECT_EQ(pendingDriverCalls(m), 1);
    settle(m);
    m.select(ids[0], true);
    model->start();
    runToEnd();
    EXPECT_EQ(statuses(), (QStringList{status::finished, u"未選択"_s}));
    const QSet<QThread*> threads = recorder.threads();
    EXPECT_EQ(threads.size(), 1);
    EXPECT_FALSE(threads.contains(QThread::currentThread()));
}

// A load's result that comes back after a halt is dropped like a run step's.
TEST_F(RunThread, ALoadsResultAfterAHaltIsDropped) {
    ids = addItems(2);
    QueueModel& m = *model.get();
    holdNextRead(sim::Part::TeamSwitcher, "AXValue");
    m.load();
    waitUntilHeld();
    m.stop();
    EXPECT_FALSE(m.loading());
    release();
    settle(m);
    EXPECT_FALSE(m.loaded());
    EXPECT_TRUE(m.films().isEmpty());
    EXPECT_EQ(m.message(), halted(texts::userStop));
}

// An update that begins to install while start's checks are out takes precedence: the run does
// not begin under it.
TEST_F(RunThread, AnInstallBegunWhileStartChecksKeepsTheRunFromStarting) {
    prepare(1);
    struct Updater : InstallGate {
        bool installing = false;
        bool isInstalling() const override { return installing; }
    } updater;
    model.get()->setUpdater(&updater);
    holdNextRead(sim::Part::TeamSwitcher, "AXValue");
    model.get()->start();
    waitUntilHeld();
    updater.installing = true;
    release();
    settle(*model.get());
    EXPECT_FALSE(model->starting());
    EXPECT_FALSE(model->running());
    EXPECT_EQ(statuses(), QStringList{u"未選択"_s});
    EXPECT_TRUE(app.downloadPresses().empty());
    model.get()->setUpdater(nullptr);
}

// A bulk operation writes the list once, at its end, with what the per-item saves would
// have left; the window's list hears of it once.
TEST_F(RunThread, BulkOperationsSaveOnceAndNotifyOnce) {
    if (!SaveCounter::available)
        GTEST_SKIP() << SaveCounter::unavailable;
    ids = addItems(6);
    load();
    QueueModel& m = *model.get();
    m.setQuery("Match");
    {
        SaveCounter saves(m.historyPath());
        QSignalSpy changed(&m, &QueueModel::filmsChanged);
        m.selectVisible(true);
        m.waitUntilSaved();
        EXPECT_EQ(saves.count(), 1);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(m.selectedCount(), 6);
        EXPECT_EQ(saved(), m.films());
    }
    {
        SaveCounter saves(m.historyPath());
        model->start();
        // Once for the queue, once when the first item's download was asked for.
        EXPECT_EQ(saves.count(), 2);
        EXPECT_EQ(saved(), m.films());
    }
    SaveCounter saves(m.historyPath());
    runToEnd();
    // Per item: its finishing steps, then the next item's start; nothing more at the end.
    EXPECT_EQ(saves.count(), 6 + 5);
    EXPECT_EQ(saved(), m.films());
}

} // namespace
