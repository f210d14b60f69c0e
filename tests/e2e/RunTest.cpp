/*
 * Exercises download runs end to end: which items are saved, what a stopped run leaves behind,
 * when a start is refused and when each time limit ends a run. Most tests add items to the
 * simulated application, load and tick them in the model, set a fault if needed, start, then move
 * the manual clock tick by tick. Calls through `model->` wait for driver work and saves, so the
 * next line can check the outcome; `model.get()` skips that wait. Faults and application state
 * last through a test, so the table-driven tests put them back between cases. The last two tests
 * need real time to pass.
 */
#include "RunFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <sys/xattr.h>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// Compares with an optional that holds true, so a file whose flag gives no value counts as not
// hidden, just like one whose flag is false.
bool extensionHidden(const QString& path) {
    return XattrExtensionFlag().read(path) == std::optional<bool>(true);
}

class Run : public RunFixture {
protected:
    // In the order the items were added: after prepare(), ids[0] is "Match 1", ids[1] is "Match
    // 2", and the status lists are compared in that same order.
    QStringList ids;

    // Three items loaded and ticked.
    void prepare(int count = 3) {
        ids = addItems(count);
        // The films must be in the model before they can be ticked. The assertion inside load()
        // returns only from load(), so after a failed load the loop below still runs.
        load();
        for (const QString& id : ids)
            model->select(id, true);
    }
};

TEST_F(Run, ThreeTickedItemsAreAllSavedWithTheirExtensionsHidden) {
    prepare();
    model->start();
    ASSERT_TRUE(model->running());
    EXPECT_EQ(film(ids[0]).status, status::fetching);
    EXPECT_EQ(model->activeTitle(), "Match 1");
    EXPECT_EQ(model->message(), u"Sportscodeのダウンロード開始を待っています…"_s);

    // Gives up after 2000 ticks, so a run that hangs shows up as a failure of the running() check
    // below instead of blocking the test.
    runToEnd();
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::done);
    EXPECT_EQ(model->message(), u"選択した項目のダウンロードが完了しました。"_s);
    EXPECT_EQ(statuses(), QStringList(3, status::finished));
    // Finishing an item also clears its tick, so nothing would be queued again by another start.
    EXPECT_EQ(model->selectedCount(), 0);
    ASSERT_EQ(app.savedFiles().size(), 3);
    for (const QString& path : app.savedFiles())
        EXPECT_TRUE(extensionHidden(path)) << path.toStdString();
    EXPECT_EQ(saved(), model->films());
    // Exactly one press for each item: a repeated press would go unnoticed in the statuses but not
    // here.
    EXPECT_EQ(app.downloadPresses().size(), 3u);
}

// Titles with ":" and "/": the saved names hold ":" for both, and each item still finds its file.
TEST_F(Run, TitlesWithColonsAndSlashesAreFinished) {
    const QStringList titles{u"コロン 10:30 キックオフ"_s, u"A/B テスト: 前半"_s,
                             u"スラッシュ 1/2"_s};
    for (const QString& title : titles)
        ids << app.addItem(simItem(title, u"2024/05/01"_s, u"映像"_s, u"mov"_s));
    load();
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    runToEnd();
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::done) << model->message().toStdString();
    EXPECT_EQ(statuses(), QStringList(3, status::finished));
    QStringList names;
    for (const QString& path : app.savedFiles()) {
        names << QFileInfo(path).fileName();
        EXPECT_TRUE(extensionHidden(path)) << path.toStdString();
    }
    // Sorting makes the comparison independent of the order of saving. The Latin "A" sorts before
    // the katakana, so the second title's file comes first.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"A:B テスト: 前半.mov"_s, u"コロン 10:30 キックオフ.mov"_s,
                                  u"スラッシュ 1:2.mov"_s}));
}

