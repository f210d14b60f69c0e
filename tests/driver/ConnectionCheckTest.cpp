// The connection check over the simulated application: each fault stops it at its own step,
// which names what it looked for and what it found instead.
#include "ConnectionCheck.h"

#include "DriverFixture.h"
#include "Sportscode.h"

#include <QTemporaryDir>
#include <functional>

namespace {

using drivertest::FakeFlag;
using namespace pelorin;

// The names stand in the order the check reports them. The test for failing steps cuts its
// expected list out of this one, so both order and spelling matter.
const QStringList everyStep{
    "アクセシビリティの許可", "Sportscodeの起動", "Sportscodeの応答", "ウィンドウ",
    "Team Libraryウィンドウ", "チーム名",         "一覧の表",         "行",
    "行のセルと識別子",       "Downloadボタン",
};

// A report that stopped early ends with the failed step, so the list's length also shows how far
// the check got.
QStringList namesOf(const ConnectionReport& report) {
    QStringList names;
    for (const CheckStep& step : report.steps)
        names.append(step.name);
    return names;
}

// The layout shapes the simulated window when it is built, while the fault changes the application
// once it stands and its library is loaded. An empty fault leaves it as built.
struct Case {
    const char* name;
    sim::Layout layout;
    std::function<void(sim::Sportscode&)> fault;
    QString failedStep; // empty: every step passes
    QStringList found;  // parts of the failed step's "found"
};

TEST(ConnectionCheck, StopsAtTheFirstStepThatFailsAndSaysWhatItFound) {
    // The whole message is compared, code included, so a step that reports a lost answer as a
    // missing element fails the test.
    const QString lostAnswer =
        QStringLiteral("Sportscodeへの接続に失敗しました（AX "
                       "-25204）。許可直後の場合はこのアプリを再起動してください。");
    // Each call changes a fresh default layout and returns it by value, so one case's change
    // cannot reach another.
    const auto with = [](auto change) {
        sim::Layout layout;
        change(layout);
        return layout;
    };
    const Case cases[] = {
        {"healthy", {}, {}, {}, {}},
        {"no permission",
         {},
         [](sim::Sportscode& s) { s.setTrusted(false); },
         "アクセシビリティの許可",
         {"許可されていません"}},
        {"not running",
         {},
         [](sim::Sportscode& s) { s.quit(); },
         "Sportscodeの起動",
         {"com.hudl.Sportscode64"}},
        {"hung",
         {},
         [](sim::Sportscode& s) { s.setAttributeTimeout(sim::Part::Application, "AXRole"); },
         "Sportscodeの応答",
         {"AX -25204", "応答がありません"}},
        {"no library window",
         with([](sim::Layout& l) {
             // Identifier, title and team switcher go together. The next case drops the switcher
             // alone and still gets past this step, stopping at the team name, so one missing mark
             // is not enough to lose the window.
             l.windowIdentifier = false;
             l.windowTitle = QStringLiteral("Film Room");
             l.teamSwitcher = false;
         }),
         {},
         "Team Libraryウィンドウ",
         {"「Film Room」"}},
        {"no team switcher",
         with([](sim::Layout& l) { l.teamSwitcher = false; }),
         {},
         "チーム名",
         {}},
        {"a list, not a table",
         with([](sim::Layout& l) { l.tableRole = QStringLiteral("AXList"); }),
         {},
         "一覧の表",
         {"AXScrollArea", "AXList"}},
        {"no rows",
         {},
         [](sim::Sportscode& s) {
             // This replaces the demo library with one that has a team but no films. The table
             // stays, so its step still passes and the row step is the one to fail.
             s.load(sim::Library{QStringLiteral("B"), {}});
         },
         "行",
         {}},
        {"cells and headers in place of rows",
         {},
         [](sim::Sportscode& s) {
             // The table's row list is filled with header and cell elements. It is not empty, so
             // counting entries would pass; the step has to look at what the entries are and name
             // the roles it met.
             auto listed = s.elements(sim::Part::Header);
             for (const ax::Element& cell : s.elements(sim::Part::Cell))
                 listed.push_back(cell);
             s.tree().set(s.elements(sim::Part::Table).front(), "AXRows", listed);
         },
         "行",
         {"AXCell", "行の要素がありません"}},
        {"rows without cells",
         {},
         [](sim::Sportscode& s) { s.setAttributeError(sim::Part::Row, "AXChildren", -25212); },
         "行のセルと識別子",
         {"識別子は なし"}},
        // Lost answers after the application answered tell of the connection, not of the
        // window's structure.
        {"the team switcher's value lost",
         {},
         [](sim::Sportscode& s) { s.setAttributeTimeout(sim::Part::TeamSwitcher, "AXValue"); },
         "チーム名",
         {lostAnswer}},
        {"the table's role lost",
         {},
         [](sim::Sportscode& s) { s.setAttributeTimeout(sim::Part::Table, "AXRole"); },
         "一覧の表",
         {lostAnswer}},
        {"a row's cells lost",
         {},
         [](sim::Sportscode& s) { s.setAttributeTimeout(sim::Part::CellText, "AXValue"); },
         "行のセルと識別子",
         {lostAnswer}},
        {"another label",
         with([](sim::Layout& l) { l.downloadTitle = QStringLiteral("Get"); }),
         {},
         "Downloadボタン",
         {"「Get」"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        QTemporaryDir downloads;
        sim::Sportscode app(clock, downloads.path(), c.layout);
        // The library is loaded before the fault because some faults take elements out of the
        // built window, such as the first table, and an empty library would undo others.
        app.load(sim::demoLibrary());
        if (c.fault)
            c.fault(app);
        FakeFlag flag;
        const ConnectionReport report = checkConnection(SCUI(app, flag));
        const QString text = report.text();
        // A passing report has no failed step to look at, so the healthy case ends here after its
        // names are compared with the full list.
        if (c.failedStep.isEmpty()) {
            EXPECT_TRUE(report.passed()) << text.toStdString();
            EXPECT_EQ(namesOf(report), everyStep);
            continue;
        }
        EXPECT_FALSE(report.passed());
        // The report must end at the failed step, with the earlier ones before it. For "行" the
        // index is 7, so the first eight names are expected. A name missing from the list gives -1
        // and an empty expectation, which a report with steps does not match.
        const qsizetype at = everyStep.indexOf(c.failedStep);
        EXPECT_EQ(namesOf(report), everyStep.mid(0, at + 1)) << text.toStdString();
        const CheckStep& failed = report.steps.back();
        EXPECT_FALSE(failed.advice.isEmpty());
        // Cases with an empty list, such as the one without rows, check the step and its advice
        // but not the text of what was found.
        for (const QString& part : c.found)
            EXPECT_TRUE(failed.found.contains(part)) << text.toStdString();
        EXPECT_EQ(app.downloadPresses().size(), 0u); // reading only
    }
}

// The permission's and the application's steps give the run's own advice, word for word.
TEST(ConnectionCheck, AdviceIsTheRunsOwnText) {
    ManualClock clock;
    QTemporaryDir downloads;
    sim::Sportscode app(clock, downloads.path());
    FakeFlag flag;
    // No library is loaded here, since both stops come before any step that looks at a window.
    app.setTrusted(false);
    EXPECT_EQ(checkConnection(SCUI(app, flag)).steps.back().advice,
              QStringLiteral(
                  "アクセシビリティの許可が必要です。「操作を許可」を押して設定してください。"));
    // The permission has to be given back first; its step comes before the application's, and
    // would otherwise stop the check again.
    app.setTrusted(true);
    app.quit();
    EXPECT_EQ(checkConnection(SCUI(app, flag)).steps.back().advice,
              QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。"));
}

// The running step names the process and, where the application tells it, its version.
TEST(ConnectionCheck, RunningStepNamesTheProcessAndItsVersion) {
    // With an empty version the separator goes too, leaving the process number alone.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("14.3.2 (14320)"), QStringLiteral("PID 4242、バージョン 14.3.2 (14320)")},
        {QString(), QStringLiteral("PID 4242")},
    };
    for (const auto& [version, found] : cases) {
        SCOPED_TRACE(::testing::Message() << "version \"" << version.toStdString() << '"');
        ManualClock clock;
        QTemporaryDir downloads;
        sim::Sportscode app(clock, downloads.path());
        app.setVersion(version);
        FakeFlag flag;
        const ConnectionReport report = checkConnection(SCUI(app, flag));
        // The size is asserted before the second step is read, so a check that stopped at the
        // permission ends the test instead of reading past the end.
        ASSERT_GE(report.steps.size(), 2u);
        EXPECT_EQ(report.steps[1].name, QStringLiteral("Sportscodeの起動"));
        EXPECT_EQ(report.steps[1].found, found);
    }
}

// The stops that come from the library's structure offer the check; the others do not.
TEST(ConnectionCheck, StructureStopsOfferTheCheck) {
    // Returns whether the error that stopped a snapshot or a start offers the check. The fault
    // comes after a first good snapshot, so the stop belongs to the second call.
    const auto stopOf = [](sim::Layout layout, const std::function<void(sim::Sportscode&)>& fault,
                           bool starting) {
        ManualClock clock;
        QTemporaryDir downloads;
        sim::Sportscode app(clock, downloads.path(), layout);
        app.load(sim::demoLibrary());
        FakeFlag flag;
        const SCUI ui(app, flag);
        // Read while the application is still whole, so that a start has a real film to ask for.
        // The layout is already in force here, so it must leave the library readable.
        const Film first = ui.snapshot().films.front();
        if (fault)
            fault(app);
        try {
            if (starting)
                ui.start(first, app.team());
            else
                ui.snapshot();
        } catch (const SCError& e) {
            return e.offersCheck();
        }
        // A call that does not throw has to be reported here, because the false returned below
        // would satisfy the cases that expect no offer.
        ADD_FAILURE() << "no stop";
        return false;
    };
    // A changed button label does not disturb the snapshot, so this stop shows up only when a
    // download is started.
    sim::Layout noDownload;
    noDownload.downloadTitle = QStringLiteral("Get");
    // An error answer about the role leaves no element that can be recognised as the table, which
    // counts as a matter of structure.
    const auto noTable = [](sim::Sportscode& s) {
        s.setAttributeError(sim::Part::Table, "AXRole", -25212);
    };
    const auto noCells = [](sim::Sportscode& s) {
        s.setAttributeError(sim::Part::Row, "AXChildren", -25212);
    };
    // A timeout is a lost answer and says nothing about the window's structure, so no check is
    // offered, unlike for the error answers above.
    const auto hung = [](sim::Sportscode& s) {
        s.setAttributeTimeout(sim::Part::Application, "AXWindows");
    };
    EXPECT_TRUE(stopOf({}, noTable, false));
    EXPECT_TRUE(stopOf({}, noCells, false));
    EXPECT_TRUE(stopOf(noDownload, {}, true));
    EXPECT_FALSE(stopOf({}, hung, false));
    EXPECT_FALSE((stopOf(
        {}, [](sim::Sportscode& s) { s.setTrusted(false); }, false)));
}

} // namespace
