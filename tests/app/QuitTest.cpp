// Quitting: the menu command, its key and the system's own request (what the Mac's application
// menu and ⌘Q send) each end the application's event loop; during a run they ask first.
#include "App.h"
#include "Engine.h"
#include "EventWait.h"
#include "HeadlessPrompts.h"
#include "Sportscode.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace pelorin::testing {
namespace {

// The shell over the real model, against the simulated application on a manual clock, so that
// a run stays under way as long as the test wants.
class Quit : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Library library;
        library.items = {sim::Item("vs 東海大学 前半", "2024/04/06")};
        sportscode.load(library);
        sportscode.setTrusted(true);
        prepareEngine(engine);
        showWindow();
    }

    void showWindow() {
        app = std::make_unique<PelorinApp>(
            std::make_unique<QueueModel>(SCUI(sportscode.platform(), flag), clock, data.path()),
            std::make_unique<AppUpdater>(prompts));
        window = app->showWindow(engine);
        ASSERT_NE(window, nullptr);
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    void startRun() {
        QueueModel& model = *app->queue();
        model.load();
        ASSERT_TRUE(waitUntil(QStringLiteral("the load to end"), [&] { return !model.loading(); }));
        model.select(model.films().at(0).id, true);
        model.start();
        ASSERT_TRUE(waitUntil(QStringLiteral("the run to start"), [&] { return model.running(); }))
            << model.message().toStdString();
    }

    // Runs the application's event loop, each step queued once the one before it has run.
    // Returns exec()'s status; a guard ends a loop that nothing else ended, with 99.
    int runLoop(const std::vector<std::function<void()>>& steps) {
        QObject context; // drops the steps still queued when the loop ends early
        std::function<void(std::size_t)> post = [&](std::size_t i) {
            if (i < steps.size())
                QTimer::singleShot(0, &context, [&, i] {
                    steps[i]();
                    ++stepsRun;
                    post(i + 1);
                });
        };
        post(0);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        return QCoreApplication::exec();
    }

    QObject* named(const char* objectName) const {
        auto* found = window->findChild<QObject*>(QString::fromLatin1(objectName));
        EXPECT_NE(found, nullptr) << objectName;
        return found;
    }
    void triggerCommand() const { QMetaObject::invokeMethod(named("quitCommand"), "triggered"); }

    struct Way {
        const char* name;
        std::function<void()> ask;
    };
    // Every way to quit, named for the failure they print.
    std::vector<Way> waysToQuit() {
        return {
            {"the menu command 「Pelorinを終了」", [this] { triggerCommand(); }},
            {"its key, Ctrl+Q",
             [this] { QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier); }},
            {"the system's request to quit",
             [] {
                 QWindowSystemInterface::handleApplicationTermination<
                     QWindowSystemInterface::SynchronousDelivery>();
             }},
            {"closing the window", [this] { window->close(); }},
        };
    }
    bool asking() const { return named("quitConfirmation")->property("visible").toBool(); }
    void press(const char* button) const { QMetaObject::invokeMethod(named(button), "clicked"); }

    QTemporaryDir data;
    QTemporaryDir downloads;
    ManualClock clock;
    sim::Sportscode sportscode{clock, downloads.path()};
    XattrExtensionFlag flag;
    update::HeadlessPrompts prompts;
    QQmlEngine engine;
    std::unique_ptr<PelorinApp> app;
    QQuickWindow* window = nullptr;
    int stepsRun = 0;
};

TEST_F(Quit, EachWayEndsTheEventLoopWhileNothingRuns) {
    for (const Way& way : waysToQuit()) {
        SCOPED_TRACE(way.name);
        showWindow();
        EXPECT_EQ(runLoop({way.ask}), 0);
        EXPECT_FALSE(window->isVisible());
    }
}

// Each way asks; declined, the run goes on with the window open; confirmed, the loop ends.
TEST_F(Quit, DuringARunEachWayAsksFirst) {
    startRun();
    std::vector<std::function<void()>> steps;
    for (const Way& way : waysToQuit()) {
        const char* name = way.name;
        steps.push_back(way.ask);
        steps.push_back([this, name] {
            SCOPED_TRACE(name);
            EXPECT_TRUE(asking());
            EXPECT_EQ(named("quitQuestion")->property("text").toString(),
                      QStringLiteral("ダウンロード中です。終了しますか？"));
            press("keepRunningButton");
        });
        steps.push_back([this, name] {
            SCOPED_TRACE(name);
            EXPECT_FALSE(asking());
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(app->queue()->running());
        });
    }
    steps.push_back([this] { triggerCommand(); });
    steps.push_back([this] { press("quitAnywayButton"); });
    EXPECT_EQ(runLoop(steps), 0);
    EXPECT_EQ(stepsRun, int(steps.size()));
    EXPECT_FALSE(window->isVisible());
}

// A stopped run that waits to start again by itself is still under way: closing asks.
TEST_F(Quit, WhileAStoppedRunWaitsToResumeClosingAsks) {
    app->queue()->setResumesAutomatically(true);
    startRun();
    QueueModel& model = *app->queue();
    sportscode.quit();
    clock.advance(1);
    // Ticked again while it waits: a tick asked for while another is in flight is dropped.
    ASSERT_TRUE(waitUntil(QStringLiteral("the run to wait"), [&] {
        model.tick();
        return model.resumeWaiting();
    }));
    EXPECT_EQ(runLoop({
                  [this] { window->close(); },
                  [this] {
                      EXPECT_TRUE(asking());
                      press("quitAnywayButton");
                  },
              }),
              0);
    EXPECT_EQ(stepsRun, 2);
}

} // namespace
} // namespace pelorin::testing
