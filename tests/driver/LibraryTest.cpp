/*
 * Checks how the driver reads the Team Library out of an in-memory accessibility tree: finding the
 * window, then the team, the rows and one film per row, and last the snapshot that combines them.
 * The tests build the tree with libraryWindow() and row(), which fill the fixture's switcher and
 * table, then change single attributes and ask the driver again. row() needs libraryWindow()
 * first, as it hangs its rows on `table`. Errors are compared by their exact text through
 * messageOf().
 */
#include "DriverFixture.h"

using namespace Qt::StringLiterals;

using namespace drivertest;
using pelorin::Film;

namespace {

using LibraryTest = DriverTest;

const QString noLibraryMessage =
    QStringLiteral("Sportscodeの File → Open from Hudl からTeam Libraryを開き、① "
                   "一覧を読み込むを押してください。");

TEST_F(LibraryTest, RecognisesTheLibraryWindowByIdentifierTitleOrTeamSwitcher) {
    Element lower = window({{"AXTitle", text("team library")}});
    Element untitled = window();
    EXPECT_EQ(messageOf([&] { ui.library(); }), noLibraryMessage);

    // The switcher is nested in a group, so the search has to go deeper than the window's own
    // children.
    Element group = tree.child(untitled, {{"AXRole", text("AXGroup")}});
    tree.child(group, {{"AXIdentifier", text("hudlLibraryTeamSwitcher")}});
    EXPECT_EQ(ui.library(), untitled);

    // Each kind of window, placed before `untitled`, is taken first.
    const MemoryTree::Attributes passing[] = {
        {{"AXIdentifier", text("HudlLibraryWindowController")}, {"AXTitle", text("Clips")}},
        {{"AXTitle", text("Team Library")}},
        {{"AXTitle", text("チームライブラリ")}},
        {{"AXTitle", text("チームライブラリー")}},
    };
    for (const auto& attributes : passing) {
        SCOPED_TRACE(::testing::Message() << "window of row " << (&attributes - passing));
        listed = {lower};
        Element w = window(attributes);
        // window() has appended to the list, so it is replaced by one that puts this round's
        // window between one that does not match and one that does.
        tree.set(app, "AXWindows", std::vector<Element>{lower, w, untitled});
        EXPECT_EQ(ui.library(), w);
    }
}

// The value keeps its spaces, an empty value falls through to the title, and without its
// identifier the pop-up button is no team switcher, so the name is empty.
TEST_F(LibraryTest, TeamIsTheSwitcherValueOrElseItsTitle) {
    Element w = libraryWindow(QStringLiteral("  B Team "));
    EXPECT_EQ(ui.team(w), "  B Team ");
    tree.set(switcher, "AXValue", text(""));
    tree.set(switcher, "AXTitle", text("A Team"));
    EXPECT_EQ(ui.team(w), "A Team");
    tree.unset(switcher, "AXIdentifier");
    EXPECT_EQ(ui.team(w), QString());
}

TEST_F(LibraryTest, RowsComeFromAXRowsOrElseFromRowChildren) {
    Element w = libraryWindow();
    tree.set(table, "AXRole", text("AXOutline"));
    Element header = tree.child(table, {{"AXRole", text("AXGroup")}});
    Element r1 = tree.child(table, {{"AXRole", text("AXRow")}});
    Element r2 = tree.child(table, {{"AXRole", text("AXRow")}});
    // libraryWindow() left AXRows empty, so this call falls back to the children and keeps those
    // with the role AXRow, leaving out the group.
    auto [found, rows] = ui.rows(w);
    EXPECT_EQ(found, table);
    EXPECT_EQ(rows, (std::vector<Element>{r1, r2}));

    // A filled AXRows is taken as it stands: its order is kept and its members are not filtered by
    // role, so the group stays in.
    tree.set(table, "AXRows", std::vector<Element>{r2, header});
    EXPECT_EQ(ui.rows(w).second, (std::vector<Element>{r2, header}));

    // AXRows is still filled here, so it is the role alone that makes the list unreadable.
    tree.set(table, "AXRole", text("AXList"));
    EXPECT_EQ(messageOf([&] { ui.rows(w); }), "Team Libraryの項目一覧を読み取れません。");
}

TEST_F(LibraryTest, FilmJoinsEachCellsDistinctTextsAndTakesTheFirstRowIdentifier) {
    libraryWindow();
    Element r = tree.child(table, {{"AXRole", text("AXRow")}});
    tree.child(r, {{"AXRole", text("AXButton")}, {"AXTitle", text("ignored: not a cell")}});
    Element c1 = tree.child(r, {{"AXRole", text("AXCell")}});
    tree.child(c1, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Match A")}});
    tree.child(c1, {{"AXRole", text("AXTextField")}, {"AXValue", text("Match A")}});
    Element c2 = tree.child(r, {{"AXRole", text("AXCell")}});
    tree.child(c2, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Foo")}});
    // This identifier comes before the one on `c3` in document order but sits deeper; the film is
    // expected to take the cell's.
    Element group = tree.child(
        c2, {{"AXRole", text("AXGroup")}, {"AXIdentifier", text("libraryDataIndicator-deep")}});
    tree.child(group, {{"AXRole", text("AXStaticText")}, {"AXValue", text("Bar")}});
    tree.child(c2, {{"AXRole", text("AXImage")}, {"AXValue", text("not text")}});
    Element c3 = tree.child(
        r, {{"AXRole", text("AXCell")}, {"AXIdentifier", text("libraryDataIndicator-42")}});
    tree.child(
        c3, {{"AXRole", text("AXStaticText")}, {"AXValue", text("")}, {"AXTitle", text("Clip 1")}});

    EXPECT_EQ(ui.film(r), Film("libraryDataIndicator-42", "Match A", "Foo Bar", "Clip 1"));

    // Neither "other" nor "x" passes as an item's identifier, so the id is built from the cells'
    // texts, joined by U+001F.
    tree.set(c3, "AXIdentifier", text("other"));
    tree.set(group, "AXIdentifier", text("x"));
    EXPECT_EQ(ui.film(r)->id,
              QString("Match A") + QChar(0x1f) + "Foo Bar" + QChar(0x1f) + "Clip 1");
    EXPECT_EQ(ui.film(tree.node({{"AXRole", text("AXRow")}})), std::nullopt);
}

// Composed and decomposed spellings count as one text, and the first is kept untouched: U+30D5
// U+309A followed by U+30D7 yields the two-code-point form.
TEST_F(LibraryTest, FilmDropsCanonicallyEqualRepeatsWithinACell) {
    libraryWindow();
    const struct {
        QString first, second, expected;
    } cases[] = {
        {u"Café"_s, u"Cafe\u0301"_s, u"Café"_s},
        {u"Cafe\u0301"_s, u"Café"_s, u"Cafe\u0301"_s},
        {u"\u30D5\u309A"_s, u"\u30D7"_s, u"\u30D5\u309A"_s},
        {u"Café"_s, u"cafe"_s, u"Café cafe"_s},
    };
    for (const auto& c : cases) {
        Element r = tree.child(table, {{"AXRole", text("AXRow")}});
        Element cell = tree.child(r, {{"AXRole", text("AXCell")}});
        tree.child(cell, {{"AXRole", text("AXStaticText")}, {"AXValue", c.first}});
        tree.child(cell, {{"AXRole", text("AXTextField")}, {"AXValue", c.second}});
        EXPECT_EQ(ui.film(r)->title, c.expected) << c.expected.toStdString();
    }
}

TEST_F(LibraryTest, FilmAsksEachElementOfTheRowOnceForEverythingItNeeds) {
    libraryWindow();
    Element r = row({"Match A", "2024/05/01"}, "libraryDataIndicator-1");
    tree.resetCounters();
    EXPECT_EQ(ui.film(r)->id, "libraryDataIndicator-1");
    // The row, its two cells and their two texts: one request each.
    EXPECT_EQ(tree.requests(MemoryTree::Op::copyMultipleAttributeValues), 5);
    // An equal total rules out requests of other kinds beside the five batches.
    EXPECT_EQ(tree.totalRequests(), 5);
}

TEST_F(LibraryTest, SnapshotReadsTeamAndEveryReadableRow) {
    libraryWindow();
    row({"Match A", "2024/05/01", "Video"}, "libraryDataIndicator-1");
    row({""});
    row({"Match B"});
    const auto snapshot = ui.snapshot();
    EXPECT_EQ(snapshot.team, "A Team");
    // The blank row is dropped without an error because others are readable. "Match B" has no
    // identifier, so its only text serves as id and title, and the last field falls back to "映像".
    EXPECT_EQ(snapshot.films,
              (pelorin::FilmList{Film("libraryDataIndicator-1", "Match A", "2024/05/01", "Video"),
                                 Film("Match B", "Match B", "", "映像")}));

    table = tree.node({{"AXRole", text("AXTable")}, {"AXRows", std::vector<Element>{}}});
    // Child 1 of the window is the scroll area, between the switcher and the button. A table
    // without rows gives an empty list, not the error that unreadable rows give.
    tree.set(tree.childrenOf(listed.front())[1], "AXChildren", std::vector{table});
    EXPECT_TRUE(ui.snapshot().films.isEmpty());
}

TEST_F(LibraryTest, SnapshotChecksUnreadableRowsThenTeamChangeThenDuplicates) {
    libraryWindow();
    for (int i = 0; i < 3; ++i)
        row({" "});
    EXPECT_EQ(messageOf([&] { ui.snapshot(); }),
              "一覧は見つかりましたが項目を読み取れません（3行）。Sportscodeのバージョンと画面の"
              "表示形式を確認してください。");

    // Readable rows get past the unreadable ones. The trailing space is not part of the identity,
    // so these two collide.
    row({"Same"});
    row({"Same "});
    EXPECT_EQ(messageOf([&] { ui.snapshot(); }),
              "同じ識別情報の項目が複数あります。Sportscodeの検索で対象を絞り込んでください。");

    int readings = 0;
    // The duplicates are still in the table, so the team message shows that the team is compared
    // before duplicates are reported. The first reading answers "A Team" and later ones "B Team",
    // so snapshot() has to read the switcher more than once.
    tree.onRead(switcher, "AXValue", [&] {
        return ax::Reading{ax::success, QString(++readings == 1 ? "A Team" : "B Team")};
    });
    EXPECT_EQ(messageOf([&] { ui.snapshot(); }),
              "読み込み中にチームが変わりました。再読込してください。");
}

} // namespace
