/*
 * Plays whole runs of the queue against the simulator and checks what the desktop sees of them: a
 * sleep inhibitor, launcher progress and a notice at the end. The fakes sit on one connection and
 * the observer's ports on another of the same private bus, so each call really crosses it. Two
 * kinds of waiting therefore alternate: the tick helpers and runToEnd drive the run, while
 * eventually and settle let bus messages arrive. The last tests do without a bus and check that
 * the run does not depend on one, and when notices are prepared.
 */
#include "EventWait.h"
#include "FakeServices.h"
#include "LogCapture.h"
#include "PrivateBus.h"
#include "RunFixture.h"
#include "RunObserver.h"

#include <QDBusPendingCallWatcher>
#include <iostream>

using namespace Qt::StringLiterals;

using namespace pelorin;
using namespace pelorin::desktop;

namespace {

const QString entry = QStringLiteral("org.pelorin.Pelorin");

// The real model running against the simulator, watched by the observer whose ports speak to
// fake desktop services on a private bus.
class RunOnDesktop : public RunFixture {
protected:
    PrivateBus bus;
    // Unconnected to begin with, as QDBusConnection has no default constructor; SetUp assigns the
    // real ones once the bus is known to run.
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};
    std::unique_ptr<FakeLogin1> login1;
    std::unique_ptr<FakeNotifications> notifications;
    std::unique_ptr<LauncherListener> launcher;
    std::unique_ptr<RunObserver> observer;
    bool windowActive = false;
    int raised = 0;
    QStringList ids;

    void SetUp() override {
        RunFixture::SetUp();
        if (!bus.started())
            GTEST_SKIP() << bus.why().toStdString();
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
        // The fakes and the listener are up before the observer exists, so nothing its ports send
        // from their first moment on is missed.
        login1 = std::make_unique<FakeLogin1>(services);
        notifications = std::make_unique<FakeNotifications>(services);
        launcher = std::make_unique<LauncherListener>(services);
        // Both connections the ports take are the same client here. settle() relies on that: its
        // round trip queues up behind whatever they sent.
        observer = std::make_unique<RunObserver>(
            *model.get(), DesktopPorts::overDBus(client, client, entry),
            RunObserver::Window{[this] { return windowActive; }, [this] { ++raised; }});
    }

    void TearDown() override {
        // The observer was built on the model, so it goes first; only the test of a model torn
        // down mid-run reverses this. After a skipped SetUp the observer is still null and the
        // reset does nothing.
        observer.reset();
        model.reset();
    }

    void prepare(int count = 3) {
        ids = addItems(count);
        load();
        for (const QString& id : std::as_const(ids))
            model->select(id, true);
    }

    QVariantMap lastLauncherUpdate() const {
        return launcher->updates.isEmpty() ? QVariantMap() : launcher->updates.last().properties;
    }

    bool launcherCleared() const {
        // An absent key reads as false, so without the first condition the launcher would count as
        // cleared before anything was sent.
        return !launcher->updates.isEmpty() && !lastLauncherUpdate()["progress-visible"].toBool() &&
               !lastLauncherUpdate()["count-visible"].toBool();
    }

