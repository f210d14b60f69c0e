#pragma once

#include "SCUI.h"
#include "ax/MemoryTree.h"

#include <QSet>
#include <gtest/gtest.h>

namespace drivertest {

using ax::Element;
using ax::MemoryTree;
using pelorin::SCError;
using pelorin::SCUI;

inline ax::Value text(const char* s) {
    return QString::fromUtf8(s);
}

// Records what was hidden; reads back what the test says.
class FakeFlag : public pelorin::ExtensionFlag {
public:
    void set(const QString& path) override { setPaths.append(path); }
    void forgetCached(const QString&) override {}
    std::optional<bool> read(const QString&) override { return readsBack; }

    QStringList setPaths;
    std::optional<bool> readsBack = true;
};

// A running application (pid 812) with no windows yet, and helpers that build the parts of
// its interface the driver reads.
class DriverTest : public ::testing::Test {
protected:
    DriverTest() {
        app = tree.node({{"AXRole", text("AXApplication")}});
        tree.setApplication(812, app);
        tree.setRunning(SCUI::bundleID, {812});
    }

    // A window listed in the application's "AXWindows".
    Element window(MemoryTree::Attributes attributes = {}) {
        attributes.emplace(attributes.begin(), "AXRole", text("AXWindow"));
        Element w = tree.node(std::move(attributes));
        listed.push_back(w);
        tree.set(app, "AXWindows", listed);
        return w;
    }

    // A Team Library window with a team switcher, a table and a Download button.
    Element libraryWindow(const QString& team = QStringLiteral("A Team")) {
        Element w = window({{"AXTitle", text("Team Library")}});
        switcher = tree.child(w, {{"AXRole", text("AXPopUpButton")},
                                  {"AXIdentifier", text("hudlLibraryTeamSwitcher")},
                                  {"AXValue", team}});
        Element scroll = tree.child(w, {{"AXRole", text("AXScrollArea")}});
        table = tree.child(scroll, {{"AXRole", text("AXTable")}});
        tree.set(table, "AXRows", std::vector<Element>{});
        download = tree.child(
            w, {{"AXRole", text("AXButton")}, {"AXTitle", text("Download")}, {"AXEnabled", 1.0}});
        tree.onAction(download, "AXPress", [] { return ax::success; });
        return w;
    }

    // A row of `table` whose cells each hold one static text; the identifier sits on the row.
    Element row(const QStringList& cells, const QString& identifier = {}) {
        Element r = tree.child(table, {{"AXRole", text("AXRow")}});
        if (!identifier.isEmpty())
            tree.set(r, "AXIdentifier", identifier);
        for (const QString& cell : cells) {
            Element c = tree.child(r, {{"AXRole", text("AXCell")}});
            tree.child(c, {{"AXRole", text("AXStaticText")}, {"AXValue", cell}});
        }
        auto rows = std::get<std::vector<Element>>(tree.peek(table, "AXRows"));
        rows.push_back(r);
        tree.set(table, "AXRows", rows);
        return r;
    }

    template <class F> static QString messageOf(F&& call) {
        try {
            call();
        } catch (const SCError& e) {
            return e.description();
        }
        return QStringLiteral("(no error)");
    }

    MemoryTree tree;
    FakeFlag flag;
    SCUI ui{tree, flag};
    Element app;
    std::vector<Element> listed;
    Element switcher, table, download;
};

} // namespace drivertest
