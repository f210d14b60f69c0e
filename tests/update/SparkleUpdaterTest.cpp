// The Mac's update port over Sparkle, driven here as Sparkle would drive it: the AppUpdater
// over SparkleUpdater over a hand-driven stand-in of the standard controller, whose values
// change as key-value observing reports them and whose delegate questions are asked as
// Sparkle asks them.
#include "SparkleUpdater.h"

#include "HeadlessPrompts.h"
#include "ModelFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace pelorin::test {
namespace {

using update::SparkleCheck;
using update::SparkleUpdater;

const QString feed = QStringLiteral("https://updates.example.org/appcast.xml");
const QString key = QStringLiteral("pfIShU4dEXqPd5ObYNfDBiQWcXozk7estwzTnF9BamQ=");

// SPUStandardUpdaterController as the adapter sees it. Like Sparkle's setter under key-value
// observing, every write of the automatic setting is reported, changed or not.
class FakeSparkle final : public update::SparkleFramework {
public:
    explicit FakeSparkle(SparkleUpdater& observer)
        : observer_(observer) {}

    // Copied from the fixture when the factory runs. Empty means that startUpdater succeeds.
    std::optional<DomainError> startError;
    int starts = 0;
    int checks = 0;
    // Each value passed to the setter, in order and with repeats, so a test can tell one write
    // from an echo of it.
    std::vector<bool> writes;

    // The value is stored before the report, so an observer that reads it back during the call
    // sees the new one.
    void changeCanCheck(bool value) {
        canCheck_ = value;
        observer_.canCheckForUpdatesChanged(value);
    }

    std::optional<DomainError> startUpdater() override {
        ++starts;
        return startError;
    }
    bool automaticallyChecksForUpdates() const override { return automatic_; }
    // The report is made before this returns, so a write by the adapter comes back to it within
    // its own call.
    void setAutomaticallyChecksForUpdates(bool value) override {
        writes.push_back(value);
        automatic_ = value;
        observer_.automaticallyChecksForUpdatesChanged(value);
    }
    bool canCheckForUpdates() const override { return canCheck_; }
    void checkForUpdates() override { ++checks; }

private:
    // Refers back to the adapter that is handed this object in makeUpdater, which is why the
    // adapter has to be made first.
    SparkleUpdater& observer_;
    // Nothing reports these starting values. A test sees them only if the adapter reads them for
    // itself.
    bool canCheck_ = true;
    bool automatic_ = false;
};

class SparkleUpdaterTest : public ModelFixture {
protected:
    // Builds the chain from AppUpdater through the adapter to the fake. The strings are captured
    // by value, so the factory does not depend on this call's arguments still existing when it
    // runs.
    void makeUpdater(QString buildFeed = feed, QString buildKey = key) {
        updater = std::make_unique<AppUpdater>(
            prompts, [this, buildFeed, buildKey](update::UpdaterDelegate& delegate) {
                auto made = std::make_unique<SparkleUpdater>(delegate, buildFeed, buildKey);
                auto fake = std::make_unique<FakeSparkle>(*made);
                fake->startError = startError;
                // Taken before the move below, which leaves `fake` empty. The same holds for
                // `adapter` and the return.
                sparkle = fake.get();
                made->setFramework(std::move(fake));
                adapter = made.get();
                return made;
            });
    }
    // A failed assertion here leaves only this helper, and the calling test goes on.
    void startIdle(QueueModel* m) {
        makeUpdater();
        updater->start(m);
        deliver();
        ASSERT_TRUE(updater->canCheck());
    }
    static void deliver() { QCoreApplication::processEvents(); }

