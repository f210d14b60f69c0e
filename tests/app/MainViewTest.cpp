/*
 * Checks the parts of the window around the list: the step cards, the load button, the team and
 * guidance texts, the warning and error lines, and the images. The tests change a fake queue and a
 * fake updater and read the result from the controls, found by object name. Property changes show
 * at once, but positions are read only after settle, since layouts place their items when the
 * window is polished.
 */
#include "Brand.h"
#include "ViewFixture.h"

#include <QColor>
#include <QQmlEngine>

namespace pelorin::testing {
namespace {

// Takes the colour by value, so the shared Brand colour stays as it is. alpha runs from 0 to 1.
QColor faded(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

using MainView = ViewFixture;

TEST_F(MainView, FlowStepsFollowTheQueuesStep) {
    const QColor pendingFill = faded(Brand::gold, 0.15);
    const QColor pendingStroke = faded(Brand::gold, 0.34);
    // A step already passed shows a tick in place of its number; the current and later ones keep
    // theirs. At step 2 the cards read ✓, 2, 3.
    const struct {
        int step;
        QString badges[3];
    } cases[] = {
        {1, {"1", "2", "3"}},
        {2, {"✓", "2", "3"}},
        {3, {"✓", "✓", "3"}},
    };
    show();
    for (const auto& c : cases) {
        queue.set(&FakeQueue::step, c.step);
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(::testing::Message() << "step " << c.step << ", card " << n);
            QQuickItem* card = item(QStringLiteral("flowStep%1").arg(n));
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->property("badgeText").toString(), c.badges[n - 1]);
            // Red marks the current card alone. A passed card has the same faded gold as one still
            // to come, so at step 3 cards 1 and 2 differ from a pending card only by their ticks.
            const bool active = n == c.step;
            const QColor fill = card->property("badgeFill").value<QColor>();
            const QColor stroke = card->property("stroke").value<QColor>();
            EXPECT_EQ(fill.rgba(), (active ? Brand::red : pendingFill).rgba());
            EXPECT_EQ(stroke.rgba(), (active ? Brand::red : pendingStroke).rgba());
            // What is drawn is what the card computed.
            QQuickItem* badge = findItem(card, QStringLiteral("badge"));
            ASSERT_NE(badge, nullptr);
            EXPECT_EQ(badge->property("color").value<QColor>().rgba(), fill.rgba());
        }
    }
}

TEST_F(MainView, LoadButtonLabelAndEnabledState) {
    // Loading is the one state that changes the label; a run or an installation disables the
    // button and leaves its text.
    const struct {
        bool running, loading, installing;
        QString label;
        bool enabled;
    } cases[] = {
        {false, false, false, "① 一覧を読み込む", true},
        {false, true, false, "読み込み中…", false},
        {true, false, false, "① 一覧を読み込む", false},
        {false, false, true, "① 一覧を読み込む", false},
    };
    show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + (c.running ? " running" : "") +
                     (c.installing ? " installing" : ""));
        // All three flags are set for each case, so nothing carries over from the case before.
        queue.set(&FakeQueue::running, c.running);
        queue.set(&FakeQueue::loading, c.loading);
        updater.set(&FakeUpdater::installing, c.installing);
        EXPECT_EQ(text("loadButton"), c.label);
        EXPECT_EQ(enabled("loadButton"), c.enabled);
        EXPECT_TRUE(enabled("allowButton"));
    }
    // The last case left installing on. The flags are cleared before the load button is pressed,
    // so that its click comes from a state in which it is enabled.
    QMetaObject::invokeMethod(item("allowButton"), "clicked");
    queue.set(&FakeQueue::loading, false);
    queue.set(&FakeQueue::running, false);
    updater.set(&FakeUpdater::installing, false);
    QMetaObject::invokeMethod(item("loadButton"), "clicked");
    EXPECT_EQ(queue.calls, QStringList({"allow", "load"}));
}

TEST_F(MainView, BeforeAnyLoadShowsTheUnconnectedLibrary) {
    queue.guidance = "SportscodeでTeam Libraryを開き、右の「① 一覧を読み込む」を押してください。";
    show();
    EXPECT_EQ(text("teamLabel"), "未接続");
    EXPECT_EQ(text("selectedCountText"), "0");
    EXPECT_EQ(text("filmCountText"), "選択 / 0件");
    EXPECT_EQ(text("guidanceText"), queue.guidance);
    EXPECT_EQ(item("guidanceIcon")->property("name").toString(), "arrow-turn-down-right");

    // The icon follows the running flag even though the guidance text has not changed.
    queue.set(&FakeQueue::running, true);
    EXPECT_EQ(item("guidanceIcon")->property("name").toString(), "arrow-down-circle");
}

