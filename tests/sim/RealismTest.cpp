#include "SimFixture.h"

namespace simtest {
namespace {

class SimRealismTest : public SimTest {
public:
    explicit SimRealismTest(sim::Layout layout = {})
        : SimTest(std::move(layout)) {
        idA = sim.addItem(item(QStringLiteral("Match A")));
        idB = sim.addItem(item(QStringLiteral("Match B")));
    }

    bool downloadEnabled() { return scui.enabled(sim.elements(Part::DownloadButton).front()); }

    QString idA, idB;
};

// A selection that shows only later fails the immediate check, and never presses Download;
// once the delay has passed it reads back.
TEST_F(SimRealismTest, DelayedSelectionFailsTheImmediateCheck) {
    sim.faults().selectionDelaySeconds = 0.3;
    EXPECT_EQ(failureOf([&] { startDownload(QStringLiteral("Match B")); }),
              QStringLiteral("選択した項目を確認できないため停止しました。"));
    EXPECT_TRUE(sim.downloadPresses().empty());
    EXPECT_TRUE(sim.selectedItems().isEmpty());
    clock.advance(0.3);
    sim.transfer();
    EXPECT_EQ(sim.selectedItems(), QStringList{idB});
}

TEST_F(SimRealismTest, DownloadEnabledOnlyWithExactlyOneSelectedRow) {
    sim.faults().downloadNeedsOneRow = true;
    EXPECT_FALSE(downloadEnabled());
    startDownload(QStringLiteral("Match A"));
    EXPECT_EQ(sim.downloadPresses().size(), 1u);

    sim.faults().selection = sim::Selection::TwoRows;
    EXPECT_EQ(failureOf([&] { startDownload(QStringLiteral("Match B")); }),
              QStringLiteral("選択した項目を確認できないため停止しました。"));
    EXPECT_FALSE(downloadEnabled());
}

class SimSidebarTest : public SimRealismTest {
public:
    SimSidebarTest()
        : SimRealismTest(layout()) {}
    static sim::Layout layout() {
        sim::Layout l;
        l.sidebarOutline = true;
        return l;
    }
};

// The sidebar outline comes before the table in the window: the driver's first table or
// outline is the sidebar, so none of the library's items is read.
TEST_F(SimSidebarTest, SidebarOutlineAheadOfTheTableIsWhatTheDriverReads) {
    QStringList titles;
    failureOf([&] {
        for (const Film& f : scui.snapshot().films)
            titles << f.title;
    });
    EXPECT_FALSE(titles.contains(QStringLiteral("Match A")));
    EXPECT_EQ(sim.elements(Part::Sidebar).size(), 10u); // outline, 3 × (row, cell, text)
}

} // namespace
} // namespace simtest
