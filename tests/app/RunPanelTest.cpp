/*
 * Checks the lower part of the window: the start and stop buttons, the progress line, the message
 * and the footer with its version, update and setting controls. Each test puts a fake queue or
 * updater into a state and compares what is shown and enabled, then sends the controls' signals
 * and looks at what reached the fakes. Signals sent this way skip the enabled state, so whether a
 * control can be used is checked separately.
 */
#include "ProgramVersion.h"
#include "ViewFixture.h"

using namespace Qt::StringLiterals;

namespace pelorin::testing {
namespace {

using RunPanel = ViewFixture;

TEST_F(RunPanel, StartButtonCountsTicksAndNeedsALoadedListAndNoStartUnderWay) {
    queue.films = {Film("a", "A", "", "", true), Film("b", "B", "", "", true)};
    items->refresh();
    show();
    // Ticks are counted before a load as well; only the button's enabled state waits for the list.
    EXPECT_EQ(text("startButton"), "③ ダウンロード開始（2件）");
    EXPECT_FALSE(enabled("startButton")) << "restored ticks cannot run before a load";

    queue.set(&FakeQueue::loaded, true);
    EXPECT_TRUE(enabled("startButton"));
    queue.set(&FakeQueue::starting, true);
    EXPECT_FALSE(enabled("startButton")) << "a second press while start's checks are out";
    queue.set(&FakeQueue::starting, false);
    EXPECT_TRUE(enabled("startButton"));
    QMetaObject::invokeMethod(item("startButton"), "clicked");
    // One entry: turning starting on and off did not itself start anything.
    EXPECT_EQ(queue.calls, QStringList{"start"});

    // The list is still loaded here, so it is the lack of ticks that disables the button.
    queue.setFilms({Film("a", "A", "", "")});
    EXPECT_EQ(text("startButton"), "③ ダウンロード開始（0件）");
    EXPECT_FALSE(enabled("startButton"));
}

TEST_F(RunPanel, ButtonsAndProgressFollowTheRun) {
    // The second case has a stop reserved with no run, and must look the same as the first. The
    // empty labels belong to cases without a run and are not compared.
    const struct {
        bool running, stopAfterCurrent;
        bool progressShown, startShown;
        QString stopLabel;
        bool stopEnabled;
    } cases[] = {
        {false, false, false, true, "", false},
        {false, true, false, true, "", false},
        {true, false, true, false, "この1件が終わったら停止", true},
        {true, true, true, false, "停止予約済み", false},
    };
    queue.loaded = true;
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.running << c.stopAfterCurrent);
        queue.set(&FakeQueue::running, c.running);
        queue.set(&FakeQueue::stopAfterCurrent, c.stopAfterCurrent);
        EXPECT_EQ(visible("progressLine"), c.progressShown);
        EXPECT_EQ(visible("progressBar"), c.progressShown);
        // The start button and the progress give way to each other: exactly one of them is shown
        // in each case.
        EXPECT_EQ(visible("startButton"), c.startShown);
        EXPECT_EQ(visible("stopAfterButton"), c.running);
        EXPECT_EQ(visible("haltButton"), c.running);
        if (c.running) {
            EXPECT_EQ(text("stopAfterButton"), c.stopLabel);
            EXPECT_EQ(enabled("stopAfterButton"), c.stopEnabled);
            EXPECT_TRUE(enabled("haltButton"));
        }
    }
}

TEST_F(RunPanel, StopButtonsAskTheModel) {
    queue.loaded = true;
    queue.running = true;
    show();
    QMetaObject::invokeMethod(item("stopAfterButton"), "clicked");
    // Reserving a stop sets a property of the model and adds nothing to calls, so the halt below
    // is the only entry there. The reservation disables its own button, but an immediate halt
    // stays possible.
    EXPECT_TRUE(queue.stopAfterCurrent);
    EXPECT_EQ(text("stopAfterButton"), "停止予約済み");
    EXPECT_FALSE(enabled("stopAfterButton"));
    EXPECT_TRUE(enabled("haltButton"));

    QMetaObject::invokeMethod(item("haltButton"), "clicked");
    EXPECT_EQ(queue.calls, QStringList{"stop"});
}

TEST_F(RunPanel, PercentageTruncatesTowardZero) {
    // 0.999 gives 99.9 and shows 99%, so 100% appears only once the progress reaches 1. At the
    // other end 0.0049 gives 0.49 and shows 0%.
    const struct {
        double progress;
        QString shown;
    } cases[] = {{0, "0%"}, {0.5, "50%"}, {0.999, "99%"}, {1, "100%"}, {0.0049, "0%"}};
    // The progress line is shown only during a run.
    queue.running = true;
    queue.activeTitle = "第3節 ハイライト";
    show();
    EXPECT_EQ(text("activeTitle"), "第3節 ハイライト");
    for (const auto& c : cases) {
        queue.set(&FakeQueue::progress, c.progress);
        EXPECT_EQ(text("percentage"), c.shown) << c.progress;
        // The bar takes the exact value; the truncation is for the text alone.
        EXPECT_DOUBLE_EQ(item("progressBar")->property("value").toDouble(), c.progress);
    }
}