TEST_F(MainView, NoteLineShowsTheWarningInsteadOfTheFixedText) {
    show();
    const QString fixed = "映像・プレイリストを、Sportscodeに表示される順番で処理します。";
    EXPECT_EQ(text("noteLine"), fixed);
    queue.set(&FakeQueue::warning, "同じIDの項目が2件あります。");
    EXPECT_EQ(text("noteLine"), "同じIDの項目が2件あります。");
    // An empty warning stands for none, and the fixed text returns.
    queue.set(&FakeQueue::warning, "");
    EXPECT_EQ(text("noteLine"), fixed);
}

TEST_F(MainView, ConfigurationErrorLineOnlyWhileThereIsOne) {
    for (int i = 0; i < 30; ++i)
        queue.films << Film(QString::number(i), "Title", "2024/01/01", "映像");
    items->refresh();
    show();
    EXPECT_FALSE(visible("configError"));
    // The text and the flag are separate properties, so both must be set; with the text first, it
    // is already there when the flag turns on.
    updater.set(&FakeUpdater::configurationError, "更新の初期化に失敗しました：鍵がありません");
    updater.set(&FakeUpdater::hasConfigurationError, true);
    EXPECT_TRUE(visible("configError"));
    EXPECT_EQ(text("configError"), "更新の初期化に失敗しました：鍵がありません");
    EXPECT_EQ(item("configError")->property("color").value<QColor>().rgb(), Brand::orange.rgb());
    // It takes its place below the footer.
    settle();
    // Scene coordinates make items with different parents comparable. y grows downwards, so a
    // greater value lies lower in the window.
    const auto top = [&](const char* name) { return item(name)->mapToScene({0, 0}).y(); };
    EXPECT_GT(top("configError"), top("updateCheckButton"));
}

TEST_F(MainView, SaveFailureLineOnlyWhileThereIsOneAndBesideTheMessage) {
    queue.message = "選択した項目のダウンロードが完了しました。";
    show();
    EXPECT_FALSE(visible("saveError"));
    queue.set(&FakeQueue::saveError,
              "一覧を保存できませんでした：/data/queue.json：No space left on device");
    EXPECT_TRUE(visible("saveError"));
    EXPECT_EQ(text("saveError"),
              "一覧を保存できませんでした：/data/queue.json：No space left on device");
    // The failure has a line of its own and must not push out the message about the run.
    EXPECT_EQ(text("messageText"), "選択した項目のダウンロードが完了しました。");
    EXPECT_EQ(item("saveError")->property("color").value<QColor>().rgb(), Brand::orange.rgb());
    settle();
    const auto top = [&](const char* name) { return item(name)->mapToScene({0, 0}).y(); };
    EXPECT_GT(top("saveError"), top("updateCheckButton"));
    // There is no separate flag here, unlike the configuration error: emptying the text is enough
    // to hide the line.
    queue.set(&FakeQueue::saveError, "");
    EXPECT_FALSE(visible("saveError"));
}

TEST_F(MainView, ConfigurationErrorFoundWhileTheWindowOpensTakesItsPlace) {
    // The updater reports a failed start from the start-up task, as the window appears.
    QObject::connect(&updater, &QObject::destroyed, [] {});
    show();
    // Hidden again so that the next show emits visibleChanged(true), which is the moment the error
    // has to arrive.
    window->hide();
    QObject::connect(window.get(), &QWindow::visibleChanged, &updater, [this](bool shown) {
        if (shown) {
            updater.set(&FakeUpdater::configurationError, "更新の初期化に失敗しました：x");
            updater.set(&FakeUpdater::hasConfigurationError, true);
        }
    });
    // The handler sets the error from within this call, so the line turns up while the window is
    // opening and must still be given its place below the footer.
    window->show();
    settle();
    const auto top = [&](const char* name) { return item(name)->mapToScene({0, 0}).y(); };
    EXPECT_GT(top("configError"), top("updateCheckButton"));
}

TEST_F(MainView, ImagesAreLeftOutWhenTheirResourcesAreMissing) {
    show();
    EXPECT_TRUE(visible("logo"));
    EXPECT_TRUE(visible("pattern"));
    // The view is built anew by the second show, with the engine kept. The pointer is cleared
    // because the object it named is gone.
    delete view;
    view = nullptr;

    Brand* brand = engine->singletonInstance<Brand*>(qmlTypeId("Pelorin", 1, 0, "Brand"));
    ASSERT_NE(brand, nullptr);
    // An unknown name gives an empty result, not an address that leads nowhere.
    EXPECT_TRUE(brand->image("Nowhere").isEmpty());
    // Set on the engine's own Brand object, which the next view shares, and before that view is
    // built.
    brand->setImageFolder(":/nowhere");
    show();
    EXPECT_FALSE(visible("logo"));
    EXPECT_FALSE(visible("pattern"));
}

} // namespace
} // namespace pelorin::testing
