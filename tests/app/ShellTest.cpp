/*
 * Tests the window together with what the application wires around it: the start-up task that
 * starts the updater and links it to the model, the menu command, the permission check on
 * activation and the suggested export path. The first two tests run the real model and updater in
 * PelorinApp, with a counting framework in place of the update framework. The next two load the
 * window's QML directly over the fakes, so that each state can be set by hand. The last calls a
 * path function alone.
 */
#include "App.h"
#include "Brand.h"
#include "Engine.h"
#include "Fakes.h"
#include "HeadlessPrompts.h"
#include "ViewFixture.h"
#include "ax/MemoryTree.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace pelorin::testing {
namespace {

// A framework whose updater only counts its starts and notes whether the model already
// knew the updater at that moment.
struct CountingFramework {
    // Counts attempts, so a start that throws is included.
    int starts = 0;
    bool fails = false;
    bool linkedAtStart = false;
    // Not owned, and null unless the test sets it; linkedAtStart then stays false.
    QueueModel* model = nullptr;

    struct Updater final : update::Updater {
        // Points back to the framework, which must therefore outlive every controller its factory
        // makes. The tests ensure this by declaring the framework before the updater or the app.
        CountingFramework* owner;
        explicit Updater(CountingFramework* o)
            : owner(o) {}
        void start() override {
            ++owner->starts;
            // Stands for a framework that cannot start. The throw leaves linkedAtStart untouched,
            // and its message is the text the window is expected to show.
            if (owner->fails)
                throw DomainError("Test", 1, "起動できません。");
            owner->linkedAtStart = owner->model && owner->model->updater() != nullptr;
        }
        bool automaticallyChecksForUpdates() const override { return false; }
        void setAutomaticallyChecksForUpdates(bool) override {}
        bool canCheckForUpdates() const override { return true; }
        update::Subscription observeCanCheckForUpdates(std::function<void(bool)> f) override {
            // Reports the value once, during the subscription itself, and returns an empty
            // subscription because no further change will come.
            f(true);
            return {};
        }
        update::Subscription
        observeAutomaticallyChecksForUpdates(std::function<void(bool)> f) override {
            f(false);
            return {};
        }
    };
    struct Controller final : update::UpdateController {
        // Held by value, so the reference that updater() hands out is valid as long as the
        // controller is.
        Updater updater_;
        explicit Controller(CountingFramework* o)
            : updater_(o) {}
        update::Updater& updater() override { return updater_; }
        void checkForUpdates() override {}
    };