TEST_F(Run, ProgressAndMessagesFollowTheSheet) {
    prepare(1);
    model->start();
    tickAfter(1.0); // a quarter of the four-second transfer
    EXPECT_NEAR(model->progress(), 0.25, 1e-9);
    EXPECT_FALSE(model->message().isEmpty());
    // Four seconds have now passed since the start, so this tick sees the full transfer and
    // presses the open control. The progress is 1, but the item still waits for its file to be
    // confirmed.
    tickAfter(3.0);
    EXPECT_EQ(model->progress(), 1);
    EXPECT_EQ(model->message(), u"取得完了を確認しています…"_s);
}

TEST_F(Run, StopAfterCurrentFinishesTheItemAndKeepsTheRestQueued) {
    prepare();
    model->start();
    // Set after the start because starting clears the flag, as the second run below checks.
    model->setStopAfterCurrent(true);
    EXPECT_EQ(model->guidance(), u"現在の1件が終わったら停止します。"_s);
    runToEnd();
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedAfterCurrent);
    EXPECT_EQ(model->message(),
              u"現在の項目を完了し、停止しました。未処理分は選択されたままです。"_s);
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::queued, status::queued}));
    EXPECT_FALSE(film(ids[0]).selected);
    EXPECT_TRUE(film(ids[1]).selected && film(ids[2]).selected);

    // A new run starts from what is ticked now.
    model->start();
    EXPECT_FALSE(model->stopAfterCurrent());
    // Only items two and three are still ticked, so this run takes those two; item one keeps the
    // finished status from the first run.
    runToEnd();
    EXPECT_EQ(statuses(), QStringList(3, status::finished));
}

TEST_F(Run, TheUsersStopDuringItemTwo) {
    prepare();
    model->start();
    // The condition is tested before each tick, so the loop ends with item two just begun and no
    // further tick spent on it.
    ASSERT_TRUE(tickUntil([&] { return model->activeTitle() == "Match 2"; }))
        << model->message().toStdString();
    model->stop();
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByUser);
    // The item under way becomes needsCheck, not queued, because Sportscode's own transfer is not
    // cancelled and may still complete. Both it and the untouched third item keep their ticks.
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::needsCheck, status::queued}));
    EXPECT_TRUE(film(ids[1]).selected && film(ids[2]).selected);
    EXPECT_EQ(model->message(), halted(u"ユーザー操作により停止。"_s));
    EXPECT_EQ(saved(), model->films());
    // Ticks already queued do nothing.
    const auto before = model->films();
    tickAfter(1.5);
    EXPECT_EQ(model->films(), before);
}

// Saving fails from the first item on (a folder stands where queue.json goes): the run still
// ends as it would, the failure has its own line, and the next good save clears it.
TEST_F(Run, AFailedSaveNeverStopsTheRunAndItsLineGoesWithTheNextGoodSave) {
    prepare(2);
    const QString list = model.get()->historyPath();
    // The removal can be asserted because the ticking in prepare() has already waited for the list
    // to be written.
    ASSERT_TRUE(QFile::remove(list));
    // Creates the list's own path as a folder with a child in it, so the file can be neither
    // opened for writing nor put in its place.
    ASSERT_TRUE(QDir().mkpath(list + "/in-the-way"));
    model->start();
    runToEnd();
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::done);
    EXPECT_EQ(model->message(), u"選択した項目のダウンロードが完了しました。"_s);
    EXPECT_EQ(statuses(), QStringList(2, status::finished));
    EXPECT_EQ(model->saveError(),
              u"一覧を保存できませんでした："_s + list + u"：フォルダです（Is a directory）"_s);

    ASSERT_TRUE(QDir(list).removeRecursively());
    // Any change that saves would do here. The call returns after the save has ended, so the error
    // line can be checked at once.
    model->select(ids[0], true);
    EXPECT_EQ(model->saveError(), "");
    EXPECT_EQ(saved(), model->films());
}