TEST_F(RunPanel, MessageLineShowsTheModelsText) {
    queue.message = "SportscodeのTeam Libraryを開き、「一覧を読み込む」を押してください。";
    show();
    EXPECT_EQ(text("messageText"), queue.message);
    queue.set(&FakeQueue::message, "12件を読み込みました。");
    EXPECT_EQ(text("messageText"), "12件を読み込みました。");
}

TEST_F(RunPanel, FooterShowsTheBuildsVersion) {
    show();
    EXPECT_EQ(text("versionText"), "v" + version);
    // With an empty version the comparison above would pass on a bare "v".
    EXPECT_FALSE(version.isEmpty());
}

TEST_F(RunPanel, UpdateControlsInTheFooter) {
    // All three conditions must hold: the updater can check, no run is going on and no list is
    // being loaded. Each later case breaks one of them.
    const struct {
        bool canCheck, running, loading, enabled;
    } cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.canCheck << c.running << c.loading);
        updater.set(&FakeUpdater::canCheck, c.canCheck);
        queue.set(&FakeQueue::running, c.running);
        queue.set(&FakeQueue::loading, c.loading);
        EXPECT_EQ(enabled("updateCheckButton"), c.enabled);
    }
    // The last case left loading on, so both flags are cleared before the press.
    queue.set(&FakeQueue::running, false);
    queue.set(&FakeQueue::loading, false);
    QMetaObject::invokeMethod(item("updateCheckButton"), "clicked");
    EXPECT_EQ(updater.checks, 1);

    // The check box follows the setting both ways.
    QQuickItem* box = item("autoCheckBox");
    updater.set(&FakeUpdater::automaticallyChecks, true);
    EXPECT_TRUE(box->property("checked").toBool());
    // toggle changes the box from code, which does not emit toggled as a user's click would, so
    // the signal is sent separately to bring the new state to the updater.
    QMetaObject::invokeMethod(box, "toggle");
    QMetaObject::invokeMethod(box, "toggled");
    EXPECT_FALSE(updater.automaticallyChecks);
    EXPECT_TRUE(enabled("autoCheckBox"));
}

// The box beside it follows its setting both ways, during a run too.
TEST_F(RunPanel, DocumentClosingBoxInTheFooter) {
    show();
    QQuickItem* closing = item("closeDocumentsBox");
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->property("text").toString(), u"保存後に書類ウインドウを閉じる"_s);
    queue.set(&FakeQueue::closesDocuments, true);
    EXPECT_TRUE(closing->property("checked").toBool());
    // The run starts before the box is toggled: unlike the update button, this setting may be
    // changed while items are being saved.
    queue.set(&FakeQueue::running, true);
    QMetaObject::invokeMethod(closing, "toggle");
    QMetaObject::invokeMethod(closing, "toggled");
    EXPECT_FALSE(queue.closesDocuments);
    EXPECT_TRUE(enabled("closeDocumentsBox"));
}

// The setting that starts a stopped run again by itself sits beside it; while such a run waits,
// the line under the message says when, and the stop button ends the wait.
TEST_F(RunPanel, ResumeBoxAndTheWaitingLine) {
    queue.loaded = true;
    show();
    QQuickItem* box = item("resumeBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("text").toString(), u"停止後に自動で再開"_s);
    QMetaObject::invokeMethod(box, "toggle");
    QMetaObject::invokeMethod(box, "toggled");
    EXPECT_TRUE(queue.resumesAutomatically);
    // The box was just toggled by hand, and a later change in the model must still show in it.
    queue.set(&FakeQueue::resumesAutomatically, false);
    EXPECT_FALSE(box->property("checked").toBool());

    EXPECT_FALSE(visible("resumeText"));
    EXPECT_FALSE(visible("haltButton"));
    const QString line = u"Sportscodeの応答を待っています。自動で再開します（1/3回目、あと15秒）"_s;
    // The text and the waiting flag are separate, and the line is set before the flag that
    // announces the wait.
    queue.set(&FakeQueue::resumeNotice, line);
    queue.set(&FakeQueue::resumeWaiting, true);
    EXPECT_TRUE(visible("resumeText"));
    EXPECT_EQ(text("resumeText"), line);
    // No run is going on here, so it is the wait alone that shows the halt button, and pressing it
    // sends the same stop as during a run.
    ASSERT_TRUE(visible("haltButton"));
    QMetaObject::invokeMethod(item("haltButton"), "clicked");
    EXPECT_EQ(queue.calls, QStringList{u"stop"_s});
}

} // namespace
} // namespace pelorin::testing