    update::ControllerFactory factory() {
        // Each call makes a new controller, but all of them write to the counters of this one
        // framework.
        return [this](update::UpdaterDelegate&) { return std::make_unique<Controller>(this); };
    }
};

TEST(Shell, StartUpTaskLinksModelAndUpdaterOnceHarmlesslyAgain) {
    QTemporaryDir folder;
    ax::MemoryTree platform;
    XattrExtensionFlag flag;
    SystemClock clock;
    update::HeadlessPrompts prompts;
    CountingFramework framework;
    auto model = std::make_unique<QueueModel>(SCUI(platform, flag), clock, folder.path());
    // Taken before the model is moved into the app. Moving the unique_ptr leaves the model at the
    // same address, so the pointer stays good while the app lives.
    framework.model = model.get();
    auto updater = std::make_unique<AppUpdater>(prompts, framework.factory());
    PelorinApp app(std::move(model), std::move(updater));

    QQmlEngine engine;
    prepareEngine(engine);
    QQuickWindow* window = app.showWindow(engine);
    ASSERT_NE(window, nullptr);
    // Lets the work queued by showing the window run before the counters and links are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->objectName(), "main");
    EXPECT_EQ(window->title(), "Pelorin");
    EXPECT_EQ(window->minimumWidth(), 860);
    // The view's 820 below the window's own menu bar.
    auto* menuBar = window->property("menuBar").value<QQuickItem*>();
    ASSERT_NE(menuBar, nullptr);
    // The menu bar takes its height from the window, so it is added: a bar 24 high makes the
    // minimum 844.
    EXPECT_EQ(window->minimumHeight(), 820 + int(menuBar->height()));
    EXPECT_EQ(framework.starts, 1);
    EXPECT_FALSE(framework.linkedAtStart) << "the link is set only after start";
    // The link goes both ways and is checked from each side. With the check above, this fixes the
    // order: start first, then link.
    EXPECT_EQ(app.queue()->updater(), app.updater());
    EXPECT_EQ(app.updater()->model(), app.queue());

    // Shown again: the task runs again without starting the framework twice.
    window->hide();
    // Hiding and showing sets the task off a second time; the count must stay 1 and the link must
    // stay in place.
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(framework.starts, 1);
    EXPECT_EQ(app.queue()->updater(), app.updater());
    QCoreApplication::processEvents(); // the framework's values arrive through the event loop
    EXPECT_TRUE(app.updater()->canCheck());
}

TEST(Shell, AFailedUpdaterStartShowsItsLineBelowTheFooter) {
    QTemporaryDir folder;
    ax::MemoryTree platform;
    XattrExtensionFlag flag;
    SystemClock clock;
    update::HeadlessPrompts prompts;
    CountingFramework framework;
    // Set before the window is shown, because the start-up task makes the one attempt that has to
    // fail.
    framework.fails = true;
    PelorinApp app(std::make_unique<QueueModel>(SCUI(platform, flag), clock, folder.path()),
                   std::make_unique<AppUpdater>(prompts, framework.factory()));
    QQmlEngine engine;
    prepareEngine(engine);
    QQuickWindow* window = app.showWindow(engine);
    ASSERT_NE(window, nullptr);
    QCoreApplication::processEvents();
    // Item positions are settled when the window is polished, so the comparison of heights below
    // needs this wait.
    QQuickTest::qWaitForPolish(window, 1000);
    QQuickItem* line = findItem(window->contentItem(), "configError");
    QQuickItem* button = findItem(window->contentItem(), "updateCheckButton");
    ASSERT_TRUE(line && button);
    // The line is a fixed beginning followed by the message of the exception thrown in start().
    EXPECT_EQ(line->property("text").toString(), "更新の初期化に失敗しました：起動できません。");
    EXPECT_TRUE(line->isVisible());
    // Scene coordinates grow downwards, so the larger y is the lower item.
    EXPECT_GT(line->mapToScene({0, 0}).y(), button->mapToScene({0, 0}).y());
}

TEST(Shell, MenuCommandFollowsTheUpdateButtonsRule) {
    // The order of declaration matters: the row model's function refers to the queue, and the
    // window, made last, is destroyed before everything it uses.
    FakeGround ground;
    FakeQueue queue(ground);
    FakeUpdater updater(ground);
    VisibleFilmsModel items([&] { return queue.visible(); });

    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(windowUrl)));
    // The objects are given at creation, so the window's bindings have them from the first
    // evaluation. The variants are spelled with the base types to match the window's typed
    // properties, yet QML still finds the fakes' own properties on the objects.
    std::unique_ptr<QObject> window(component.createWithInitialProperties(
        {{QStringLiteral("queue"), QVariant::fromValue<QueueModel*>(&queue)},
         {QStringLiteral("updater"), QVariant::fromValue<AppUpdater*>(&updater)},
         {QStringLiteral("items"), QVariant::fromValue(&items)}}));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    // PelorinApp is bypassed here, so the palette that the colour checks rely on is applied by
    // hand.
    applyPalette(*static_cast<QQuickWindow*>(window.get()));
    static_cast<QQuickWindow*>(window.get())->show();

    auto* command = window->findChild<QObject*>(QStringLiteral("updateCommand"));
    ASSERT_NE(command, nullptr);
    // Open, so that its items are drawn in the window with the window's colours.
    auto* menu = window->findChild<QObject*>(QStringLiteral("applicationMenu"));
    ASSERT_NE(menu, nullptr);
    QMetaObject::invokeMethod(menu, "open");
    EXPECT_EQ(command->property("text").toString(), "アップデートを確認…");

    const struct {
        // The command is enabled only with canCheck true and both running and loading false. The
        // last case repeats the first, to show that the command recovers after being disabled.
        bool canCheck, running, loading, enabled;
    } cases[] = {
        {true, false, false, true}, {false, false, false, false}, {true, true, false, false},
        {true, false, true, false}, {true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.canCheck << c.running << c.loading);
        updater.set(&FakeUpdater::canCheck, c.canCheck);
        queue.set(&FakeQueue::running, c.running);
        queue.set(&FakeQueue::loading, c.loading);
        EXPECT_EQ(command->property("enabled").toBool(), c.enabled);
        // A disabled command draws its label dimmed, in the palette's disabled text colour.
        auto* label = command->property("contentItem").value<QObject*>();
        ASSERT_NE(label, nullptr);
        const QColor drawn = label->property("color").value<QColor>();
        // The two comparisons together pin the colour in both states: a disabled label in some
        // third colour would pass this one but fail the next.
        EXPECT_EQ(drawn == Brand::text, c.enabled) << drawn.name().toStdString();
        EXPECT_EQ(drawn == QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text),
                  !c.enabled);
    }
    // Emits the command's signal directly, without a click, to check that its handler reaches the
    // updater exactly once.
    QMetaObject::invokeMethod(command, "triggered");
    EXPECT_EQ(updater.checks, 1);
}

// Coming back to the window (from the system's settings) looks again for the permission.
TEST(Shell, TheWindowBecomingActiveLooksAgainForThePermission) {
    FakeGround ground;
    FakeQueue queue(ground);
    FakeUpdater updater(ground);
    VisibleFilmsModel items([&] { return queue.visible(); });
    QQmlEngine engine;
    prepareEngine(engine);
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(windowUrl)));
    std::unique_ptr<QQuickWindow> window(
        qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{QStringLiteral("queue"), QVariant::fromValue<QueueModel*>(&queue)},
             {QStringLiteral("updater"), QVariant::fromValue<AppUpdater*>(&updater)},
             {QStringLiteral("items"), QVariant::fromValue(&items)}})));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->show();
    window->requestActivate();
    // The permission check hangs on activation, not on showing, so the test must wait until the
    // window really is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Counts this entry alone, so other calls the window makes while opening don't matter.
    EXPECT_EQ(queue.calls.count(QStringLiteral("recheckPermission")), 1);
}

// Without a Downloads folder the save dialog opens in the home folder, with the same name.
TEST(Shell, TheExportDialogOpensTheHomeFolderWithoutDownloads) {
    QTemporaryDir folder;
    const QString inDownloads = folder.filePath("Downloads/Pelorin-diagnostics.json");
    // The Downloads folder doesn't exist yet, so only the file name is kept and joined to the home
    // folder. Only a path is compared; the test writes nothing there.
    EXPECT_EQ(suggestedExportPath(inDownloads), QDir::home().filePath("Pelorin-diagnostics.json"));
    ASSERT_TRUE(QDir(folder.path()).mkdir("Downloads"));
    // The same input now comes back unchanged: the folder has to exist, the file does not.
    EXPECT_EQ(suggestedExportPath(inDownloads), inDownloads);
}

} // namespace
} // namespace pelorin::testing