TEST_F(Run, StartIsRefusedWhenSportscodeIsNotReady) {
    struct Case {
        const char* name;
        std::function<void(sim::Sportscode&)> arrange;
        QString message;
    };
    const Case cases[] = {
        {"another team", [](sim::Sportscode& a) { a.switchTeam("Team B"); },
         u"一覧を読み込み直してください。"_s},
        {"an alert", [](sim::Sportscode& a) { a.showAlert("Sign in"); },
         u"Sportscodeで既存のダウンロードまたは確認画面を終了してから開始してください。"_s},
        {"not running", [](sim::Sportscode& a) { a.quit(); },
         u"Sportscodeを起動し、Team Libraryを開いてください。"_s},
    };
    // One load serves all the cases. The later cases expect other messages than the request to
    // reload, so going back to Team A must make the loaded list acceptable again.
    prepare();
    for (const auto& c : cases) {
        c.arrange(app);
        model->start();
        EXPECT_FALSE(model->running()) << c.name;
        EXPECT_EQ(model->message(), c.message) << c.name;
        // A refused start must not queue anything: the items are ticked, yet their status is still
        // the one from before a run.
        EXPECT_EQ(statuses(), QStringList(3, u"未選択"_s)) << c.name;
        if (!app.isRunning())
            app.launch();
        app.switchTeam("Team A");
        app.dismissAlert();
    }
}

TEST_F(Run, StartIsRefusedWhileADownloadSheetIsOpen) {
    prepare();
    // The open control never becomes enabled, so the sheet is still up at five seconds although
    // the four-second transfer is over.
    app.faults().openDelaySeconds = sim::never;
    model->start();
    tickAfter(5);
    // Ends the run in the model only. The sheet stays open in the application, which is what the
    // next start has to notice.
    model->halt("x");
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByFault);
    model->start();
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->message(),
              u"Sportscodeで既存のダウンロードまたは確認画面を終了してから開始してください。"_s);
}

TEST_F(Run, StartDoesNothingWithoutTicksOrALoadedList) {
    ids = addItems(2);
    model->start(); // not loaded
    EXPECT_FALSE(model->running());
    load();
    // Taken after the load, so the comparison shows that a start with nothing ticked leaves the
    // message alone as well.
    const QString message = model->message();
    model->start(); // nothing ticked
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->message(), message);
}

TEST_F(Run, AFailingFirstStartStopsAtOnce) {
    prepare();
    app.faults().selection = sim::Selection::TwoRows;
    model->start();
    EXPECT_FALSE(model->running());
    // The whole queue is marked before the first item is tried, so the second and third items are
    // queued even though the first failed before its download was pressed.
    EXPECT_EQ(statuses(), (QStringList{status::needsCheck, status::queued, status::queued}));
    EXPECT_EQ(model->message(), halted(u"選択した項目を確認できないため停止しました。"_s));
    EXPECT_TRUE(app.downloadPresses().empty());
}

TEST_F(Run, ASheetStillOpenBeforeTheNextItemStopsItWaiting) {
    prepare(2);
    model->start();
    // Right after the first file is found, an alert appears.
    app.afterReads(sim::Part::DocumentWindow, "AXURL", 1, [&] { app.showAlert("Disk"); });
    runToEnd();
    // The alert comes too late to affect item one, whose file was already found. Item two is never
    // begun, so it stays queued and does not become needsCheck.
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::queued}));
    EXPECT_EQ(model->message(), halted(u"Sportscodeのダウンロード画面が閉じていません。"_s));
}

