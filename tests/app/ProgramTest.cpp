/*
 * Runs the whole program through its window, from loading the list to a finished or halted
 * download. Presses, clicks and keys go to the real controls, the real model passes them to the
 * driver, and the driver works on a simulated Sportscode. Driver calls return from another thread,
 * so each action ends in settle, which waits for them before anything is checked. Time in a run
 * moves only when a test advances the clock and calls tick.
 */
#include "App.h"
#include "Brand.h"
#include "Engine.h"
#include "HeadlessPrompts.h"
#include "QueueModelProbe.h"
#include "Sportscode.h"
#include "ViewFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace pelorin::testing {
namespace {

// The whole road through the window: the real model and driver against the simulated
// application on a manual clock; the run's ticks are called directly instead of waited for.
class Program : public ::testing::Test {
protected:
    // The order of these members matters: sportscode is given the clock and the downloads path, so
    // both must be built before it and destroyed after it.
    QTemporaryDir data;
    QTemporaryDir downloads;
    ManualClock clock;
    sim::Sportscode sportscode{clock, downloads.path()};
    XattrExtensionFlag flag;
    update::HeadlessPrompts prompts;
    std::unique_ptr<PelorinApp> app;
    QQmlEngine engine;
    // Borrowed from showWindow; nothing here deletes it.
    QQuickWindow* window = nullptr;

    void SetUp() override {
        sim::Library library;
        library.team = "Hakuto RFC";
        // Row 0 is a film and row 1 a playlist. The tests name rows by these positions.
        library.items = {sim::Item("vs 東海大学 前半", "2024/04/06"),
                         sim::Item("Defence Review (12 clips)", "2024/04/22", "プレイリスト")};
        sportscode.load(library);
        app = std::make_unique<PelorinApp>(
            std::make_unique<QueueModel>(SCUI(sportscode.platform(), flag), clock, data.path()),
            std::make_unique<AppUpdater>(prompts));
        prepareEngine(engine);
        window = app->showWindow(engine);
        ASSERT_NE(window, nullptr);
        settle();
    }
    // Done here because members go in reverse order: left to that, the engine would be destroyed
    // before the app that showed its window.
    void TearDown() override { app.reset(); }

    // Also lets the run's driver calls come back from their thread.
    void settle() {
        // Events run first, so that driver calls they start are counted by the wait below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil(QStringLiteral("the driver calls to come back"),
                              [&] { return pendingDriverCalls(*app->queue()) == 0; }));
        QQuickTest::qWaitForPolish(window, 1000);
    }
    QQuickItem* item(const QString& name) { return findItem(window->contentItem(), name); }
    // row is a position in the model's films, not on the screen, so a search does not shift it.
    // The delegate is found by its id, since the order of child items need not be the order of the
    // rows. Null if the row is not shown.
    QQuickItem* inRow(int row, const QString& name) {
        auto* list = item("itemList");
        auto* content = list->property("contentItem").value<QQuickItem*>();
        const QString id = app->queue()->films().at(row).id;
        for (QQuickItem* child : content->childItems())
            if (child->isVisible() && child->property("filmId").toString() == id)
                return findItem(child, name);
        return nullptr;
    }
    QString chip(int row) {
        QQuickItem* text = inRow(row, "chipText");
        return text ? text->property("text").toString() : QString();
    }
    void press(const QString& button) {
        QQuickItem* b = item(button);
        // clicked is sent directly and would reach the handler of a disabled button too, hence
        // this check first.
        ASSERT_TRUE(b && b->isEnabled()) << button.toStdString();
        QMetaObject::invokeMethod(b, "clicked");
        settle();
    }
    void clickBox(int row) {
        QQuickItem* box = inRow(row, "check");
        ASSERT_NE(box, nullptr);
        const QPointF centre = box->mapToScene({box->width() / 2, box->height() / 2});
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        settle();
    }
    void key(Qt::Key key) {
        QTest::keyClick(window, key);
        settle();
    }
    // Tabs forward until the named control has the focus; false when it is never reached.
    bool tabTo(const QString& name) {
        // The first Tab is pressed before looking, so a control that already has the focus is
        // found only after a full round. The limit ends the search when the name is not in the
        // round.
        for (int i = 0; i < 40; ++i) {
            key(Qt::Key_Tab);
            const QQuickItem* focused = window->activeFocusItem();
            if (focused && focused->objectName() == name)
                return true;
        }
        return false;
    }
    // Waits for the snapshot's worker, not for time.
    void waitForLoad() {
        // Also passes at once if no load ever began, so the tests assert loaded() afterwards.
        EXPECT_TRUE(
            waitUntil(QStringLiteral("the load to end"), [&] { return !app->queue()->loading(); }));
        settle();
    }
};

