/*
 * Drives AppUpdater against a fake update framework, with prompts recorded instead of shown. The
 * fake is made by a factory handed to the updater, and the test changes its values and counts the
 * calls that reach it. Those values come back only through the event loop, so a test must call
 * deliver() before it expects to see them. The rest covers how a queue model that is running or
 * loading blocks checks and relaunches, and how an install in progress blocks the model.
 */
#include "FakeFramework.h"
#include "HeadlessPrompts.h"
#include "ModelFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace pelorin::test {
namespace {

using update::CheckKind;

class AppUpdaterTest : public ModelFixture {
protected:
    AppUpdaterTest() {
        // The factory runs on the first start, not here, so a test can still set startError after
        // construction.
        updater = std::make_unique<AppUpdater>(prompts, [this](update::UpdaterDelegate&) {
            ++controllersMade;
            auto made = std::make_unique<FakeFramework>();
            made->startError = startError;
            // Ownership goes to the updater with the return; this pointer only borrows the fake
            // and must not be used once the updater is reset.
            framework = made.get();
            return made;
        });
    }

    // Framework values arrive through the event loop.
    static void deliver() { QCoreApplication::processEvents(); }

    void startIdle(QueueModel* m = nullptr) {
        updater->start(m);
        // Starting only queues the framework's values, so canCheck() turns true after this
        // delivery.
        deliver();
        ASSERT_TRUE(updater->canCheck());
    }