    // Lets whatever the ports have sent arrive: a round trip on their own connection comes back
    // only after everything sent before it was answered and its answer handled. Two of them, as
    // a notice may first ask the server's capabilities and post only on their answer.
    void settle() {
        for (int trip = 0; trip < 2; ++trip) {
            QDBusPendingCallWatcher reply(client.asyncCall(QDBusMessage::createMethodCall(
                "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                "org.freedesktop.Notifications", "GetCapabilities")));
            bool back = false;
            // Connecting after the call was sent loses nothing: the watcher signals from the event
            // loop, which first runs again inside waitUntil.
            QObject::connect(&reply, &QDBusPendingCallWatcher::finished, [&] { back = true; });
            ASSERT_TRUE(waitUntil("a round trip to the notification server", [&] { return back; }));
        }
    }
};

// One way for a run to end. `before` is called with the queue loaded and selected but not started,
// `during` once the first progress has been seen; either may be empty. The other fields are what
// the model and the notice must then show.
struct RunEnd {
    const char* name;
    // Lets gtest print a row by its name instead of its raw bytes.
    friend void PrintTo(const RunEnd& end, std::ostream* os) { *os << end.name; }
    std::function<void(RunOnDesktop&, const QStringList& ids)> before;
    std::function<void(RunOnDesktop&)> during;
    int saved;
    QString title;
    bool withMessage;
    pelorin::QueueModel::RunEnd value;
};

// Gives the table below public methods to call, as its lambdas stand outside the fixture. Their
// static_cast to this class holds because the one test that calls them passes itself.
class Ends : public RunOnDesktop, public ::testing::WithParamInterface<RunEnd> {
public:
    void stopAfterCurrent() { model->setStopAfterCurrent(true); }
    void userStopDuringItemTwo() {
        // Once the second item is active the first is already saved, hence the 1 in the UserStop
        // row.
        ASSERT_TRUE(tickUntil([&] { return model->activeTitle() == "Match 2"; }));
        model->stop();
    }
    void removeItem(const QString& id) { app.removeItem(id); }
};

TEST_P(Ends, AwakeWhileRunningThenOneNoticeAndTheLauncherCleared) {
    const RunEnd& end = GetParam();
    prepare();
    if (end.before)
        end.before(*this, ids);
    model->start();
    ASSERT_TRUE(model->running());
    ASSERT_TRUE(eventually([&] { return login1->held() == 1; }));
    tickAfter(1.0); // a quarter of the first of three items
    // A quarter of one item out of three is 0.25 / 3 = 0.0833, sent to three decimals as 0.083.
    // The whole map is compared, so a missing or additional key fails too.
    EXPECT_TRUE(eventually([&] {
        return lastLauncherUpdate() == QVariantMap{{"progress", 0.083},
                                                   {"progress-visible", true},
                                                   {"count", qint64(3)},
                                                   {"count-visible", true}};
    })) << QDebug::toString(lastLauncherUpdate()).toStdString();

    if (end.during)
        end.during(*this);
    runToEnd();
    ASSERT_FALSE(model->running());

    ASSERT_TRUE(eventually([&] { return notifications->notices.size() == 1; }));
    EXPECT_TRUE(eventually([&] { return login1->held() == 0; }));
    // One Inhibit call for the whole run: a second would mean that the inhibitor was let go and
    // taken again on the way, which held() at the end cannot show.
    EXPECT_EQ(login1->calls, 1);
    EXPECT_TRUE(launcherCleared());
    EXPECT_EQ(model->runEnd(), end.value);
    const Notice& notice = notifications->notices[0];
    EXPECT_EQ(notice.summary, end.title);
    QString body = QStringLiteral("この実行で%1件を保存しました。").arg(end.saved);
    if (end.withMessage)
        body += '\n' + model->message();
    EXPECT_EQ(notice.body, body);
    // The wait above stops at the first notice; this gives a second one the time to arrive before
    // the count is taken as final.
    settle();
    EXPECT_EQ(notifications->notices.size(), 1);

    // The click comes back as a signal carrying the id the server chose, so the window is raised
    // only if the observer matches that id to its notice.
    notifications->click(notice.id);
    EXPECT_TRUE(eventually([&] { return raised == 1; }));
}

// Stands before the table because the rows copy it during static initialization, which follows the
// order of definition.
const QString stopped = QStringLiteral("ダウンロードを停止しました");

// The three early ends each save one item of three. StopAfterCurrent is set a quarter into the
// first item, which still finishes; in Fault the second item is gone from the simulator before the
// start, so the run breaks off when it gets there.
const RunEnd ends[] = {
    {"AllDone", {}, {}, 3, "ダウンロードが完了しました", false, QueueModel::RunEnd::done},
    {"StopAfterCurrent",
     {},
     [](RunOnDesktop& run) { static_cast<Ends&>(run).stopAfterCurrent(); },
     1,
     stopped,
     true,
     QueueModel::RunEnd::stoppedAfterCurrent},
    {"UserStop",
     {},
     [](RunOnDesktop& run) { static_cast<Ends&>(run).userStopDuringItemTwo(); },
     1,
     stopped,
     true,
     QueueModel::RunEnd::stoppedByUser},
    {"Fault",
     [](RunOnDesktop& run, const QStringList& items) {
         static_cast<Ends&>(run).removeItem(items[1]);
     },
     {},
     1,
     "ダウンロードが止まりました（要確認）",
     true,
     QueueModel::RunEnd::stoppedByFault},
};

// gtest takes only letters, digits and underscores in these names and wants each one once, so the
// rows are named without spaces.
std::string endName(const ::testing::TestParamInfo<RunEnd>& end) {
    return end.param.name;
}

INSTANTIATE_TEST_SUITE_P(RunOnDesktop, Ends, ::testing::ValuesIn(ends), endName);

TEST_F(RunOnDesktop, NoNoticeWhileTheWindowIsActiveAndNoneDuringTheRun) {
    prepare(3);
    // Held back for the second run, whose notice must then say 1 and not 3.
    model->select(ids[2], false);
    windowActive = true;
    model->start();
    runToEnd();
    // The window stays active until the desktop shows that the observer has dealt with the first
    // run's end; switching earlier could let that run post a notice.
    ASSERT_TRUE(eventually([&] { return launcherCleared() && login1->held() == 0; }));

    // The second run ends behind another window: only its notice arrives, counting its own items.
    windowActive = false;
    model->select(ids[2], true);
    model->start();
    tickAfter(1.0);
    settle();
    // Settles both halves at once: the first run ended without a notice, and the second posts none
    // on its way.
    EXPECT_TRUE(notifications->notices.isEmpty());
    runToEnd();
    ASSERT_TRUE(eventually([&] { return notifications->notices.size() == 1; }));
    EXPECT_EQ(notifications->notices[0].body, u"この実行で1件を保存しました。"_s);
}

TEST_F(RunOnDesktop, AModelTornDownMidRunReleasesEverythingWithoutANotice) {
    prepare();
    model->start();
    tickAfter(1.0);
    // Both must be there first, or the release below would be proved on nothing.
    ASSERT_TRUE(eventually([&] { return login1->held() == 1 && !launcher->updates.isEmpty(); }));
    // The observer is still alive, so what follows is its answer to the model's end and not the
    // work of its own destructor.
    model.reset();
    EXPECT_TRUE(eventually([&] { return login1->held() == 0 && launcherCleared(); }));
    settle();
    EXPECT_TRUE(notifications->notices.isEmpty());
}

// A run that waits to start again by itself keeps the machine awake and posts nothing; the one
// notice at its real end says it resumed, and that the item the stop interrupted is left.
TEST_F(RunOnDesktop, ResumeKeepsTheMachineAwakeWhileTheRunWaitsAndTheNoticeCountsIt) {
    prepare();
    model->setResumesAutomatically(true);
    model->start();
    ASSERT_TRUE(tickUntil([&] { return model.get()->activeTitle() == "Match 2"; }));
    // Quitting the simulator in the middle of the second item stops the run without the user
    // asking for it, which leads to the wait for a resume.
    app.quit();
    ASSERT_TRUE(tickUntil([&] { return !model.get()->running(); }, 5));
    ASSERT_TRUE(model->resumeWaiting());
    settle();
    EXPECT_EQ(login1->held(), 1);
    EXPECT_EQ(login1->calls, 1);
    EXPECT_TRUE(notifications->notices.isEmpty());

    app.launch();
    // The test's clock is moved by hand, so the wait before the resume takes no real time.
    clock.advance(15);
    ASSERT_TRUE(tickUntil([&] { return model.get()->running(); }, 5));
    runToEnd();
    ASSERT_TRUE(eventually([&] { return notifications->notices.size() == 1; }));
    EXPECT_TRUE(eventually([&] { return login1->held() == 0; }));
    // Still the one call from the start: the inhibitor spanned the wait and was not taken anew on
    // resuming.
    EXPECT_EQ(login1->calls, 1);
    // Of three items the first and third are saved and Match 2 is not taken up again: 2 saved, 1
    // left, 1 resume.
    EXPECT_EQ(notifications->notices[0].summary, u"ダウンロードを終えました（未完了1件）"_s);
    EXPECT_EQ(notifications->notices[0].body,
              u"この実行で2件を保存しました。途中で1回、自動で再開しました。\n"
              u"未完了の項目が1件残っています。Sportscodeで確認してください。"_s);
}

// No bus at all: the ports do nothing, the run goes on to its end, and the log says so.
class RunWithoutABus : public RunFixture {};

TEST_F(RunWithoutABus, TheRunGoesOnAndTheLogSaysSo) {
    // Made before the observer, so that lines logged while the ports are being built are caught as
    // well.
    LogCapture log;
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
    ASSERT_FALSE(none.isConnected());
    // The empty window has neither of its two functions set, so the observer has to manage without
    // them.
    RunObserver observer(*model.get(), DesktopPorts::overDBus(none, none, entry), {});
    const QStringList ids = addItems(2);
    load();
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    runToEnd();
    EXPECT_EQ(statuses(), QStringList(2, status::finished));
    // Exactly one line, although the run has two items: the lack is told once and not for each
    // item.
    EXPECT_TRUE(eventually([&] { return log.count("No sleep inhibitor is reachable") == 1; }));
    EXPECT_EQ(log.count("No session bus"), 1);
    std::cout << "[   NOTE   ] without a bus: " << log.lines().join(" | ").toStdString() << "\n";
}

// Counts when it is asked to get ready for a notice: the Mac's asks the user's permission then.
class PreparedNotifier final : public RunNotifier {
public:
    explicit PreparedNotifier(int& prepared)
        : prepared_(prepared) {}
    void prepare() override { ++prepared_; }
    void post(const QString&, const QString&, std::function<void()>) override {}

private:
    int& prepared_;
};

TEST_F(RunWithoutABus, NoticesArePreparedWhenARunBeginsNeverAtStartUp) {
    // Declared before the observer and so destroyed after it, as the notifier the observer owns
    // keeps a reference to this count.
    int prepared = 0;
    DesktopPorts ports = DesktopPorts::none();
    ports.notifier = std::make_unique<PreparedNotifier>(prepared);
    RunObserver observer(*model.get(), std::move(ports), {});
    const QStringList ids = addItems(2);
    load();
    for (const QString& id : ids)
        model->select(id, true);
    // The queue is loaded and selected by now, so neither of those steps may ask either.
    EXPECT_EQ(prepared, 0) << "nothing is asked before a run";

    model->start();
    EXPECT_TRUE(eventually([&] { return prepared == 1; }));
    runToEnd();
    // Still 1 at the end: preparing belongs to the run, not to each item or to the notice.
    EXPECT_EQ(prepared, 1);
}

} // namespace
