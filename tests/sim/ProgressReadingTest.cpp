#include "SimFixture.h"

using namespace Qt::StringLiterals;

namespace simtest {
namespace {

void expectSame(const SCUI::Progress& read, const SCUI::Progress& reference) {
    EXPECT_EQ(read.exists, reference.exists);
    EXPECT_EQ(read.value, reference.value);
    EXPECT_EQ(read.title, reference.title);
    EXPECT_EQ(read.information, reference.information);
    EXPECT_EQ(read.alert, reference.alert);
    EXPECT_EQ(read.open, reference.open);
}

// The tick reads the sheet in the Team Library window alone; reading every window is the
// reference. Both agree in every state of a transfer, however many document windows are
// open, and the window's reading costs the same with 0 or 40 of them.
TEST_F(SimTest, TheLibraryWindowsProgressEqualsEveryWindowsAndDoesNotGrowWithDocuments) {
    struct Case {
        const char* name;
        std::function<void(sim::Faults&)> knob;
        double seconds; // after the press
    };
    const Case cases[] = {
        {"under way", [](sim::Faults&) {}, 2},
        {"full, open enabled", [](sim::Faults&) {}, 5},
        {"open not yet enabled", [](sim::Faults& f) { f.openDelaySeconds = 5; }, 6},
        {"failed", [](sim::Faults& f) { f.failAt = 0.5; }, 3},
        {"alert", [](sim::Faults& f) { f.alertAt = 0.25; }, 2},
        {"closed early", [](sim::Faults& f) { f.closeAt = 0.5; }, 3},
        {"sheet late", [](sim::Faults& f) { f.sheetDelaySeconds = 30; }, 2},
        {"other title", [](sim::Faults& f) { f.sheetTitle = QStringLiteral("Match Z"); }, 1},
    };
    std::optional<int> flatCost;
    for (int documents : {0, 40}) {
        sim.closeDocuments();
        sim.openDocuments(documents);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << documents << " documents");
            sim.load({});
            sim.addItem(item(QStringLiteral("Match %1").arg(c.name)));
            sim.faults() = {};
            c.knob(sim.faults());
            const ax::Element window =
                scui.start(film(QStringLiteral("Match %1").arg(c.name)), sim.team()).window;
            clock.advance(c.seconds);
            sim.tree().resetCounters();
            const SCUI::Progress read = scui.progressIn(window);
            const int cost = sim.tree().totalRequests();
            expectSame(read, scui.progress());
            if (std::string(c.name) == "under way") {
                EXPECT_EQ(cost, flatCost.value_or(cost));
                flatCost = cost;
            }
            sim.faults() = {};
            sim.faults().closeAt = 0;
            clock.advance(100);
            sim.showAlert(QStringLiteral("Outside a transfer"));
            expectSame(scui.progressIn(window), scui.progress());
            sim.dismissAlert();
        }
    }
}

// A window that has gone is read the long way: the result says what every window says.
// Gone with its process (Sportscode started again), it fails as an unreachable Sportscode.
TEST_F(SimTest, AGoneLibraryWindowIsReadInEveryWindowAndAHungApplicationFailsAlike) {
    sim.addItem(item(QStringLiteral("Match A")));
    const SCUI::Started started = scui.start(film(QStringLiteral("Match A")), sim.team());
    const ax::Element window = started.window;
    EXPECT_EQ(started.pid, sim.currentPid());
    clock.advance(2);
    sim.quit();
    const QString gone = failureOf([&] { scui.progress(); });
    EXPECT_FALSE(gone.isEmpty());
    EXPECT_EQ(failureOf([&] { scui.progressIn(window); }), gone);
    sim.launch();
    const ax::Element again = sim.elements(Part::LibraryWindow).at(0);
    try {
        scui.progressIn(window, started.pid);
        ADD_FAILURE() << "a window of a process that has gone read as a sheet";
    } catch (const SCError& e) {
        EXPECT_TRUE(e.unreachable());
        EXPECT_EQ(e.message(),
                  u"Sportscodeが再起動されたため、ダウンロード中の項目を確認できません。"_s);
    }
    expectSame(scui.progressIn(window), scui.progress());
    expectSame(scui.progressIn(again, sim.currentPid()), scui.progress());

    // An application that does not answer fails both readings alike.
    sim.setAttributeTimeout(Part::Application, ax::attr::windows);
    sim.setAttributeTimeout(Part::LibraryWindow, ax::attr::role);
    const QString hung = failureOf([&] { scui.progress(); });
    EXPECT_FALSE(hung.isEmpty());
    EXPECT_EQ(failureOf([&] { scui.progressIn(again); }), hung);
    sim.setAttributeError(Part::Application, ax::attr::windows, ax::success);
    sim.setAttributeError(Part::LibraryWindow, ax::attr::role, ax::success);

    sim.showAlert(QStringLiteral("Welcome back"));
    expectSame(scui.progressIn(window), scui.progress());
    EXPECT_TRUE(scui.progressIn(window).alert);
}

} // namespace
} // namespace simtest
