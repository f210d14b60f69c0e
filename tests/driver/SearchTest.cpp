/*
 * Checks the attribute readers of ui and its two searches, walk and find, against small element
 * trees built in memory. Each test links nodes by hand, then compares the result with an exact
 * vector, so the order in which walk takes children and sheets is part of what is fixed here. walk
 * gathers elements under bounds on depth and count, while find returns one element that satisfies
 * a predicate, or nullopt. The tests place their targets just inside and just outside each bound.
 */
#include "DriverFixture.h"

using namespace drivertest;

namespace {

using SearchTest = DriverTest;

TEST_F(SearchTest, ReadersTurnMissingValuesIntoAnEmptyAnswer) {
    Element e = tree.node({{"AXRole", text("AXButton")},
                           {"AXNumber", 3.0},
                           {"AXEmpty", ax::Value{}},
                           {"AXList", std::vector<Element>{app}}});
    tree.setError(e, "AXBroken", ax::errorCannotComplete);

    EXPECT_EQ(ui.string(e, "AXRole"), "AXButton");
    // AXMissing was never set, yet reads the same as a value of the wrong type. QString() equals
    // any empty string, so null and empty are not told apart here.
    for (const char* name : {"AXNumber", "AXEmpty", "AXMissing", "AXList"})
        EXPECT_EQ(ui.string(e, name), QString()) << name;
    // A lost answer is no missing value.
    EXPECT_EQ(messageOf([&] { ui.attribute(e, "AXBroken"); }),
              pelorin::connectionError(ax::errorCannotComplete).description());
    // Element 999 stands for no node of this tree. A missing list reads as an empty vector, but an
    // invalid element must throw.
    EXPECT_EQ(messageOf([&] { ui.children(Element(&tree, 999)); }),
              pelorin::connectionError(ax::errorInvalidElement).description());
    EXPECT_EQ(ui.children(e, "AXList"), std::vector<Element>{app});
    EXPECT_TRUE(ui.children(e, "AXNumber").empty());
    EXPECT_TRUE(ui.children(e).empty());

    // Any number but zero enables: 0.5 is not cut down to 0, and the text "1" is not parsed as a
    // number.
    const struct {
        ax::Value value;
        bool enabled;
    } enabledCases[] = {{1.0, true}, {0.5, true}, {0.0, false}, {text("1"), false}, {{}, false}};
    for (const auto& c : enabledCases) {
        // The row number comes from subtracting addresses, so c must stay a reference into
        // enabledCases.
        SCOPED_TRACE(::testing::Message() << "AXEnabled of row " << (&c - enabledCases));
        tree.set(e, "AXEnabled", c.value);
        EXPECT_EQ(ui.enabled(e), c.enabled);
    }
    // The last row above held an empty value; here the attribute is gone altogether.
    tree.unset(e, "AXEnabled");
    EXPECT_FALSE(ui.enabled(e));
}

// A chain root -> n1 -> n2 -> ... of the given length (root included).
std::vector<Element> chain(MemoryTree& tree, int length) {
    std::vector<Element> nodes{tree.node({{"AXRole", text("AXGroup")}})};
    // Starts at 1 because the root counts: length 20 gives nodes[0] to nodes[19], with nodes[i]
    // lying i steps below the root.
    for (int i = 1; i < length; ++i)
        nodes.push_back(tree.child(nodes.back(), {{"AXRole", text("AXGroup")}}));
    return nodes;
}

TEST_F(SearchTest, WalkStopsAtFourteenLevelsAndSixThousandElements) {
    const auto deep = chain(tree, 20);
    // The root is level 1, so deep[13], 13 steps down, is the last element returned.
    EXPECT_EQ(ui.walk(deep.front()), std::vector<Element>(deep.begin(), deep.begin() + 14));

    Element wide = tree.node({{"AXRole", text("AXGroup")}});
    std::vector<Element> many;
    for (int i = 0; i < 7000; ++i)
        many.push_back(tree.node({{"AXRole", text("AXCell")}}));
    tree.setChildren(wide, many);
    const auto walked = ui.walk(wide);
    ASSERT_EQ(walked.size(), 6000u);
    EXPECT_EQ(walked.front(), wide);
    // wide takes the first of the 6000 places, which leaves 5999 for its children, many[0] to
    // many[5998].
    EXPECT_EQ(walked.back(), many[5998]);
}

TEST_F(SearchTest, WalkVisitsEachElementOnceInBreadthFirstOrderThroughCycles) {
    Element root = tree.node({{"AXRole", text("AXGroup")}});
    Element a = tree.child(root, {{"AXRole", text("AXGroup")}});
    Element b = tree.child(root, {{"AXRole", text("AXGroup")}});
    Element c = tree.child(a, {{"AXRole", text("AXGroup")}});
    // a now lists c, then b. Depth first would give root, a, c, b; breadth first takes b from root
    // before c.
    tree.appendChild(a, b);
    tree.appendChild(c, root);
    tree.appendChild(b, b);
    EXPECT_EQ(ui.walk(root), (std::vector<Element>{root, a, b, c}));

    // A cycle deeper than the depth bound still ends, with every element once.
    const auto ring = chain(tree, 30);
    // The link back sits on the 30th element, below the 14 levels read, so the depth bound ends
    // this walk before any element repeats.
    tree.appendChild(ring.back(), ring.front());
    EXPECT_EQ(ui.walk(ring.front()).size(), 14u);
}

TEST_F(SearchTest, WalkSkipsTableContentsOnlyWhenAskedAndReachesWindowSheets) {
    Element w = tree.node({{"AXRole", text("AXWindow")}});
    Element t = tree.child(w, {{"AXRole", text("AXTable")}});
    Element cell = tree.child(t, {{"AXRole", text("AXCell")}});
    Element sheet = tree.node({{"AXRole", text("AXSheet")}});
    // The sheet is no child of w, so AXSheets is the only way to it.
    tree.set(w, "AXSheets", std::vector<Element>{sheet});

    EXPECT_EQ(ui.walk(w, {.skipTables = true}), (std::vector<Element>{w, t, sheet}));
    // The sheet shares a level with t and therefore comes before the cell, which lies one level
    // deeper.
    EXPECT_EQ(ui.walk(w), (std::vector<Element>{w, t, sheet, cell}));
    tree.appendChild(sheet, cell); // reachable another way
    // Skipping a table must not mark its contents as visited, or the cell would be lost here.
    EXPECT_EQ(ui.walk(w, {.skipTables = true}), (std::vector<Element>{w, t, sheet, cell}));

    // Sheets are followed from windows only.
    Element group = tree.node({{"AXRole", text("AXGroup")}, {"AXSheets", std::vector{sheet}}});
    EXPECT_EQ(ui.walk(group), std::vector<Element>{group});
}

TEST_F(SearchTest, WalkAsksOnceForRoleAndChildrenOfEachElementAndSheetsOfWindows) {
    Element w = tree.node({{"AXRole", text("AXWindow")}});
    Element a = tree.child(w, {{"AXRole", text("AXGroup")}});
    tree.child(a, {{"AXRole", text("AXStaticText")}});
    tree.resetCounters();
    ui.walk(w);
    EXPECT_EQ(tree.reads("AXRole"), 3);
    EXPECT_EQ(tree.reads("AXChildren"), 3);
    EXPECT_EQ(tree.reads("AXSheets"), 1);
    // 3 roles, 3 child lists and 1 sheet list make 7, so the walk asks for nothing else.
    EXPECT_EQ(tree.totalRequests(), 7);
}

TEST_F(SearchTest, FindTestsTablesButNeverLooksInsideThem) {
    Element w = tree.node({{"AXRole", text("AXWindow")}});
    Element t = tree.child(w, {{"AXRole", text("AXTable")}});
    tree.child(t, {{"AXRole", text("AXButton")}});
    Element sheet = tree.node({{"AXRole", text("AXButton")}});
    tree.set(w, "AXSheets", std::vector{sheet});

    const auto hasRole = [&](const char* role) {
        // role is copied because it is a parameter of the outer lambda and is gone by the time
        // find calls the predicate.
        return [&, role](const Element& e) { return ui.string(e, "AXRole") == role; };
    };
    EXPECT_EQ(ui.find(w, hasRole("AXTable")), t);
    // walk follows AXSheets from a window; find does not.
    EXPECT_EQ(ui.find(w, hasRole("AXButton")), std::nullopt); // inside the table or a sheet
}

TEST_F(SearchTest, OutlinesAreTablesToBothSearches) {
    const auto is = [](Element target) {
        return [target](const Element& e) { return e == target; };
    };
    for (const char* grid : {"AXTable", "AXOutline"}) {
        Element w = tree.node({{"AXRole", text("AXWindow")}});
        Element t = tree.child(w, {{"AXRole", text(grid)}});
        Element inside = tree.child(t, {{"AXRole", text("AXRow")}});
        EXPECT_EQ(ui.walk(w, {.skipTables = true}), (std::vector<Element>{w, t})) << grid;
        EXPECT_EQ(ui.walk(w), (std::vector<Element>{w, t, inside})) << grid;
        EXPECT_EQ(ui.find(w, is(t)), t) << grid;
        EXPECT_EQ(ui.find(w, is(inside)), std::nullopt) << grid;
    }
}

TEST_F(SearchTest, FindHasNoDepthLimitButStopsAfterAThousandTakenEntries) {
    const auto nodes = chain(tree, 1001);
    const auto is = [](Element target) {
        return [target](const Element& e) { return e == target; };
    };
    // nodes[999] lies 999 levels below the start, far past the depth at which walk stops.
    EXPECT_EQ(ui.find(nodes.front(), is(nodes[999])), nodes[999]); // the 1000th entry
    EXPECT_EQ(ui.find(nodes.front(), is(nodes[1000])), std::nullopt);

    // Duplicate entries count towards the bound.
    Element root = tree.node();
    Element same = tree.node();
    Element last = tree.node();
    // root is the 1st entry taken and the copies of same would be entries 2 to 1201, so last, the
    // 1202nd, is out of reach. Were duplicates not counted, it would be the third and found.
    std::vector<Element> entries(1200, same);
    entries.push_back(last);
    tree.setChildren(root, entries);
    EXPECT_EQ(ui.find(root, is(last)), std::nullopt);
    tree.setChildren(root, {same, last});
    EXPECT_EQ(ui.find(root, is(last)), last);

    // A cycle ends too.
    tree.setChildren(last, {root});
    // The predicate never matches, so find has to give up by itself.
    EXPECT_EQ(ui.find(root, [](const Element&) { return false; }), std::nullopt);
}

} // namespace