    // Declared before `updater`, so destroyed after it, since the updater is given this object.
    update::HeadlessPrompts prompts;
    std::optional<DomainError> startError;
    // Neither pointer owns anything. Both are set by the factory and belong to the latest updater
    // made.
    FakeSparkle* sparkle = nullptr;
    SparkleUpdater* adapter = nullptr;
    std::unique_ptr<AppUpdater> updater;
};

TEST_F(SparkleUpdaterTest, StartFailuresAreShownAsTheProgramsStartFailure) {
    struct Case {
        const char* name;
        QString feed;
        QString key;
        std::optional<DomainError> sparkleError;
        QString shown;
        // 0 where the adapter turns the build's own values down before Sparkle is asked, 1 where
        // Sparkle itself returns the error.
        int sparkleStarts;
    };
    const Case cases[] = {
        {"a build without a feed (a development build)", "", key, std::nullopt,
         "更新の初期化に失敗しました：更新情報のアドレスが設定されていません。", 0},
        {"a build without a key", feed, "  ", std::nullopt,
         "更新の初期化に失敗しました：更新の公開鍵が設定されていません。", 0},
        {"Sparkle refuses its configuration", feed, key,
         DomainError("SUSparkleErrorDomain", 4, "The feed URL is insecure."),
         "更新の初期化に失敗しました：The feed URL is insecure.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before makeUpdater, whose factory copies it into the new fake. That fake's
        // counts begin at zero in each round.
        startError = c.sparkleError;
        makeUpdater(c.feed, c.key);
        updater->start(nullptr);
        deliver();
        // After a failed start the choice must not reach Sparkle, as the empty list of writes
        // below shows.
        updater->setAutomaticallyChecks(true);

        EXPECT_EQ(updater->configurationError(), c.shown);
        EXPECT_FALSE(updater->started());
        EXPECT_FALSE(updater->canCheck());
        EXPECT_EQ(sparkle->starts, c.sparkleStarts);
        EXPECT_TRUE(sparkle->writes.empty()) << "the setting stays local";
    }
}

TEST_F(SparkleUpdaterTest, ObservedValuesReachTheWindowOnceThroughTheEventLoop) {
    makeModel();
    makeUpdater();
    // Made before the start, so that signals sent during the start are counted too.
    QSignalSpy automaticChanges(updater.get(), &AppUpdater::automaticallyChecksChanged);
    updater->start(model.get());
    // The fake can check from the beginning, so a false here shows that the value is still waiting
    // in the event loop.
    EXPECT_FALSE(updater->canCheck()) << "delivered synchronously";
    deliver();
    EXPECT_TRUE(updater->canCheck());
    EXPECT_EQ(sparkle->starts, 1);
    EXPECT_EQ(sparkle->writes, std::vector<bool>{false}) << "Sparkle's own value handed back once";

    // The user ticks the box: written to Sparkle, whose notification of it ends at the echo.
    updater->setAutomaticallyChecks(true);
    deliver();
    // A second round gives any write set off by the first one the chance to show up.
    deliver();
    EXPECT_EQ(sparkle->writes, (std::vector<bool>{false, true}));
    // Sparkle's permission prompt turns it off by itself.
    sparkle->setAutomaticallyChecksForUpdates(false);
    deliver();
    deliver();
    EXPECT_FALSE(updater->automaticallyChecks());
    // The third entry is the test's own call just above. The fourth is the updater handing the
    // reported false back, after which the exchange stops.
    EXPECT_EQ(sparkle->writes, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(automaticChanges.count(), 3);

    // A check in the background: the window's controls wait for it.
    sparkle->changeCanCheck(false);
    deliver();
    EXPECT_FALSE(updater->canCheck());
    // Asked while checking is unavailable, so the request must end before Sparkle and the count
    // stays at 0.
    updater->check();
    EXPECT_EQ(sparkle->checks, 0);
    sparkle->changeCanCheck(true);
    deliver();
    updater->check();
    EXPECT_EQ(sparkle->checks, 1);
}

TEST_F(SparkleUpdaterTest, SparklesCheckIsRefusedWithTheProgramsErrorWhileBusy) {
    makeModel();
    startIdle(model.get());
    const SparkleCheck kinds[] = {SparkleCheck::Updates, SparkleCheck::UpdatesInBackground,
                                  SparkleCheck::UpdateInformation};
    // No error means that the check may go ahead, and an idle model allows all three kinds.
    for (SparkleCheck kind : kinds)
        EXPECT_FALSE(adapter->mayPerformUpdateCheck(kind)) << long(kind);

    startLoading();
    for (SparkleCheck kind : kinds) {
        SCOPED_TRACE(long(kind));
        const auto refusal = adapter->mayPerformUpdateCheck(kind);
        // Must be fatal, because the lines below dereference the result.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->domain(), "Pelorin.Update");
        EXPECT_EQ(refusal->code(), 1);
        EXPECT_EQ(refusal->description(),
                  "ダウンロードと一覧の読み込みが終わってから更新を確認してください。");
    }
    // Only the check the user asks for counts as user initiated. The background and information
    // checks both map to scheduled.
    EXPECT_EQ(update::checkKindOf(SparkleCheck::Updates), update::CheckKind::UserInitiated);
    EXPECT_EQ(update::checkKindOf(SparkleCheck::UpdatesInBackground), update::CheckKind::Scheduled);
    EXPECT_EQ(update::checkKindOf(SparkleCheck::UpdateInformation), update::CheckKind::Scheduled);
}

TEST_F(SparkleUpdaterTest, RelaunchIsPostponedWhileBusyAndFollowsASavedListOtherwise) {
    makeModel();
    startIdle(model.get());
    startLoading();

    // True while the load is held open. The user gets one alert, and the list is not written.
    EXPECT_TRUE(adapter->shouldPostponeRelaunch());
    EXPECT_EQ(prompts.shown(),
              QStringList{"alert 処理が終わってから更新してください / "
                          "ダウンロードの完了後に、もう一度更新を実行してください。"});
    EXPECT_FALSE(listSaved());

    tree.release();
    ASSERT_TRUE(waitUntil(QStringLiteral("the load to end"), [&] { return !model->loading(); }));
    // Emptied so that the last expectation covers the second call alone.
    prompts.clear();
    // Removed in case it already exists, so that finding it afterwards proves that the call below
    // saved the list.
    QFile::remove(model->historyPath());
    EXPECT_FALSE(adapter->shouldPostponeRelaunch());
    EXPECT_TRUE(listSaved());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SparkleUpdaterTest, InstallingLastsFromSparklesWillInstallUntilItsAbort) {
    makeModel();
    startIdle(model.get());
    // Lets the model learn of the installation, which is what makes it turn down the load below.
    model->setUpdater(updater.get());

    update::UpdateItem item;
    item.version = QStringLiteral("0.3.0");
    adapter->willInstallUpdate(item);
    EXPECT_TRUE(updater->installing());
    model->load();
    EXPECT_FALSE(model->loading());

    adapter->didAbortWithError(DomainError("SUSparkleErrorDomain", 4007, "キャンセルされました"));
    EXPECT_FALSE(updater->installing());
    model->load();
    // The load stays visible as under way because the gated tree blocks it. The fixture's
    // destructor releases it and waits for its end.
    EXPECT_TRUE(model->loading());
}

} // namespace
} // namespace pelorin::test
