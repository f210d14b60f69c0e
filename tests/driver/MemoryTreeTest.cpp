/*
 * Exercises the in-memory accessibility tree through its public interface: building nodes, reading
 * and writing attributes, performing actions, injected errors and time-outs, hooks, counters, logs
 * and a concurrent writer. Each test builds its own tree, so counters, logs and the virtual delay
 * start from nothing and can be compared with exact numbers. Changes made with set() or child()
 * prepare the tree, while calls such as copyAttributeValue() and performAction() are the requests
 * that get counted, logged or delayed.
 */
#include "ax/MemoryTree.h"

#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace ax;

namespace {

const QString role = QStringLiteral("AXRole");
const QString children = QStringLiteral("AXChildren");

TEST(MemoryTree, AnswersStoredMissingAbsentAndFailingAttributes) {
    MemoryTree tree;
    // An empty Value is stored but holds nothing: reading it gives errorNoValue, while a name that
    // was never stored, like "AXTitle" below, gives errorAttributeUnsupported.
    Element w = tree.node({{"AXRole", QString("AXWindow")}, {"AXValue", Value{}}});
    Element b = tree.child(w, {{"AXRole", QString("AXButton")}});

    EXPECT_EQ(w.owner(), &tree);
    Reading read = tree.copyAttributeValue(w, role);
    EXPECT_EQ(read.code, success);
    EXPECT_EQ(*ax::get<QString>(read.value), "AXWindow");
    EXPECT_EQ(*ax::get<std::vector<Element>>(tree.copyAttributeValue(w, children).value),
              std::vector<Element>{b});
    EXPECT_EQ(tree.copyAttributeValue(w, "AXValue").code, errorNoValue);
    EXPECT_EQ(tree.copyAttributeValue(w, "AXTitle").code, errorAttributeUnsupported);
    // Two kinds of bad handle answer alike: one that names this tree but a node it never made, and
    // a default one made without a tree.
    EXPECT_EQ(tree.copyAttributeValue(Element(&tree, 99), role).code, errorInvalidElement);
    EXPECT_EQ(tree.copyAttributeValue(Element(), role).code, errorInvalidElement);

    tree.setError(b, role, errorFailure, 0.5);
    tree.setTimeout(w, role);
    tree.setMessagingTimeout(w, 2.0);
    EXPECT_EQ(tree.copyAttributeValue(b, role).code, errorFailure);
    EXPECT_EQ(tree.copyAttributeValue(w, role).code, errorCannotComplete);
    // The failing read adds its own 0.5 and the timed-out read adds the 2.0 set as messaging
    // time-out; the earlier reads added nothing.
    EXPECT_DOUBLE_EQ(tree.virtualDelay(), 2.5);
    // Storing a value also lifts the time-out set on that attribute, so the read that just failed
    // succeeds again.
    tree.set(w, role, QString("AXSheet"));
    EXPECT_EQ(*ax::get<QString>(tree.copyAttributeValue(w, role).value), "AXSheet");

    tree.remove(b);
    // An invalid handle outranks the errorFailure still set for this attribute before the node was
    // removed.
    EXPECT_EQ(tree.copyAttributeValue(b, role).code, errorInvalidElement);
    EXPECT_EQ(tree.performAction(b, "AXPress"), errorInvalidElement);
}

// What a long-running simulator leaves behind: removed nodes are freed (their read counts with
// them), stale handles stay invalid, and the logs keep only their recent end.
// The port's contract: after setMessagingTimeout(application, s) a request to any element of
// that application returns within s; a tree is one application's interface.
TEST(MemoryTree, ADeepElementOfAHungApplicationAnswersAfterTheApplicationsTimeout) {
    MemoryTree tree;
    const Element app = tree.node({{"AXRole", QString("AXApplication")}});
    tree.setApplication(812, app);
    Element deep = app;
    for (int level = 0; level < 4; ++level)
        deep = tree.child(deep, {{"AXRole", QString("AXGroup")}});
    // The time-out is set on the deepest group, which has no messaging time-out of its own, so the
    // waiting time has to come from its application.
    tree.setTimeout(deep, role);
    EXPECT_EQ(tree.copyAttributeValue(deep, role).code, errorCannotComplete);
    EXPECT_DOUBLE_EQ(tree.virtualDelay(), 6.0); // the system's default before any is set
    tree.setMessagingTimeout(tree.applicationElement(812), 2.0);
    EXPECT_EQ(tree.copyMultipleAttributeValues(deep, {role})[0].code, errorCannotComplete);
    // The earlier 6.0 plus the application's new 2.0; a request for several attributes obeys the
    // same limit as a single read.
    EXPECT_DOUBLE_EQ(tree.virtualDelay(), 8.0);
}

TEST(MemoryTree, RemovedNodesAndOldLogEntriesAreFreed) {
    MemoryTree tree;
    Element root = tree.node({{"AXRole", QString("AXGroup")}});
    Element first;
    for (int round = 0; round < 50; ++round) {
        std::vector<Element> made;
        for (int i = 0; i < 200; ++i)
            made.push_back(tree.child(root, {{"AXRole", QString("AXRow")}}));
        for (const Element& e : made) {
            tree.copyAttributeValue(e, role);
            tree.performAction(e, "AXPress");
            tree.setAttributeValue(e, "AXValue", 1.0);
            tree.remove(e);
        }
        tree.setChildren(root, {});
        // Keeps a handle from the first round, so the 49 rounds after it have every chance to
        // reuse the freed node's handle.
        if (round == 0)
            first = made.front();
    }
    EXPECT_EQ(tree.size(), 1u);
    EXPECT_FALSE(tree.contains(first));
    EXPECT_EQ(tree.copyAttributeValue(first, role).code, errorInvalidElement);
    EXPECT_EQ(tree.reads(first, role), 0);

    const auto actions = tree.actionLog();
    // All 10,000 presses were logged, so the log must have been cut. The range from one to two
    // limits lets the tree drop old entries in batches, as long as the newest entry stays at the
    // back.
    EXPECT_GE(actions.size(), MemoryTree::logLimit);
    EXPECT_LE(actions.size(), 2 * MemoryTree::logLimit);
    EXPECT_LE(tree.setLog().size(), 2 * MemoryTree::logLimit);
    EXPECT_EQ(actions.back().second, "AXPress");
    // The counter per operation is not cut with the log: it still holds all 10,000 presses,
    // although the nodes are gone.
    EXPECT_EQ(tree.requests(MemoryTree::Op::performAction), 50 * 200);

    // A new node never takes a freed node's handle.
    EXPECT_NE(tree.node(), first);
}

TEST(MemoryTree, CountsRequestsPerOperationAndAttribute) {
    MemoryTree tree;
    Element a = tree.node({{"AXRole", QString("AXRow")}});
    Element b = tree.node();
    tree.copyAttributeValue(a, role);
    // This node has no role, and the failed read still counts, which is why reads(role) is 2
    // below.
    tree.copyAttributeValue(b, role);
    tree.copyAttributeValue(a, children);
    tree.performAction(a, "AXPress");
    EXPECT_EQ(tree.reads(role), 2);
    EXPECT_EQ(tree.reads(a, role), 1);
    EXPECT_EQ(tree.reads(children), 1);
    EXPECT_EQ(tree.requests(MemoryTree::Op::copyAttributeValue), 3);
    // Three reads and one action; making the nodes is not a request.
    EXPECT_EQ(tree.totalRequests(), 4);
    tree.resetCounters();
    EXPECT_EQ(tree.totalRequests(), 0);
    EXPECT_EQ(tree.reads(role), 0);
}

// Several attributes in one request answer exactly as reading each alone would, in order.
TEST(MemoryTree, SeveralAttributesInOneRequestAnswerAsSingleReads) {
    const QStringList names{"AXRole", "AXValue", "AXTitle", "AXMissing", "AXBroken", "AXSlow"};
    const auto build = [](MemoryTree& tree) {
        Element e = tree.node({{"AXRole", QString("AXStaticText")}, {"AXValue", Value{}}});
        tree.setError(e, "AXBroken", errorFailure, 0.25);
        tree.setTimeout(e, "AXSlow");
        // This counts as a request itself, but it is made before the request delay is set, so it
        // adds none of the 0.5 to the sums below.
        tree.setMessagingTimeout(e, 2.0);
        tree.setRequestDelay(0.5);
        // Each read of the value renames the element: the title read after it shows that.
        int reads = 0;
        // The counter is captured by value and lives in the hook, so each tree counts its own
        // reads. The hook writes to the tree in the middle of a read, so the tree has to allow
        // calls back into itself there.
        tree.onRead(e, "AXValue", [&tree, e, reads]() mutable {
            tree.set(e, "AXTitle", QString("after %1").arg(++reads));
            return Reading{success, QString("value")};
        });
        return e;
    };
    MemoryTree one, several;
    const Element a = build(one), b = build(several);
    std::vector<Reading> singly;
    for (const QString& name : names)
        singly.push_back(one.copyAttributeValue(a, name));
    const std::vector<Reading> together = several.copyMultipleAttributeValues(b, names);

    ASSERT_EQ(together.size(), singly.size());
    for (std::size_t i = 0; i < singly.size(); ++i) {
        EXPECT_EQ(together[i].code, singly[i].code) << names[int(i)].toStdString();
        EXPECT_EQ(together[i].value, singly[i].value) << names[int(i)].toStdString();
    }
    // The title did not exist when the request was made. Reading "after 1" shows that names are
    // answered one after another, with the hook of "AXValue" run before "AXTitle" is looked up.
    EXPECT_EQ(*ax::get<QString>(together[2].value), "after 1");
    EXPECT_EQ(together[3].code, errorAttributeUnsupported);
    EXPECT_EQ(together[5].code, errorCannotComplete);

    // One request: its own delay once, each failing attribute's delay on top.
    EXPECT_EQ(several.requests(MemoryTree::Op::copyMultipleAttributeValues), 1);
    EXPECT_EQ(several.totalRequests(), 2); // with setMessagingTimeout
    EXPECT_DOUBLE_EQ(several.virtualDelay(), 0.5 + 0.25 + 2.0);
    // Six single reads pay the 0.5 six times, 5.25 in all, against 2.75 for the one request.
    EXPECT_DOUBLE_EQ(one.virtualDelay(), 6 * 0.5 + 0.25 + 2.0);
    // Names inside a joint request still count as reads of their attributes, although only one
    // request is counted.
    EXPECT_EQ(several.reads("AXValue"), 1);
    EXPECT_EQ(several.reads(b, "AXSlow"), 1);
    EXPECT_EQ(several.copyMultipleAttributeValues(Element(&several, 99), {"AXRole"})[0].code,
              errorInvalidElement);
}

TEST(MemoryTree, HooksDecideWritesReadsAndActionsAndMayChangeTheTree) {
    MemoryTree tree;
    Element table = tree.node({{"AXRole", QString("AXTable")}});
    Element row = tree.node({{"AXRole", QString("AXRow")}});
    Element other = tree.node({{"AXRole", QString("AXRow")}});

    // Without a hook a write is stored; the hook below makes the selection read back wrong.
    EXPECT_EQ(tree.setAttributeValue(table, "AXSelectedRows", std::vector<Element>{row}), success);
    EXPECT_EQ(*ax::get<std::vector<Element>>(tree.peek(table, "AXSelectedRows")),
              std::vector<Element>{row});
    // The hook takes the place of storing: if the tree stored the written value as well after
    // running it, the read below would give row instead of other.
    tree.onSet(table, "AXSelectedRows", [&](const Value&) {
        tree.set(table, "AXSelectedRows", std::vector<Element>{other});
        return success;
    });
    EXPECT_EQ(tree.setAttributeValue(table, "AXSelectedRows", std::vector<Element>{row}), success);
    EXPECT_EQ(
        *ax::get<std::vector<Element>>(tree.copyAttributeValue(table, "AXSelectedRows").value),
        std::vector<Element>{other});

    int value = 0;
    // The hook runs once for each read, so the values 1.0 and 2.0 also show that no answer is kept
    // from an earlier read.
    tree.onRead(row, "AXValue", [&] { return Reading{success, double(++value)}; });
    EXPECT_EQ(*ax::get<double>(tree.copyAttributeValue(row, "AXValue").value), 1.0);
    EXPECT_EQ(*ax::get<double>(tree.copyAttributeValue(row, "AXValue").value), 2.0);

    EXPECT_EQ(tree.performAction(row, "AXPress"), errorActionUnsupported);
    tree.onAction(row, "AXPress", [&] {
        tree.child(table, {{"AXRole", QString("AXSheet")}});
        return success;
    });
    EXPECT_EQ(tree.performAction(row, "AXPress"), success);
    EXPECT_EQ(tree.childrenOf(table).size(), 1u);
    // The press refused as unsupported is logged as well as the one that the hook answered.
    EXPECT_EQ(tree.actionLog().size(), 2u);
    // Only the two setAttributeValue() calls are logged, not the set() made inside the hook.
    EXPECT_EQ(tree.setLog().size(), 2u);
}

TEST(MemoryTree, ChildrenMayShareNodesAndFormCycles) {
    MemoryTree tree;
    Element a = tree.node();
    Element b = tree.child(a);
    // The list is stored as given, parent and self included, so code that walks a tree has to
    // protect itself against cycles.
    tree.setChildren(b, {a, b});
    EXPECT_EQ(tree.childrenOf(b), (std::vector<Element>{a, b}));
}

TEST(MemoryTree, RunningApplicationTrustAndCounters) {
    MemoryTree tree;
    Element app = tree.node({{"AXRole", QString("AXApplication")}});
    tree.setApplication(812, app);
    // Process 900 is listed without an application element: running processes and application
    // elements are registered separately.
    tree.setRunning("com.example", {812, 900});
    EXPECT_EQ(tree.runningApplications("com.example"), (std::vector<std::int32_t>{812, 900}));
    EXPECT_TRUE(tree.runningApplications("other").empty());
    EXPECT_EQ(tree.applicationElement(812), app);
    EXPECT_EQ(tree.copyAttributeValue(tree.applicationElement(1), role).code, errorInvalidElement);

    std::int32_t pid = 0;
    EXPECT_EQ(tree.pid(app, pid), success);
    EXPECT_EQ(pid, 812);
    // The error takes the place of the answer, although the process of this element is known.
    tree.setPidError(app, errorCannotComplete);
    EXPECT_EQ(tree.pid(app, pid), errorCannotComplete);

    QStringList names;
    EXPECT_EQ(tree.copyAttributeNames(app, names), success);
    EXPECT_EQ(names, QStringList{"AXRole"});

    tree.setMessagingTimeout(app, 2.0);
    EXPECT_EQ(tree.messagingTimeout(app), 2.0);
    EXPECT_TRUE(tree.isProcessTrusted());
    tree.setTrusted(false);
    EXPECT_FALSE(tree.isProcessTrusted());
    tree.promptForTrust();
    tree.openAccessibilitySettings();
    EXPECT_EQ(tree.promptCount(), 1);
    EXPECT_EQ(tree.settingsOpenCount(), 1);
}

TEST(MemoryTree, ReadsWhileAnotherThreadMutates) {
    MemoryTree tree;
    Element root = tree.node({{"AXRole", QString("AXWindow")}});
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            tree.child(root, {{"AXRole", QString("AXRow")}});
    });
    // Each read sees the list whole at some moment: it only grows, its first child stays the
    // same, and its last child is a node that answers.
    std::size_t seen = 0, torn = 0;
    std::optional<Element> first;
    for (int i = 0; i < 2000; ++i) {
        // The reading is a copy, and list points into it, so r has to outlive every use of list in
        // this round.
        Reading r = tree.copyAttributeValue(root, children);
        auto* list = ax::get<std::vector<Element>>(r.value);
        // The writer may not have added a child yet, and then there is no list to judge.
        if (!list || list->empty())
            continue;
        if (!first)
            first = list->front();
        const Reading last = tree.copyAttributeValue(list->back(), "AXRole");
        const QString* lastRole = ax::get<QString>(last.value);
        // Adds one for a list that shrank, changed its first child or ends in a node without its
        // role. A new child must therefore have its attributes before it is listed; the other
        // order would show up here.
        torn += list->size() < seen || list->front() != *first || !lastRole || *lastRole != "AXRow";
        seen = list->size();
    }
    // The writer uses tree and root by reference, so it has to end before they go, and the final
    // count is only settled after it.
    writer.join();
    EXPECT_EQ(tree.childrenOf(root).size(), 2000u);
    EXPECT_EQ(torn, 0u);
}

} // namespace
