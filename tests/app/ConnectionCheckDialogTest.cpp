// The connection check's dialog and the links that open it, with the real model and driver
// against the simulated application.
#include "App.h"
#include "Engine.h"
#include "HeadlessPrompts.h"
#include "Sportscode.h"
#include "ViewFixture.h"

#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

namespace pelorin::testing {
namespace {

// Builds the whole chain anew for each test: the simulated application, the queue model that reads
// it through SCUI, and the app that shows the window. The simulator, the app and the window stay
// null until show() has run, so a test calls it before anything else.
class ConnectionCheckDialog : public ::testing::Test {
protected:
    QTemporaryDir data;
    QTemporaryDir downloads;
    ManualClock clock;
    XattrExtensionFlag flag;
    update::HeadlessPrompts prompts;
    std::unique_ptr<sim::Sportscode> sportscode;
    std::unique_ptr<PelorinApp> app;
    QQmlEngine engine;
    QQuickWindow* window = nullptr;

    // The simulator takes the layout when it is constructed, so a test alters its layout first and
    // passes it in here.
    void show(const sim::Layout& layout = {}) {
        sportscode = std::make_unique<sim::Sportscode>(clock, downloads.path(), layout);
        sportscode->load(sim::demoLibrary());
        app = std::make_unique<PelorinApp>(
            std::make_unique<QueueModel>(SCUI(*sportscode, flag), clock, data.path()),
            std::make_unique<AppUpdater>(prompts));
        prepareEngine(engine);
        window = app->showWindow(engine);
        ASSERT_NE(window, nullptr);
    }
    // Ends the app while the engine and the simulator still exist. Left to member destruction, the
    // engine would go first, since it is declared after the app.
    void TearDown() override { app.reset(); }

    QQuickItem* item(const QString& name) { return findItem(window->contentItem(), name); }
    // Returns only once loading has ended and pending polishing has had up to a second to finish,
    // so that visibility and texts can be read straight afterwards.
    void load() {
        app->queue()->load();
        ASSERT_TRUE(
            waitUntil(QStringLiteral("the load to end"), [&] { return !app->queue()->loading(); }));
        QQuickTest::qWaitForPolish(window, 1000);
    }
    void waitForCheck() {
        ASSERT_TRUE(waitUntil(QStringLiteral("the check to end"),
                              [&] { return !app->diagnostics()->busy(); }));
        QQuickTest::qWaitForPolish(window, 1000);
    }
    // The dialog's items live in the window's overlay, not in its content.
    QObject* inDialog(const QString& name) { return window->findChild<QObject*>(name); }
};

TEST_F(ConnectionCheckDialog, TheMenuCommandShowsEveryStepPassed) {
    show();
    auto* command = window->findChild<QObject*>(QStringLiteral("checkCommand"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->property("enabled").toBool());
    // Emits the command's signal directly, which would work on a disabled command too; that is why
    // enabled is checked on its own above.
    QMetaObject::invokeMethod(command, "triggered");
    waitForCheck();
    auto* dialog = inDialog(QStringLiteral("diagnosticsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(inDialog(QStringLiteral("diagnosticsSteps"))->property("count").toInt(), 10);
    EXPECT_EQ(inDialog(QStringLiteral("diagnosticsSummary"))->property("text").toString(),
              QStringLiteral("すべての項目を確認できました。"));
    EXPECT_TRUE(inDialog(QStringLiteral("redactBox"))->property("checked").toBool());
}

// A load stopped by the library's shape offers the check beside its message; the check stops
// at the table and says what it found instead.
TEST_F(ConnectionCheckDialog, AStructureStopOffersTheCheckBesideTheMessage) {
    sim::Layout layout;
    // Gives the table another role, so the load cannot recognise the list and stops with the
    // message expected below.
    layout.tableRole = QStringLiteral("AXList");
    show(layout);
    QQuickItem* link = item(QStringLiteral("messageCheckLink"));
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isVisible());
    load();
    EXPECT_EQ(app->queue()->message(), QStringLiteral("Team Libraryの項目一覧を読み取れません。"));
    EXPECT_TRUE(link->isVisible());
    QMetaObject::invokeMethod(link, "activated");
    waitForCheck();
    EXPECT_EQ(app->diagnostics()->outcome(), QStringLiteral("failed"));
    // The check ends at the step that failed, so the last entry is the failing one.
    const QVariantMap last = app->diagnostics()->steps().back().toMap();
    EXPECT_EQ(last.value("name").toString(), QStringLiteral("一覧の表"));
    EXPECT_TRUE(last.value("found").toString().contains(QStringLiteral("AXList")));
    // Seven steps are listed against ten in a full pass: the check does not go on after the table.
    EXPECT_EQ(inDialog(QStringLiteral("diagnosticsSteps"))->property("count").toInt(), 7);
}

// Rows that could not be read: the warning line counts them and offers the check.
TEST_F(ConnectionCheckDialog, UnreadableRowsOfferTheCheckBesideTheWarning) {
    show();
    const std::vector<ax::Element> rows = sportscode->elements(sim::Part::Row);
    // Spoils one row after show() has built the tree and before load() reads it: the row gets a
    // new identifier, and asking for its children returns an error.
    sportscode->tree().set(rows[4], "AXIdentifier", QStringLiteral("libraryDataIndicator-x"));
    sportscode->tree().setError(rows[4], "AXChildren", ax::errorNoValue);
    QQuickItem* link = item(QStringLiteral("unreadableRowsLink"));
    ASSERT_NE(link, nullptr);
    load();
    // One bad row does not stop the load. The others arrive as 29 films, and the fifth is counted
    // in the warning line instead.
    EXPECT_EQ(app->queue()->filmCount(), 29);
    EXPECT_EQ(item(QStringLiteral("noteLine"))->property("text").toString(),
              QStringLiteral("1行を読み取れませんでした。「接続を診断」で原因を確かめられます。"));
    EXPECT_TRUE(link->isVisible());
}

} // namespace
} // namespace pelorin::testing