    update::HeadlessPrompts prompts;
    // Copied into the fake when it is made; after the first start, change framework->startError
    // instead.
    std::optional<DomainError> startError;
    int controllersMade = 0;
    FakeFramework* framework = nullptr;
    // Declared last so that it is destroyed first, while the prompts and the members its factory
    // captures still exist.
    std::unique_ptr<AppUpdater> updater;
};

TEST_F(AppUpdaterTest, BeforeStartNothingReachesTheFramework) {
    updater->check();
    updater->setAutomaticallyChecks(true);

    EXPECT_FALSE(updater->canCheck());
    EXPECT_TRUE(updater->automaticallyChecks());
    EXPECT_EQ(controllersMade, 0);
}

TEST_F(AppUpdaterTest, StartMirrorsTheFrameworkThroughTheEventLoop) {
    // Both spies are attached before the start, so that the start's own assignment is counted too.
    QSignalSpy canCheckChanges(updater.get(), &AppUpdater::canCheckChanged);
    QSignalSpy automaticChanges(updater.get(), &AppUpdater::automaticallyChecksChanged);

    updater->start(nullptr);
    ASSERT_TRUE(framework);
    framework->changeAutomatic(true); // before any delivery

    EXPECT_TRUE(updater->started());
    EXPECT_FALSE(updater->canCheck()) << "delivered synchronously";
    EXPECT_FALSE(updater->automaticallyChecks());
    EXPECT_EQ(framework->writes, std::vector<bool>{false}) << "own value handed back once";

    deliver();
    EXPECT_TRUE(updater->canCheck());
    EXPECT_TRUE(updater->automaticallyChecks());
    EXPECT_EQ(canCheckChanges.count(), 1);
    // The start's own assignment, then the framework's change; its echo stops there.
    EXPECT_EQ(automaticChanges.count(), 2);
    // The framework's true is written back to it once; false came from the start itself, and no
    // third write follows.
    EXPECT_EQ(framework->writes, (std::vector<bool>{false, true}));

    framework->changeCanCheck(false);
    deliver();
    EXPECT_FALSE(updater->canCheck());
}

TEST_F(AppUpdaterTest, AutomaticSettingEchoEndsAfterOneUpdate) {
    // Created after the start, so the count begins at zero and the user's tick alone makes it 1.
    startIdle();
    QSignalSpy automaticChanges(updater.get(), &AppUpdater::automaticallyChecksChanged);

    updater->setAutomaticallyChecks(true); // the user ticks the box
    deliver();
    // A second round gives an echo of the echo the chance to show up in the count.
    deliver();
    EXPECT_EQ(automaticChanges.count(), 1);
    EXPECT_EQ(framework->writes.back(), true);

    framework->changeAutomatic(false); // the framework changes it by itself
    deliver();
    deliver();
    EXPECT_FALSE(updater->automaticallyChecks());
    EXPECT_EQ(automaticChanges.count(), 2);
}

// Calling start() again is how the other tests swap models, so it must not start the framework or
// add observers a second time.
TEST_F(AppUpdaterTest, SecondStartOnlyReplacesTheModel) {
    makeModel();
    startIdle();
    const int observers = framework->observerCount();

    updater->start(model.get());

    EXPECT_EQ(updater->model(), model.get());
    EXPECT_EQ(framework->starts, 1);
    EXPECT_EQ(controllersMade, 1);
    EXPECT_EQ(framework->observerCount(), observers);
}

TEST_F(AppUpdaterTest, FailedStartShowsTheDescriptionAndKeepsValuesLocal) {
    startError = DomainError("Feed", 1, "更新情報のアドレスが設定されていません。");
    QSignalSpy errorChanges(updater.get(), &AppUpdater::configurationErrorChanged);

    updater->start(nullptr);
    // Would bring in any value the failed start had queued; canCheck() staying false shows there
    // was none.
    deliver();
    updater->setAutomaticallyChecks(true);

    EXPECT_EQ(updater->configurationError(),
              "更新の初期化に失敗しました：更新情報のアドレスが設定されていません。");
    EXPECT_TRUE(updater->hasConfigurationError());
    EXPECT_EQ(errorChanges.count(), 1);
    EXPECT_FALSE(updater->started());
    EXPECT_FALSE(updater->canCheck());
    EXPECT_TRUE(framework->writes.empty());
    EXPECT_EQ(framework->observerCount(), 0);

    // A later start tries again with the same controller; the error text stays.
    framework->startError.reset();
    updater->start(nullptr);
    deliver();
    EXPECT_TRUE(updater->started());
    EXPECT_EQ(controllersMade, 1);
    // Failed attempts count as well: one failure, then one success.
    EXPECT_EQ(framework->starts, 2);
    EXPECT_TRUE(updater->hasConfigurationError());
    // The true set locally after the failure is never written; the successful start takes the
    // framework's false and hands that back.
    EXPECT_EQ(framework->writes, std::vector<bool>{false}) << "the framework's own value wins";
}

TEST_F(AppUpdaterTest, CheckNeedsCanCheckAndAnIdleModel) {
    makeModel();
    startIdle(model.get());

    updater->check();
    EXPECT_EQ(framework->checks, 1);

    framework->changeCanCheck(false);
    deliver();
    updater->check();
    EXPECT_EQ(framework->checks, 1);

    // Checking is allowed again here, so the refusals below can come only from the busy model.
    framework->changeCanCheck(true);
    deliver();
    startRunning();
    updater->start(running.get());
    updater->check();
    EXPECT_EQ(framework->checks, 1);

    updater->start(model.get());
    startLoading();
    updater->check();
    EXPECT_EQ(framework->checks, 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// An empty result permits the check; a refusal carries the error to show. It follows the model's
// present state, so going back to the idle model lifts it at once.
TEST_F(AppUpdaterTest, PermissionHookRefusesWhileBusyWhateverTheKind) {
    makeModel();
    startIdle(model.get());
    for (CheckKind kind : {CheckKind::UserInitiated, CheckKind::Scheduled})
        EXPECT_FALSE(updater->updateCheckRefusal(kind));

    startRunning();
    updater->start(running.get());
    for (CheckKind kind : {CheckKind::UserInitiated, CheckKind::Scheduled}) {
        const auto refusal = updater->updateCheckRefusal(kind);
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->domain(), "Pelorin.Update");
        EXPECT_EQ(refusal->code(), 1);
        EXPECT_EQ(refusal->description(),
                  "ダウンロードと一覧の読み込みが終わってから更新を確認してください。");
    }
    updater->start(model.get());
    EXPECT_FALSE(updater->updateCheckRefusal(CheckKind::Scheduled));
    startLoading();
    EXPECT_TRUE(updater->updateCheckRefusal(CheckKind::Scheduled));
}

TEST_F(AppUpdaterTest, RelaunchWhileLoadingAlertsAndDeclinesWithoutSaving) {
    makeModel();
    startIdle(model.get());
    updater->willInstallUpdate({});
    startLoading();

    EXPECT_FALSE(updater->shouldRelaunchApplication());
    EXPECT_EQ(prompts.shown(),
              QStringList{"alert 処理が終わってから更新してください / "
                          "ダウンロードの完了後に、もう一度更新を実行してください。"});
    EXPECT_FALSE(listSaved());
    // Declining the relaunch does not end the install; the flag stays set.
    EXPECT_TRUE(updater->installing());
}

TEST_F(AppUpdaterTest, RelaunchWhenIdleSavesTheList) {
    makeModel();
    startIdle(model.get());

    EXPECT_TRUE(updater->shouldRelaunchApplication());
    EXPECT_TRUE(listSaved());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(AppUpdaterTest, WithoutAModelEverythingIsAllowed) {
    makeModel();
    startIdle(model.get());
    // Copied now, because the model is gone by the time the path is checked.
    const QString saved = model->historyPath();
    model.reset(); // the reference empties and no longer counts as busy

    EXPECT_EQ(updater->model(), nullptr);
    updater->check();
    EXPECT_EQ(framework->checks, 1);
    EXPECT_FALSE(updater->updateCheckRefusal(CheckKind::UserInitiated));
    EXPECT_TRUE(updater->shouldRelaunchApplication());
    EXPECT_FALSE(QFile::exists(saved));
}

// The updater is never started here: the install flag works without a framework. The model asks
// the updater through setUpdater(), the opposite direction to the link made by start().
TEST_F(AppUpdaterTest, InstallingHoldsTheModelBackUntilAborted) {
    makeModel();
    model->setUpdater(updater.get());
    QSignalSpy installingChanges(updater.get(), &AppUpdater::installingChanged);
    const QString message = model->message();

    updater->willInstallUpdate({});
    EXPECT_TRUE(updater->installing());
    EXPECT_TRUE(updater->isInstalling());
    model->load();
    EXPECT_FALSE(model->loading());
    // The load is dropped silently, leaving the message as it was.
    EXPECT_EQ(model->message(), message);

    updater->didAbortWithError(DomainError("Feed", 4, "署名が正しくありません。"));
    EXPECT_FALSE(updater->installing());
    // One signal for the install beginning and one for the abort.
    EXPECT_EQ(installingChanges.count(), 2);
    model->load();
    EXPECT_TRUE(model->loading());
}

TEST_F(AppUpdaterTest, DeliveriesStopWithTheUpdater) {
    startIdle();
    framework->changeCanCheck(false); // queued for an object about to go
    ASSERT_TRUE(updater->canCheck()) << "the change must still be on its way";
    bool drained = false;
    // Posted after the change and to an object that outlives the updater. Qt delivers events of
    // equal priority in posting order, so once this marker has run, the change's turn has passed.
    QMetaObject::invokeMethod(
        qApp, [&drained] { drained = true; }, Qt::QueuedConnection);
    updater.reset();
    deliver(); // must not touch the destroyed updater (the sanitizer build sees a touch)
    EXPECT_TRUE(drained) << "the queue holding the change was run past it";
}

} // namespace
} // namespace pelorin::test
