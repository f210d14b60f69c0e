/*
 * Checks that the program's library reading and a reference reading give the same result. Each
 * case builds its tree twice: the program reads one copy through a ThroughPlatform port, the
 * reference reads the other directly. The whole snapshot is compared first, then the rows by
 * position, with results and errors flattened into one comparable value. One test runs over
 * hand-built trees, the other over the simulated application's layouts and faults. A case may also
 * name the connection error it must end with, so two readings that fail alike for a wrong reason
 * do not pass.
 */
#include "DriverFixture.h"
#include "ReferenceSnapshot.h"
#include "Sportscode.h"
#include "ThroughPlatform.h"

#include <functional>

using namespace drivertest;
using pelorin::Film;
using pelorin::FilmList;

namespace {

// A Team Library window with a switcher and an empty table, and helpers that add rows, cells
// and texts in any shape, hostile ones included.
struct Scene {
    Scene() {
        app = tree.node({{"AXRole", text("AXApplication")}});
        // The same process number, 812, ties the two calls together: it is listed as running under
        // the bundle ID and leads to this application element.
        tree.setApplication(812, app);
        tree.setRunning(SCUI::bundleID, {812});
        window = tree.node({{"AXRole", text("AXWindow")}, {"AXTitle", text("Team Library")}});
        // The window was made free-standing, so it is reached through this list and not as a child
        // of the application.
        tree.set(app, "AXWindows", std::vector{window});
        switcher = tree.child(window, {{"AXRole", text("AXPopUpButton")},
                                       {"AXIdentifier", text("hudlLibraryTeamSwitcher")},
                                       {"AXValue", text("A Team")}});
        Element scroll = tree.child(window, {{"AXRole", text("AXScrollArea")}});
        table = tree.child(scroll, {{"AXRole", text("AXTable")}});
        // row() reads this list back with std::get, which throws on any other type, so the
        // attribute must hold a list, even an empty one, from the start.
        tree.set(table, "AXRows", std::vector<Element>{});
    }

    // A row listed in the table's "AXRows".
    Element row(MemoryTree::Attributes attributes = {}) {
        // The default role goes in front of the caller's attributes; a role the caller passes as
        // well, as the windows case does, comes after it.
        attributes.emplace(attributes.begin(), "AXRole", text("AXRow"));
        Element made = tree.node(std::move(attributes));
        // The list is copied out, extended and set again. The row is made with node() and not
        // child(), so it does not appear among the table's children unless a case puts it there.
        auto rows = std::get<std::vector<Element>>(tree.peek(table, "AXRows"));
        rows.push_back(made);
        tree.set(table, "AXRows", rows);
        return made;
    }
    Element cell(const Element& parent, MemoryTree::Attributes attributes = {}) {
        attributes.emplace(attributes.begin(), "AXRole", text("AXCell"));
        return tree.child(parent, std::move(attributes));
    }
    Element staticText(const Element& parent, const QString& value) {
        return tree.child(parent, {{"AXRole", text("AXStaticText")}, {"AXValue", value}});
    }
    // A row of cells holding one static text each.
    Element plainRow(const QStringList& cells, const QString& identifier = {}) {
        Element made = row();
        // Without an identifier the attribute is not set at all, which is a different answer from
        // an empty text.
        if (!identifier.isEmpty())
            tree.set(made, "AXIdentifier", identifier);
        for (const QString& value : cells)
            staticText(cell(made), value);
        return made;
    }
    // A chain of `length` static texts below `parent`, texts L1, L2, …; returns its elements.
    std::vector<Element> chain(const Element& parent, int length) {
        // The parent itself stands at index 0, so index n is the text Ln, n levels below the
        // parent: after chain(c, 16), element 13 is L13.
        std::vector<Element> made{parent};
        for (int level = 1; level <= length; ++level)
            made.push_back(staticText(made.back(), QStringLiteral("L%1").arg(level)));
        return made;
    }

