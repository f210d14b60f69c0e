/*
 * Reads the simulated Team Library through the driver's snapshot and checks that the list comes
 * out right however the window is built and whatever changes meanwhile. A layout is chosen when a
 * simulator is constructed, so the layout tests build their own, while the change tests use the
 * shared fixture and alter its library between calls. Films read earlier are kept and passed to
 * start later, which must notice that the row or the team has changed and fail before pressing
 * Download.
 */
#include "SimFixture.h"

namespace simtest {
namespace {

// Every way the application may present its Team Library reads as the same list.
TEST(SimLibraryTest, EveryLayoutReadsAsTheSameList) {
    pelorin::XattrExtensionFlag flag;
    struct Case {
        const char* name;
        std::function<void(sim::Layout&)> change;
    };
    // Each case alters one aspect of the default layout: how the window is recognised, which role
    // or attribute carries the rows, or where windows and sheets are listed.
    const Case cases[] = {
        {"default", [](sim::Layout&) {}},
        {"title only", [](sim::Layout& l) { l.windowIdentifier = false; }},
        {"Japanese title",
         [](sim::Layout& l) {
             l.windowIdentifier = false;
             l.windowTitle = QStringLiteral("チームライブラリー");
         }},
        {"switcher only",
         [](sim::Layout& l) {
             l.windowIdentifier = false;
             l.windowTitle.clear();
         }},
        {"switcher title", [](sim::Layout& l) { l.switcherTitleOnly = true; }},
        {"outline", [](sim::Layout& l) { l.tableRole = QStringLiteral("AXOutline"); }},
        {"rows as children", [](sim::Layout& l) { l.rowsAttribute = false; }},
        {"text fields", [](sim::Layout& l) { l.titleTextField = true; }},
        {"not listed", [](sim::Layout& l) { l.windowsListed = false; }},
        {"sheets in children", [](sim::Layout& l) { l.sheetsInChildren = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh clock and simulator, and the layout is changed before the
        // simulator is constructed from it.
        pelorin::ManualClock clock;
        sim::Layout layout;
        c.change(layout);
        sim::Sportscode sim(clock, QString(), layout);
        // The second item gives no kind on purpose; it must read as 映像, as checked below.
        sim.load({QStringLiteral("Hawks"),
                  {{QStringLiteral("Match A (12 clips)"), QStringLiteral("2024/05/01"),
                    QStringLiteral("プレイリスト")},
                   {QStringLiteral("練習"), QStringLiteral("2024/05/02")}}});
        const auto snapshot = SCUI(sim.platform(), flag).snapshot();
        EXPECT_EQ(snapshot.team, QStringLiteral("Hawks"));
        ASSERT_EQ(snapshot.films.size(), 2);
        EXPECT_EQ(snapshot.films[0],
                  Film(sim.items()[0].identifier, QStringLiteral("Match A (12 clips)"),
                       QStringLiteral("2024/05/01"), QStringLiteral("プレイリスト")));
        EXPECT_EQ(snapshot.films[1].title, QStringLiteral("練習"));
        EXPECT_EQ(snapshot.films[1].kind, QStringLiteral("映像"));
    }
}

TEST(SimLibraryTest, RowsWithoutIdentifiersGiveJoinedIds) {
    pelorin::XattrExtensionFlag flag;
    pelorin::ManualClock clock;
    sim::Layout layout;
    layout.rowIdentifiers = false;
    sim::Sportscode sim(clock, QString(), layout);
    sim.load(
        {QStringLiteral("Hawks"), {{QStringLiteral("Match A"), QStringLiteral("2024/05/01")}}});
    const auto films = SCUI(sim.platform(), flag).snapshot().films;
    ASSERT_EQ(films.size(), 1);
    // Without a row identifier the id is title, date and kind joined by the U+001F separator. The
    // kind takes part even though the item gave none, so its default is part of the id.
    EXPECT_EQ(films[0].id, QStringLiteral("Match A\u001f2024/05/01\u001f映像"));
}

class SimLibraryChangeTest : public SimTest {};

TEST_F(SimLibraryChangeTest, RowsAppearVanishAndChange) {
    const QString a = sim.addItem(item(QStringLiteral("Match A")));
    const QString b = sim.addItem(item(QStringLiteral("Match B")));
    // Read while the row still exists, to be used after its removal.
    const Film filmB = film(QStringLiteral("Match B"));

    sim.insertItem(0, item(QStringLiteral("Match C")));
    Item renamed = item(QStringLiteral("Match A2"));
    // The change is addressed by identifier, so it finds its row although the insertion moved it
    // from first to second place. The id stays the same while the title changes.
    sim.changeItem(a, renamed);
    auto films = scui.snapshot().films;
    ASSERT_EQ(films.size(), 3);
    EXPECT_EQ(films[0].title, QStringLiteral("Match C"));
    EXPECT_EQ(films[1].title, QStringLiteral("Match A2"));
    EXPECT_EQ(films[1].id, a);

    sim.removeItem(b);
    // The item is looked up in the list as it is now, so a film from an older reading fails by
    // name and nothing is pressed.
    EXPECT_EQ(failureOf([&] { scui.start(filmB, sim.team()); }),
              QStringLiteral("対象項目が一覧にありません。一覧を読み直してください：Match B"));
    EXPECT_TRUE(sim.downloadPresses().empty());
}

TEST_F(SimLibraryChangeTest, SwitchedTeamShowsItsOwnLibrary) {
    sim.addItem(item(QStringLiteral("Match A")));
    const Film a = film(QStringLiteral("Match A"));
    const QString teamA = sim.team();

    sim.switchTeam(QStringLiteral("B Team"));
    // The team the film was read under is passed along and compared with the one showing now. This
    // is reported as a changed team and not as a missing item, though the new team's list is empty
    // as well.
    EXPECT_EQ(failureOf([&] { scui.start(a, teamA); }),
              QStringLiteral("チームが変更されました。一覧を読み直してください。"));
    EXPECT_TRUE(scui.snapshot().films.isEmpty());

    sim.switchTeam(teamA);
    // Switching back brings the first team's items again, equal to the film read before. value(0)
    // gives a default film on an empty list, so a lost library fails the comparison instead of the
    // access.
    EXPECT_EQ(scui.snapshot().films.value(0), a);
}

TEST_F(SimLibraryChangeTest, TeamSwitchedInTheMiddleOfASnapshot) {
    sim.addItem(item(QStringLiteral("Match A")));
    // The switch runs right after the first reading of the team's name, in the middle of the
    // snapshot. The snapshot must notice the different team and fail, or it could pair one team's
    // name with another's films.
    sim.afterReads(Part::TeamSwitcher, QStringLiteral("AXValue"), 1,
                   [&] { sim.switchTeam(QStringLiteral("B Team")); });
    EXPECT_EQ(failureOf([&] { scui.snapshot(); }),
              QStringLiteral("読み込み中にチームが変わりました。再読込してください。"));
    // The team no longer changes during this reading, so simply reading again succeeds.
    EXPECT_EQ(scui.snapshot().team, QStringLiteral("B Team"));
}

} // namespace
} // namespace simtest