TEST_F(Run, TimeLimitsStopOnTheFirstTickPastThem) {
    struct Case {
        const char* name;
        std::function<void(sim::Faults&)> fault;
        // Seconds, counted from a moment within the item's first six (its four-second transfer
        // and the tick that presses open).
        double limit;
        QString reason;
    };
    const Case cases[] = {
        {"never seen", [](sim::Faults& f) { f.sheetDelaySeconds = sim::never; }, 45,
         u"ダウンロードの開始を確認できません。"_s},
        {"stalled", [](sim::Faults& f) { f.stallAt = 0.1; }, 600,
         u"10分間、進捗が変化していません。通信状態を確認してください。"_s},
        {"open never enabled", [](sim::Faults& f) { f.openDelaySeconds = sim::never; }, 600,
         u"取得後の処理を確認してください。"_s},
        {"sheet never closes", [](sim::Faults& f) { f.sheetCloseDelaySeconds = sim::never; }, 30,
         u"完了後の画面を閉じられません。保存先などの確認画面があれば操作してください。"_s},
        {"file never shows", [](sim::Faults& f) { f.fileDelaySeconds = sim::never; }, 30,
         u"保存ファイルを特定できないため、拡張子を隠す設定が未完了です。Sportscodeで保存先を確認してください。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's fault, which would otherwise still be active and could end
        // this run first.
        app.faults() = {};
        c.fault(app.faults());
        const QString id = app.addItem(simItem(c.name, "", "", "mov", 4.0));
        load();
        model->select(id, true);
        const auto startedAt = clock.now();
        model->start();
        ASSERT_TRUE(model->running());
        runToEnd();
        EXPECT_EQ(model->message(), halted(c.reason));
        EXPECT_EQ(film(id).status, status::needsCheck);
        // The first 1.5-second tick past the limit stops the run, not a later one.
        const double elapsed = secondsBetween(startedAt, clock.now());
        // Ticks fall on multiples of 1.5 seconds. For the missing file, the press comes at 4.5; at
        // 34.5 exactly 30 seconds have passed, which is still allowed, and the tick at 36.0 stops
        // the run. That lies between the bounds of 30 and 37.5.
        EXPECT_GT(elapsed, c.limit);
        EXPECT_LE(elapsed, c.limit + 6.0 + 1.5);
        // A stopped item keeps its tick, so without this it could join the next case's run.
        model->select(id, false);
        app.removeItem(id);
        app.quit(); // drops the transfer and its sheet
        app.launch();
    }
}

TEST_F(Run, TheStartLimitIsStrictlyGreaterThan45Seconds) {
    prepare(1);
    app.faults().sheetDelaySeconds = sim::never;
    model->start();
    // A single tick exactly on the limit must keep the run going; one millisecond more ends it.
    tickAfter(45.0);
    EXPECT_TRUE(model->running());
    tickAfter(0.001);
    EXPECT_FALSE(model->running());
}

TEST_F(Run, ASlowlyMovingValueNeverStalls) {
    prepare(1);
    app.removeItem(ids[0]);
    // At this length each tick moves the progress by only 0.00000015. The 1000 ticks below cover
    // 1500 seconds, well past the 600-second stall limit, so even so small a change must count as
    // movement.
    const QString id = app.addItem(simItem("Slow", "", "", "mov", 1e7));
    load();
    model->select(id, true);
    model->start();
    for (int i = 0; i < 1000; ++i)
        tickAfter(1.5);
    EXPECT_TRUE(model->running());
    EXPECT_GT(model->progress(), 0);
}

TEST_F(Run, TheFileAt25SecondsFinishesAndAt31SecondsStops) {
    prepare(1);
    app.faults().fileDelaySeconds = 25;
    model->start();
    runToEnd();
    EXPECT_EQ(film(ids[0]).status, status::finished);

    // The second run uses the same item, which shows that a finished item can be ticked and
    // fetched again.
    app.faults().fileDelaySeconds = 31;
    model->select(ids[0], true);
    model->start();
    // Until the open control is pressed.
    ASSERT_TRUE(tickUntil([&] { return model->message() == u"取得完了を確認しています…"_s; }));
    for (int i = 0; i < 20; ++i)
        tickAfter(1.5); // 30 seconds after the press: not yet too long
    EXPECT_TRUE(model->running());
    EXPECT_EQ(model->message(), u"拡張子を隠すため、保存したファイルの表示を待っています…"_s);
    // Now 30.5 seconds after the press: over the 30-second limit, but short of the 31-second
    // delay, so it is the limit that ends the run and not the file.
    tickAfter(0.5);
    EXPECT_EQ(
        model->message(),
        halted(
            u"保存ファイルを特定できないため、拡張子を隠す設定が未完了です。Sportscodeで保存先を確認してください。"_s));
}

TEST_F(Run, WhatTheSheetShowsCanStopTheRun) {
    struct Case {
        const char* name;
        std::function<void(sim::Faults&)> fault;
        QString reason;
    };
    const Case cases[] = {
        {"another title", [](sim::Faults& f) { f.sheetTitle = "Match 9"; },
         u"別の項目のダウンロードが検出されました。"_s},
        {"an alert", [](sim::Faults& f) { f.alertAt = 0.5; },
         u"Sportscodeに確認画面が表示されています。内容を確認してください。"_s},
        {"a failure text",
         [](sim::Faults& f) {
             f.failAt = 0.3;
             // The text shown on the sheet is itself expected as the reason for the stop, so it
             // must be passed on unchanged.
             f.failureText = u"ダウンロードに失敗しました"_s;
         },
         u"ダウンロードに失敗しました"_s},
        {"the sheet closes early", [](sim::Faults& f) { f.closeAt = 0.5; },
         u"完了を確認する前に進捗画面が閉じられました。対象ファイルを確認してください。"_s},
        {"two files", [](sim::Faults& f) { f.twoFiles = true; },
         u"保存先が複数見つかりました。拡張子の設定を確認してください。"_s},
    };
    // The second item is there to show that a fault in the first stops the run before the next one
    // is begun.
    prepare(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.faults() = {};
        c.fault(app.faults());
        model->select(ids[0], true);
        model->select(ids[1], true);
        model->start();
        ASSERT_TRUE(model->running());
        // 100 ticks are 150 seconds, so a fault that went unnoticed could not run on to the
        // 600-second stall limit.
        runToEnd(100);
        EXPECT_EQ(model->message(), halted(c.reason));
        EXPECT_EQ(film(ids[0]).status, status::needsCheck);
        EXPECT_EQ(film(ids[1]).status, status::queued);
        app.quit(); // drops the transfer and its sheets
        app.launch();
    }
}

TEST_F(Run, AClipCountOnTheSheetTitleIsNoOtherItem) {
    prepare(1);
    // The extra count after the title is accepted, while "Match 9" in the table above is taken for
    // another item.
    app.faults().sheetTitle = "Match 1 (12 clips)";
    model->start();
    runToEnd();
    EXPECT_EQ(film(ids[0]).status, status::finished);
}

TEST_F(Run, AVanishedRowStopsWithItsTitle) {
    prepare(2);
    // Removed after the load, so the model still lists the item and finds it gone only when its
    // turn comes, after item one has finished.
    app.removeItem(ids[1]);
    model->start();
    runToEnd();
    EXPECT_EQ(model->message(),
              halted(u"対象項目が一覧にありません。一覧を読み直してください：Match 2"_s));
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::needsCheck}));
}

