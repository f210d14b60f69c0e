/*
 * Runs the sleep inhibitor, the run notifier and the launcher progress against fake desktop
 * services on a private D-Bus bus. The fixture opens two connections to it: the fakes register on
 * one and the port under test speaks over the other, so a call really passes through the daemon
 * although both ends live in this process. Answers come back asynchronously, so a test spins the
 * event loop with eventually before it reads what a fake has recorded. A service name belongs to
 * the connection and not to the fake, so tests that swap fakes also give the name up by hand.
 */
#include "DBusLauncherProgress.h"
#include "DBusRunNotifier.h"
#include "DBusSleepInhibitor.h"
#include "FakeServices.h"
#include "LogCapture.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>
#include <memory>

using namespace pelorin::desktop;

namespace {

const QString reason = QStringLiteral("Team Libraryの項目を保存中");

class OnBus : public ::testing::Test {
protected:
    // Declared first and so destroyed last, after the two connection handles below.
    PrivateBus bus;
    // A named connection that does not exist yet, because QDBusConnection has no default
    // constructor; SetUp puts the real one in its place.
    QDBusConnection services{QString()};
    QDBusConnection client{QString()};

    void SetUp() override {
        // The skip returns from SetUp, so the connections below are not tried and the test body
        // does not run.
        if (!bus.started())
            GTEST_SKIP() << bus.why().toStdString();
        services = bus.connect(QStringLiteral("services"));
        client = bus.connect(QStringLiteral("client"));
        ASSERT_TRUE(services.isConnected() && client.isConnected());
    }
};

using Inhibitor = OnBus;

// One hold covers both sleep and idle. The fake counts a grant as held until the write end of its
// pipe is closed, so the release shows up without any further call to login1.
TEST_F(Inhibitor, Login1HoldsSleepAndIdleUntilTheDescriptorIsClosed) {
    FakeLogin1 login1(services);
    DBusSleepInhibitor inhibitor(client, client);

    inhibitor.hold(reason);
    // Holding twice must not ask twice: the second descriptor would need a release of its own. The
    // call count of 1 below checks this.
    inhibitor.hold(reason);
    ASSERT_TRUE(eventually([&] { return inhibitor.holder() == "login1"; }));
    EXPECT_EQ(login1.held(), 1);
    EXPECT_EQ(login1.lastCall, (QStringList{"sleep:idle", "Pelorin", reason, "block"}));
    EXPECT_EQ(login1.calls, 1);

    inhibitor.release();
    EXPECT_TRUE(eventually([&] { return login1.held() == 0; }));
    EXPECT_EQ(inhibitor.holder(), "");

    // Held again for the next run, and released by the inhibitor's end as well.
    auto again = std::make_unique<DBusSleepInhibitor>(client, client);
    again->hold(reason);
    ASSERT_TRUE(eventually([&] { return again->holder() == "login1"; }));
    // No release call here: the destructor alone has to let the descriptor go.
    again.reset();
    EXPECT_TRUE(eventually([&] { return login1.held() == 0; }));
}

// Each way alone on the bus: the ones before it are missing, so the inhibitor falls back to it.
TEST_F(Inhibitor, FallsBackToThePortalAndThenToTheScreensaver) {
    {
        FakePortalInhibit portal(services);
        DBusSleepInhibitor inhibitor(client, client);
        inhibitor.hold(reason);
        ASSERT_TRUE(eventually([&] { return inhibitor.holder() == "portal"; }));
        EXPECT_EQ(portal.open.size(), 1);
        EXPECT_EQ(portal.lastFlags, 4u | 8u);
        EXPECT_EQ(portal.lastOptions.value("reason").toString(), reason);
        inhibitor.release();
        ASSERT_TRUE(eventually([&] { return portal.open.isEmpty(); }));
        // The fake ends with this block but its name would stay on the shared connection, and the
        // next inhibitor has to find no portal at all.
        services.unregisterService("org.freedesktop.portal.Desktop");
    }
    FakeScreenSaver screensaver(services);
    DBusSleepInhibitor inhibitor(client, client);
    inhibitor.hold(reason);
    ASSERT_TRUE(eventually([&] { return inhibitor.holder() == "screensaver"; }));
    EXPECT_EQ(screensaver.cookies.size(), 1);
    inhibitor.release();
    EXPECT_TRUE(eventually([&] { return screensaver.cookies.isEmpty(); }));
}

// A run that ends before the service has answered must not leave the machine awake.
TEST_F(Inhibitor, AGrantThatArrivesAfterTheReleaseIsGivenBack) {
    // Both services are present, so that a release mistaken for a refusal would show as a cookie
    // at the screensaver.
    FakeLogin1 login1(services);
    FakeScreenSaver screensaver(services);
    DBusSleepInhibitor inhibitor(client, client);
    inhibitor.hold(reason);
    // The event loop does not run between the two calls, so the grant cannot have been handled
    // when the release comes. The request is already out, which is why login1 still counts one
    // call and its descriptor must be closed once it arrives.
    inhibitor.release();
    ASSERT_TRUE(eventually([&] { return !inhibitor.asking(); }));
    EXPECT_EQ(login1.calls, 1);
    EXPECT_TRUE(eventually([&] { return login1.held() == 0; }));
    EXPECT_TRUE(screensaver.cookies.isEmpty());
    EXPECT_EQ(inhibitor.holder(), "");
}

// The same for each fallback: login1 is missing, so the hold falls back to it, and the run ends
// while the fallback's grant is on its way.
TEST_F(Inhibitor, ALateGrantOfEachFallbackIsGivenBack) {
    bool granted = false;
    {
        FakePortalInhibit portal(services);
        DBusSleepInhibitor inhibitor(client, client);
        // The hook runs inside the fake's Inhibit, before the reply leaves. That fixes the order:
        // the grant exists at the service, yet the inhibitor is released before it can learn of
        // it.
        portal.onGrant = [&] {
            granted = true;
            inhibitor.release();
        };
        inhibitor.hold(reason);
        // Without the flag, an inhibitor that gave up before it reached the portal would pass this
        // wait too.
        ASSERT_TRUE(eventually([&] { return granted && !inhibitor.asking(); }));
        EXPECT_TRUE(eventually([&] { return portal.open.isEmpty(); }));
        EXPECT_EQ(inhibitor.holder(), "");
        services.unregisterService("org.freedesktop.portal.Desktop");
    }
    granted = false;
    FakeScreenSaver screensaver(services);
    DBusSleepInhibitor inhibitor(client, client);
    screensaver.onGrant = [&] {
        granted = true;
        inhibitor.release();
    };
    inhibitor.hold(reason);
    ASSERT_TRUE(eventually([&] { return granted && !inhibitor.asking(); }));
    EXPECT_TRUE(eventually([&] { return screensaver.cookies.isEmpty(); }));
    EXPECT_EQ(inhibitor.holder(), "");
}

TEST_F(Inhibitor, WithNoServiceItSaysSoOnceAndCarriesOn) {
    LogCapture log;
    DBusSleepInhibitor inhibitor(client, client);
    // Two failed holds in a row, yet one line in the log: the message is not repeated for the
    // second run.
    for (int run = 0; run < 2; ++run) {
        inhibitor.hold(reason);
        ASSERT_TRUE(eventually([&] { return !inhibitor.asking(); }));
        EXPECT_EQ(inhibitor.holder(), "");
        inhibitor.release();
    }
    EXPECT_EQ(log.count("No sleep inhibitor is reachable"), 1)
        << log.lines().join('\n').toStdString();
}

TEST_F(OnBus, TheNoticeNamesTheProgramAndAClickRunsItsAction) {
    FakeNotifications server(services);
    DBusRunNotifier notifier(client, "org.pelorin.Pelorin");
    int clicked = 0;
    notifier.post("ダウンロードが完了しました", "この実行で3件を保存しました。",
                  [&] { ++clicked; });
    ASSERT_TRUE(eventually([&] { return server.notices.size() == 1; }));
    const Notice& n = server.notices[0];
    EXPECT_EQ(n.app, "Pelorin");
    EXPECT_EQ(n.icon, "org.pelorin.Pelorin");
    EXPECT_EQ(n.summary, "ダウンロードが完了しました");
    EXPECT_EQ(n.body, "この実行で3件を保存しました。");
    // Actions come as pairs of key and label, so index 0 is a key. "default" is also the key the
    // fake sends on a click.
    EXPECT_EQ(n.actions.value(0), "default");
    EXPECT_EQ(n.hints.value("desktop-entry").toString(), "org.pelorin.Pelorin");

    // With nothing to replace, the fake gives its first notice the id 8, so this click is for 108.
    server.click(n.id + 100); // someone else's notice
    server.click(n.id);
    EXPECT_TRUE(eventually([&] { return clicked == 1; }));

    // The next run's notice takes the place of this one.
    notifier.post("ダウンロードを停止しました", "…", [] {});
    ASSERT_TRUE(eventually([&] { return server.notices.size() == 2; }));
    // The notifier has to keep the id from the server's reply and pass it on with the next notice,
    // here 8.
    EXPECT_EQ(server.notices[1].replaces, n.id);
}

// An item's title in a stop reason is text, never markup.
TEST_F(OnBus, TheBodyIsEscapedOnlyForAServerThatReadsMarkup) {
    const QString body = QStringLiteral("対象項目が一覧にありません。：Q&A <前半>");
    // Each round has a new server and a new notifier, so what one server can do is not carried
    // over to the next.
    for (const bool markup : {false, true}) {
        FakeNotifications server(services);
        // Added before the notifier exists, so the answer is right whenever it asks.
        if (markup)
            server.capabilities << "body-markup";
        DBusRunNotifier notifier(client, "org.pelorin.Pelorin");
        notifier.post("ダウンロードが止まりました（要確認）", body, [] {});
        ASSERT_TRUE(eventually([&] { return server.notices.size() == 1; }));
        // A server that reads markup needs the entities to show the plain characters; one that
        // does not would show "&amp;" to the user as it stands.
        EXPECT_EQ(server.notices[0].body,
                  markup ? QStringLiteral("対象項目が一覧にありません。：Q&amp;A &lt;前半&gt;")
                         : body);
        services.unregisterService("org.freedesktop.Notifications");
    }
}

TEST_F(OnBus, TheLauncherEntryShowsProgressAndCountAndClearsBoth) {
    LauncherListener listener(services);
    // On the heap so that its end can be timed, ahead of the check on the last update.
    auto launcher = std::make_unique<DBusLauncherProgress>(client, "org.pelorin.Pelorin");
    launcher->show(0.25, 3);
    launcher->show(0.25, 3); // nothing new to say
    launcher->show(0.5, 2);
    launcher->clear();
    launcher->show(0.1, 1);
    launcher.reset(); // the program's end clears it too
    // Six steps but five updates, since the repeated show sends nothing. Waiting for the last one
    // also means that the earlier ones are in.
    ASSERT_TRUE(eventually([&] { return listener.updates.size() == 5; }));

    using Props = QVariantMap;
    const auto shown = [](double p, qint64 count) {
        return Props{
            {"progress", p}, {"progress-visible", true}, {"count", count}, {"count-visible", true}};
    };
    // Clearing resets the values as well as hiding them, so all four properties are sent.
    const Props cleared{{"progress", 0.0},
                        {"progress-visible", false},
                        {"count", qint64(0)},
                        {"count-visible", false}};
    const QList<Props> expected{shown(0.25, 3), shown(0.5, 2), cleared, shown(0.1, 1), cleared};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(listener.updates[i].app, "application://org.pelorin.Pelorin.desktop");
        EXPECT_EQ(listener.updates[i].properties, expected[i]) << i;
    }
}

} // namespace