TEST_F(Program, LoadTickAndDownloadShowEveryStatus) {
    press("loadButton");
    waitForLoad();
    ASSERT_TRUE(app->queue()->loaded()) << app->queue()->message().toStdString();
    EXPECT_EQ(item("teamLabel")->property("text").toString(), "Hakuto RFC");
    EXPECT_EQ(chip(0), "未選択");

    clickBox(0);
    EXPECT_EQ(chip(0), "選択済み");
    EXPECT_EQ(item("startButton")->property("text").toString(), "③ ダウンロード開始（1件）");

    press("startButton");
    EXPECT_EQ(chip(0), "取得中");
    EXPECT_FALSE(inRow(1, "check")->isEnabled());
    EXPECT_TRUE(item("progressBar")->isVisible());

    // Each round moves the clock by 1.5, so a run gets at most 60 on the simulated clock before
    // the assertion below fails it.
    for (int i = 0; i < 40 && app->queue()->running(); ++i) {
        clock.advance(1.5);
        app->queue()->tick();
        settle();
    }
    ASSERT_FALSE(app->queue()->running()) << app->queue()->message().toStdString();
    EXPECT_EQ(chip(0), "完了・拡張子非表示");
    EXPECT_EQ(inRow(0, "chipText")->property("color").value<QColor>().rgb(), Brand::green.rgb());
    EXPECT_FALSE(inRow(0, "check")->property("checked").toBool()) << "a finished item is unticked";
    EXPECT_EQ(chip(1), "未選択");
    EXPECT_EQ(item("messageText")->property("text").toString(),
              "選択した項目のダウンロードが完了しました。");
    EXPECT_TRUE(item("startButton")->isVisible());
}

// The whole road with the keyboard alone: every control reached by Tab and worked by a key.
TEST_F(Program, TheWholeRoadByKeyboardAlone) {
    QueueModel& queue = *app->queue();
    ASSERT_TRUE(tabTo("loadButton"));
    key(Qt::Key_Space);
    waitForLoad();
    ASSERT_TRUE(queue.loaded()) << queue.message().toStdString();

    ASSERT_TRUE(tabTo("searchField"));
    for (const char c : std::string_view("Defence"))
        QTest::keyClick(window, c);
    settle();
    EXPECT_EQ(queue.query(), "Defence");
    EXPECT_EQ(queue.visible().size(), 1);

    // The search has left one row, so the first check box reached belongs to the playlist, row 1
    // of the model.
    ASSERT_TRUE(tabTo("check"));
    key(Qt::Key_Space);
    EXPECT_EQ(queue.selectedCount(), 1);
    EXPECT_TRUE(queue.films().at(1).selected);

    ASSERT_TRUE(tabTo("startButton"));
    key(Qt::Key_Return);
    ASSERT_TRUE(queue.running()) << queue.message().toStdString();
    EXPECT_EQ(chip(1), "取得中");

    // A stop after the current item leaves the run going, so the halt button can still be reached.
    ASSERT_TRUE(tabTo("stopAfterButton"));
    key(Qt::Key_Space);
    EXPECT_TRUE(queue.stopAfterCurrent());
    EXPECT_EQ(item("stopAfterButton")->property("text").toString(), "停止予約済み");

    ASSERT_TRUE(tabTo("haltButton"));
    // Return, Enter and Space are each used on some button along the way.
    key(Qt::Key_Enter);
    EXPECT_FALSE(queue.running());
    EXPECT_EQ(queue.message(), "ユーザー操作により停止。 自動操作を停止しました。"
                               "Sportscode側の取得は自動キャンセルしません。");
    // The halted item asks to be looked at, since Sportscode may go on fetching it, as the message
    // says.
    EXPECT_EQ(chip(1), "要確認");

    // The halt button had the focus when the run ended; Tab must still find its way on from there.
    EXPECT_TRUE(tabTo("updateCheckButton"));
}

} // namespace
} // namespace pelorin::testing