TEST_F(Run, TheRealTimerTicksOnItsOwn) {
    prepare(1);
    model->start();
    clock.advance(5); // the transfer is complete; the next tick presses open
    // Created after the start, so the messages of the start itself are not counted and the wait
    // can end only on a later one.
    QSignalSpy messages(model.get(), &QueueModel::messageChanged);
    // Waits up to five real seconds while the event loop runs. The manual clock stands still
    // meanwhile, so the change must come from the model's own timer.
    ASSERT_TRUE(messages.wait(5000));
    EXPECT_EQ(model->message(), u"取得完了を確認しています…"_s);
}

// The run's timer goes with the model: nothing reaches the application once the model is gone,
// however long the event loop runs on (longer than the 1.5-second tick interval here).
TEST_F(Run, NoTickOutlivesTheModel) {
    prepare(1);
    model->start();
    model.reset();
    // Cleared once the model is gone, so requests made by the run before that do not count.
    app.tree().resetCounters();
    QElapsedTimer waited;
    waited.start();
    // Measured in real time, as the manual clock would not let a leftover timer fire.
    waitUntil(QStringLiteral("two seconds to pass"), [&] { return waited.hasExpired(2000); });
    EXPECT_EQ(app.tree().totalRequests(), 0);
}

} // namespace