    MemoryTree tree;
    Element app, window, switcher, table;
};

// What one reading gives: the snapshot, or the error's text.
struct Outcome {
    QString team;
    FilmList films;
    // Empty on success. With an error, outcomeOf() leaves the team and films empty, so a failed
    // reading is compared by its message alone.
    QString error;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out << "team \"" << o.team.toStdString() << "\", error \"" << o.error.toStdString() << "\"";
    for (const Film& film : o.films)
        out << "\n  [" << film.id.toStdString() << " | " << film.title.toStdString() << " | "
            << film.date.toStdString() << " | " << film.kind.toStdString() << "]";
    return out;
}

// Catches only SCError. Any other exception passes through and fails the test, so a crash in one
// reading cannot count as an outcome.
Outcome outcomeOf(const std::function<SCUI::Snapshot()>& read) {
    try {
        SCUI::Snapshot snapshot = read();
        return {snapshot.team, snapshot.films, {}};
    } catch (const SCError& error) {
        return {{}, {}, error.description()};
    }
}

// The rows as the table shows them, or none when the window or table cannot be found.
SCUI::Elements rowsOf(const SCUI& ui) {
    // A failure gives no rows instead of ending the test. The caller compares the two row counts,
    // so one side failing where the other finds rows still shows.
    try {
        return ui.rows(ui.library()).second;
    } catch (const SCError&) {
        return {};
    }
}

// One row read as a film, or the error's text.
Outcome rowOutcome(const std::function<std::optional<Film>()>& read) {
    // Wraps the row in a snapshot without a team, so that outcomeOf() handles its errors too. A
    // row that reads as no film gives an empty list and no error, which stays distinct from a lost
    // answer.
    return outcomeOf([&] {
        const std::optional<Film> film = read();
        return SCUI::Snapshot{{}, film ? FilmList{*film} : FilmList{}};
    });
}

// Two copies of one application, built alike: the program reads one, the reference the other
// (so that hooks counting reads see each reading from the start). Both snapshots, and then
// every row on its own (read as the run reads it, and as start()'s search does), must read the
// same; a snapshot that succeeds never asks more often. Returns the program's outcome.
Outcome expectSameAsReference(ax::Platform& fast, MemoryTree& fastTree, ax::Platform& reference,
                              MemoryTree& referenceTree) {
    FakeFlag flag;
    const SCUI fastUI(fast, flag), referenceUI(reference, flag);
    // Set to zero just before the snapshots, so that the request totals compared below cover these
    // two readings and nothing done while building.
    fastTree.resetCounters();
    referenceTree.resetCounters();
    const Outcome fastOutcome = outcomeOf([&] { return fastUI.snapshot(); });
    const Outcome referenceOutcome = outcomeOf([&] { return referenceSnapshot(referenceUI); });
    EXPECT_EQ(fastOutcome, referenceOutcome);
    if (fastOutcome.error.isEmpty()) {
        // The Mac backend counts every element list before reading it: the driver's own
        // requests are compared.
        const auto asked = [](const MemoryTree& tree) {
            return tree.totalRequests() - tree.requests(MemoryTree::Op::attributeValueCount);
        };
        EXPECT_LE(asked(fastTree), asked(referenceTree));
    }

    // Listed anew from each tree, because an element belongs to the tree it came from; the rows
    // are paired by position. This comes after the snapshots, so hooks that fire on the first read
    // have already fired there.
    const SCUI::Elements fastRows = rowsOf(fastUI), referenceRows = rowsOf(referenceUI);
    EXPECT_EQ(fastRows.size(), referenceRows.size());
    // The size check above does not stop the test, so the smaller count keeps the index within
    // both lists when they differ.
    for (std::size_t i = 0; i < std::min(fastRows.size(), referenceRows.size()); ++i)
        EXPECT_EQ(rowOutcome([&] { return fastUI.film(fastRows[i]); }),
                  rowOutcome([&] { return referenceFilm(referenceUI, referenceRows[i]); }))
            << "row " << i;
    return fastOutcome;
}

// The beginning shared by the two messages below, ending just before the error code. The tree test
// uses it to recognise a connection error whatever its code.
const QString connectionFailed = QStringLiteral("Sportscodeへの接続に失敗しました（AX ");
// The code -25204 is the accessibility API's "cannot complete", the answer to a request that timed
// out.
const QString timedOut =
    QStringLiteral("Sportscodeへの接続に失敗しました（AX "
                   "-25204）。許可直後の場合はこのアプリを再起動してください。");
// The code -25202 is the accessibility API's "invalid element", the answer for an element that no
// longer exists.
const QString vanished =
    QStringLiteral("Sportscodeへの接続に失敗しました（AX "
                   "-25202）。許可直後の場合はこのアプリを再起動してください。");

// The build function runs twice, once for each copy, so it must give the same tree each time and
// keep any state inside the scene or in a hook it creates.
struct Case {
    const char* name;
    std::function<void(Scene&)> build;
    // The error the load must end with (beyond matching the reference), or none to load.
    std::optional<QString> error = {};
};

const Case treeCases[] = {
    {"plain rows, with and without identifiers, one unreadable",
     [](Scene& s) {
         s.plainRow({"Match A", "2024/05/01", "Video"}, "libraryDataIndicator-1");
         s.plainRow({"  Match B ", "2024/05/02"});
         // A blank first cell leaves this row without a title, so its date alone must not make it
         // a film.
         s.plainRow({" ", "2024/05/03"});
         s.plainRow({"Match C", "", "", "extra"});
     }},
    {"outline whose rows are only among its children",
     [](Scene& s) {
         // The "AXRows" list stays empty, as the constructor set it, while the rows are added as
         // children next to a group that is not a row.
         s.tree.set(s.table, "AXRole", text("AXOutline"));
         s.tree.child(s.table, {{"AXRole", text("AXGroup")}});
         for (const char* title : {"Match A", "Match B"}) {
             Element r = s.tree.child(s.table, {{"AXRole", text("AXRow")}});
             s.staticText(s.cell(r), title);
         }
     }},
    {"cell texts: repeats, fields, titles, nesting, non-texts; the first identifier",
     [](Scene& s) {
         Element r = s.row();
         s.tree.child(r, {{"AXRole", text("AXButton")}, {"AXTitle", text("not a cell")}});
         Element c1 = s.cell(r);
         s.staticText(c1, "Match A");
         s.tree.child(c1, {{"AXRole", text("AXTextField")}, {"AXValue", text("Match A")}});
         Element c2 = s.cell(r);
         s.staticText(c2, "Foo");
         // This identifier lies two levels below the row but in an earlier cell than c3, whose own
         // identifier lies one level below. A depth-first walk meets "deep" first and a
         // level-by-level walk meets "42" first, so the case shows any difference in order.
         Element group = s.tree.child(c2, {{"AXRole", text("AXGroup")},
                                           {"AXIdentifier", text("libraryDataIndicator-deep")}});
         s.staticText(group, "Bar");
         s.tree.child(c2, {{"AXRole", text("AXImage")}, {"AXValue", text("not text")}});
         Element c3 = s.cell(r, {{"AXIdentifier", text("libraryDataIndicator-42")}});
         // An empty value beside a filled title shows whether the title stands in for it.
         s.tree.child(c3, {{"AXRole", text("AXStaticText")},
                           {"AXValue", text("")},
                           {"AXTitle", text("Clip 1")}});
     }},
    {"windows and their sheets inside a row",
     [](Scene& s) {
         Element r = s.row({{"AXRole", text("AXWindow")}});
         // Made with node(), the sheet is reachable through "AXSheets" and not as a child, so a
         // walk that follows children alone misses its identifier.
         Element sheet = s.tree.node(
             {{"AXRole", text("AXSheet")}, {"AXIdentifier", text("libraryDataIndicator-s")}});
         s.tree.set(r, "AXSheets", std::vector{sheet});
         Element c = s.cell(r);
         s.staticText(c, "Match A");
         Element inner = s.tree.child(c, {{"AXRole", text("AXWindow")}});
         s.staticText(inner, "W");
         Element innerSheet = s.tree.node({{"AXRole", text("AXSheet")}});
         s.staticText(innerSheet, "S");
         s.tree.set(inner, "AXSheets", std::vector{innerSheet});
     }},
    {"cycles: a cell holding its row, a cell holding the table, a text holding its cell",
     [](Scene& s) {
         Element r1 = s.plainRow({"A1", "B1"});
         s.tree.appendChild(s.tree.childrenOf(r1).front(), r1);
         Element r2 = s.plainRow({"A2", "B2"}, "libraryDataIndicator-2");
         // With the rows also among the table's children, the table placed in r2's last cell below
         // leads back to both rows. A walk that keeps no record of the elements it has met would
         // go round until a bound stopped it.
         s.tree.setChildren(s.table, {r1, r2});
         s.tree.appendChild(s.tree.childrenOf(r2).back(), s.table);
         Element r3 = s.plainRow({"A3"});
         Element c3 = s.tree.childrenOf(r3).front();
         s.tree.appendChild(s.tree.childrenOf(c3).front(), c3);
     }},
    {"shared elements: between cells, between a cell and another child, within a cell",
     [](Scene& s) {
         Element shared = s.tree.node({{"AXRole", text("AXStaticText")}, {"AXValue", text("S")}});
         Element r1 = s.plainRow({"A1", "B1"});
         // Both cells end with the same element. A record of visited elements kept for the whole
         // row would give "S" to the first cell alone; one kept for each cell gives it to both.
         for (const Element& c : s.tree.childrenOf(r1))
             s.tree.appendChild(c, shared);
         Element r2 = s.row();
         Element group = s.tree.child(r2, {{"AXRole", text("AXGroup")}});
         s.tree.appendChild(group, shared);
         s.tree.appendChild(s.cell(r2), shared);
         Element r3 = s.row();
         Element c3 = s.cell(r3);
         Element g1 = s.tree.child(c3, {{"AXRole", text("AXGroup")}});
         Element g2 = s.tree.child(c3, {{"AXRole", text("AXGroup")}});
         // One text under two groups of the same cell: the walk can reach it by two paths within a
         // single cell.
         Element diamond = s.staticText(g1, "D");
         s.tree.appendChild(g2, diamond);
     }},
    {"the same cell twice among a row's children, and a row among its own",
     [](Scene& s) {
         Element r1 = s.plainRow({"A1", "B1"});
         auto cells = s.tree.childrenOf(r1);
         // The cells read A1, A1, B1. Counting the repeat puts B1 third, dropping it puts B1
         // second, so the columns tell the two apart.
         s.tree.setChildren(r1, {cells[0], cells[0], cells[1]});
         Element r2 = s.plainRow({"A2", "B2"});
         cells = s.tree.childrenOf(r2);
         s.tree.setChildren(r2, {cells[0], r2, cells[1]});
     }},
    {"deep: texts and identifiers around the fourteen-level bound",
     [](Scene& s) {
         // Cell texts 13 levels below the cell count; identifiers 14 below the row do not.
         Element r1 = s.row();
         const auto deep = s.chain(s.cell(r1), 16);
         // Element 13 is 13 levels below the cell and so 14 below the row: its text L13 is within
         // the cell's reach, its identifier beyond the row's. L14 to L16 are out of reach for
         // both.
         s.tree.set(deep[13], "AXIdentifier", text("libraryDataIndicator-too-deep"));
         Element r2 = s.row();
         const auto lower = s.chain(s.cell(r2), 14);
         // Element 12 is 12 levels below the cell and 13 below the row, the deepest level at which
         // an identifier is still found.
         s.tree.set(lower[12], "AXIdentifier", text("libraryDataIndicator-13"));
     }},
    {"wide: a cell beyond the 6000-element bound, a row beyond it with cells within",
     [](Scene& s) {
         Element r1 = s.row();
         Element wide = s.cell(r1);
         // Texts repeat, except around the bound, where the cut shows.
         for (int i = 0; i < 6100; ++i)
             s.staticText(wide, QStringLiteral("T%1").arg(i < 5900 ? i % 10 : i));
         s.staticText(s.cell(r1), "Date");
         Element r2 = s.row();
         Element last;
         // Each cell with its 3500 texts stays under the bound, but the row, its two cells and
         // 7000 texts make 7003 elements. A walk over the whole row is cut before the last text,
         // which holds the identifier.
         for (int c = 0; c < 2; ++c) {
             Element half = s.cell(r2);
             for (int i = 0; i < 3500; ++i)
                 last = s.staticText(half, QStringLiteral("%1-%2").arg(c).arg(i % 700));
         }
         s.tree.set(last, "AXIdentifier", text("libraryDataIndicator-out-of-reach"));
     }},
    {"time-outs on roles, children, values and identifiers",
     [](Scene& s) {
         Element r1 = s.plainRow({"A1", "B1", "C1"});
         s.tree.setTimeout(s.tree.childrenOf(r1)[1], "AXRole");
         Element r2 = s.plainRow({"A2", "B2"});
         Element t2 = s.tree.childrenOf(s.tree.childrenOf(r2)[0]).front();
         s.tree.setTimeout(t2, "AXValue");
         // The title is at hand while the value's answer is lost, which shows whether a reader
         // falls back to it.
         s.tree.set(t2, "AXTitle", text("Title A2"));
         s.tree.setTimeout(t2, "AXChildren");
         Element r3 = s.plainRow({"A3"}, "libraryDataIndicator-3");
         s.tree.setTimeout(r3, "AXChildren");
         Element r4 = s.plainRow({"A4"}, "libraryDataIndicator-4");
         s.tree.setTimeout(r4, "AXIdentifier");
         // A second identifier further down, which a reader could wrongly settle for once the
         // row's own answer is lost.
         s.tree.set(s.tree.childrenOf(r4).front(), "AXIdentifier",
                    text("libraryDataIndicator-4-cell"));
         s.tree.setMessagingTimeout(s.app, 2.0);
     },
     timedOut},
    {"a time-out on a cell's text",
     [](Scene& s) {
         Element r = s.plainRow({"A1", "B1"});
         s.tree.setTimeout(s.tree.childrenOf(s.tree.childrenOf(r)[1]).front(), "AXValue");
     },
     timedOut},
    {"a time-out on a row's identifier",
     [](Scene& s) {
         s.plainRow({"A1"}, "libraryDataIndicator-1");
         s.tree.setTimeout(s.plainRow({"A2"}, "libraryDataIndicator-2"), "AXIdentifier");
     },
     timedOut},
    {"a time-out on the rows list",
     [](Scene& s) {
         s.plainRow({"A1"});
         s.tree.setTimeout(s.table, "AXRows");
     },
     timedOut},
    {"a time-out on the team",
     [](Scene& s) {
         s.plainRow({"A1"});
         s.tree.setTimeout(s.switcher, "AXValue");
     },
     timedOut},
    {"time-outs on answers the reading does not use",
     [](Scene& s) {
         Element r = s.plainRow({"A1", "B1"}, "libraryDataIndicator-1");
         s.tree.setTimeout(r, "AXValue");
         Element c = s.tree.childrenOf(r)[0];
         s.tree.setTimeout(c, "AXTitle");
         // The row's own identifier comes first, so this one is not needed. The button below is no
         // cell, so its texts are not needed either, and the load must not fail over any of them.
         s.tree.setTimeout(s.tree.childrenOf(c).front(), "AXIdentifier");
         Element button = s.tree.child(r, {{"AXRole", text("AXButton")}});
         s.tree.setTimeout(button, "AXValue");
         s.tree.setTimeout(s.tree.child(button, {{"AXRole", text("AXStaticText")}}), "AXValue");
     }},
    {"a text vanished from a cell",
     [](Scene& s) {
         Element c = s.cell(s.row());
         s.tree.remove(s.staticText(c, "vanished"));
         s.staticText(c, "kept");
     },
     vanished},
    {"a listed row vanished",
     [](Scene& s) {
         s.plainRow({"Kept"});
         s.tree.remove(s.plainRow({"Gone"}));
     },
     vanished},
    {"lost answers in two rows: the first row's, though found deeper than the second's",
     [](Scene& s) {
         Element r = s.plainRow({"A1", "B1"});
         // This loss lies two levels below the first row, the next one at the second row itself.
         // Requests sent level by level meet the second row's -25202 first, yet the error reported
         // must be the first row's -25204.
         s.tree.setTimeout(s.tree.childrenOf(s.tree.childrenOf(r)[1]).front(), "AXValue");
         s.tree.remove(s.plainRow({"Gone"}));
         s.plainRow({"After"});
     },
     timedOut},
    {"a cell vanished, the row's identifier found before it",
     [](Scene& s) {
         Element r = s.plainRow({"A1", "B1"}, "libraryDataIndicator-1");
         s.tree.remove(s.tree.childrenOf(r)[1]);
     },
     vanished},
    {"missing, absent, unsupported and odd attributes",
     [](Scene& s) {
         Element r = s.row({{"AXIdentifier", 7.0}});
         Element c1 = s.cell(r);
         s.tree.child(c1, {{"AXValue", text("no role")}});
         s.tree.child(c1, {{"AXRole", text("AXStaticText")},
                           {"AXValue", ax::Value{}},
                           {"AXTitle", text("absent value")}});
         s.tree.child(c1, {{"AXRole", text("AXStaticText")},
                           {"AXValue", 3.0},
                           {"AXTitle", text("number value")}});
         Element c2 = s.cell(r, {{"AXChildren", text("not a list")}});
         // "No value" and "failure" read as an absent value, unlike a time-out or a vanished
         // element, so this case expects no connection error.
         s.tree.setError(c2, "AXValue", ax::errorNoValue);
         s.tree.setError(s.staticText(s.cell(r), "failed"), "AXValue", ax::errorFailure);
         s.tree.unset(s.cell(r), "AXRole");
         s.tree.unset(s.plainRow({"Kept"}), "AXIdentifier");
     }},
    {"every row unreadable",
     [](Scene& s) {
         for (int i = 0; i < 3; ++i)
             s.plainRow({" "}, "libraryDataIndicator-x");
     }},
    {"duplicates",
     [](Scene& s) {
         s.plainRow({"Same"});
         // Differs from the row above by a trailing space alone, and neither has an identifier to
         // tell them apart.
         s.plainRow({"Same "});
     }},
    {"the team changes while reading, with duplicates too",
     [](Scene& s) {
         s.plainRow({"Same"});
         s.plainRow({"Same"});
         // The counter lives in the hook, and each build makes its own, so each tree answers "A
         // Team" once and "B Team" from then on.
         s.tree.onRead(s.switcher, "AXValue", [readings = 0]() mutable {
             return ax::Reading{ax::success, QString(++readings == 1 ? "A Team" : "B Team")};
         });
     }},
    {"no table", [](Scene& s) { s.tree.set(s.table, "AXRole", text("AXList")); }},
    {"no library window", [](Scene& s) { s.tree.set(s.window, "AXTitle", text("Other")); }},
    {"no rows", [](Scene&) {}},
};

TEST(ReadingEqualsReference, OnEveryShapeOfTree) {
    for (const Case& c : treeCases) {
        SCOPED_TRACE(c.name);
        Scene fast, reference;
        c.build(fast);
        c.build(reference);
        // Declared after the scenes, so it is destroyed before the tree it refers to.
        ThroughPlatform port(fast.tree);
        const Outcome outcome =
            expectSameAsReference(port.platform(), fast.tree, reference.tree, reference.tree);
        if (c.error) {
            EXPECT_EQ(outcome.error, *c.error);
        } else {
            // A case without an expected error may still end in one, such as a missing table, as
            // long as the reference gives the same and it is no connection error.
            EXPECT_FALSE(outcome.error.startsWith(connectionFailed)) << outcome.error.toStdString();
        }
    }
}

// The simulated application: its demo library in every layout, and its fault knobs.
TEST(ReadingEqualsReference, OnTheSimulatedApplication) {
    using sim::Layout;
    using sim::Part;
    using sim::Sportscode;
    struct SimCase {
        const char* name;
        std::function<void(Layout&)> layout;
        std::function<void(Sportscode&)> fault;
        std::optional<QString> error = {};
    };
    // Generic over its parameter, so the one lambda fits both the layout and the fault function.
    const auto none = [](auto&) {};
    const SimCase cases[] = {
        {"default", none, none},
        {"title only", [](Layout& l) { l.windowIdentifier = false; }, none},
        {"switcher only",
         [](Layout& l) {
             // With the identifier off and the title emptied, the team switcher is what is left to
             // recognise the window by.
             l.windowIdentifier = false;
             l.windowTitle.clear();
         },
         none},
        {"switcher title", [](Layout& l) { l.switcherTitleOnly = true; }, none},
        {"outline", [](Layout& l) { l.tableRole = QStringLiteral("AXOutline"); }, none},
        {"rows as children", [](Layout& l) { l.rowsAttribute = false; }, none},
        {"no row identifiers", [](Layout& l) { l.rowIdentifiers = false; }, none},
        {"text fields", [](Layout& l) { l.titleTextField = true; }, none},
        {"not listed", [](Layout& l) { l.windowsListed = false; }, none},
        {"sheets in children", [](Layout& l) { l.sheetsInChildren = true; },
         [](Sportscode& s) { s.showAlert(QStringLiteral("Sign in again")); }},
        {"cell roles fail", none,
         [](Sportscode& s) { s.setAttributeError(Part::Cell, "AXRole", ax::errorFailure); }},
        {"cell texts time out", none,
         [](Sportscode& s) { s.setAttributeTimeout(Part::CellText, "AXValue"); }, timedOut},
        {"identifiers have no value", none,
         [](Sportscode& s) {
             s.setAttributeError(Part::RowIndicator, "AXIdentifier", ax::errorNoValue);
         }},
        {"row children time out", none,
         [](Sportscode& s) { s.setAttributeTimeout(Part::Row, "AXChildren"); }, timedOut},
        {"the rows list fails", [](Layout& l) { l.rowsAttribute = false; },
         [](Sportscode& s) { s.setAttributeError(Part::Table, "AXRows", ax::errorCannotComplete); },
         timedOut},
        {"team switched after the first reading", none,
         [](Sportscode& s) {
             // The switch happens after the first read of the team, so a reading that asks again
             // at its end gets another name than at its start.
             s.afterReads(Part::TeamSwitcher, "AXValue", 1,
                          [&s] { s.switchTeam(QStringLiteral("B Team")); });
         }},
        {"a row removed after the rows were listed", none,
         [](Sportscode& s) {
             // The item is added first and removed once the rows have been read, so the list
             // already handed out still names a row that is gone.
             const QString id = s.addItem(sim::Item(QStringLiteral("Vanishing")));
             s.afterReads(Part::Table, "AXRows", 1, [&s, id] { s.removeItem(id); });
         },
         vanished},
        {"windows cannot be listed", none,
         [](Sportscode& s) {
             s.setAttributeError(Part::Application, "AXWindows", ax::errorCannotComplete);
         }},
        {"not running", none, [](Sportscode& s) { s.quit(); }},
    };
    for (const SimCase& c : cases) {
        SCOPED_TRACE(c.name);
        pelorin::ManualClock clock;
        Layout layout;
        c.layout(layout);
        // Layout changes must come before this, since the constructor takes the layout; faults
        // come after the library is loaded. The application lives on the heap because fault hooks
        // keep a reference to it, which must hold after the function returns.
        const auto make = [&] {
            auto made = std::make_unique<Sportscode>(clock, QString(), layout);
            made->load(sim::demoLibrary());
            c.fault(*made);
            return made;
        };
        auto fast = make(), reference = make();
        ThroughPlatform port(*fast);
        const Outcome outcome =
            expectSameAsReference(port.platform(), fast->tree(), *reference, reference->tree());
        // Without an expected error, only agreement with the reference is asserted here, even
        // where the application is not running.
        if (c.error) {
            EXPECT_EQ(outcome.error, *c.error);
        }
    }
}

} // namespace
