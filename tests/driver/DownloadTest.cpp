/*
 * Drives the start of one download against a simulated accessibility tree, from the team check to
 * the press of the button. A start compares the team, finds the row by its identifier, selects it,
 * reads the selection back, and then looks for the button and presses it. The tests break one
 * stage at a time and compare the message, while the tree's logs of reads, writes and actions show
 * that later stages were not reached. Those logs and the installed handlers last for a whole test,
 * so later checks in a test build on earlier ones.
 */
#include "DriverFixture.h"

using namespace drivertest;
using pelorin::Film;

namespace {

// The window is built before its rows are added. The other row comes first, so taking the first
// row instead of comparing identifiers would select the wrong one.
class DownloadTest : public DriverTest {
protected:
    DownloadTest() {
        libraryWindow();
        other = row({"Match B"}, "libraryDataIndicator-2");
        target = row({"Match A"}, "libraryDataIndicator-1");
    }

    // Gives "(no error)" when the start goes through, so success and failure can be compared as
    // text alike.
    QString startMessage(const Film& film = item, const QString& team = "A Team") {
        return messageOf([&] { ui.start(film, team); });
    }

    bool downloadPressed() const {
        const auto log = tree.actionLog();
        return std::find(log.begin(), log.end(), std::pair{download, QString("AXPress")}) !=
               log.end();
    }

    // Static, so that it can serve as a default argument above. Its title has a colon that the
    // row's text lacks, which shows whether a message uses the stored title or the one on screen.
    static inline const Film item{"libraryDataIndicator-1", "Match: A", "", "映像"};
    Element other, target;
};

TEST_F(DownloadTest, SelectsTheItemsRowAndPressesDownload) {
    ui.start(item, "A Team");
    EXPECT_EQ(std::get<std::vector<Element>>(tree.peek(table, "AXSelectedRows")),
              std::vector<Element>{target});
    EXPECT_TRUE(downloadPressed());
}

TEST_F(DownloadTest, AnotherTeamStopsBeforeAnyRowIsRead) {
    EXPECT_EQ(startMessage(item, "B Team"), "チームが変更されました。一覧を読み直してください。");
    EXPECT_EQ(tree.reads("AXRows"), 0);
    EXPECT_TRUE(tree.setLog().empty());

    // With the switcher taken out the window shows no team, and a film stored with an empty team
    // name must still start.
    auto children = tree.childrenOf(listed.front());
    std::erase(children, switcher);
    tree.setChildren(listed.front(), children);
    ui.start(item, "");
    EXPECT_TRUE(downloadPressed());
}

TEST_F(DownloadTest, AMissingOrAmbiguousRowNamesTheStoredTitle) {
    const QString missing =
        QStringLiteral("対象項目が一覧にありません。一覧を読み直してください：Match: A");
    EXPECT_EQ(startMessage(Film("libraryDataIndicator-9", "Match: A", "", "映像")), missing);
    // Two rows now share the identifier. The start must refuse as if there were none, not pick the
    // first.
    row({"Match A again"}, "libraryDataIndicator-1");
    EXPECT_EQ(startMessage(), missing);
    EXPECT_TRUE(tree.setLog().empty());
}

TEST_F(DownloadTest, AnAnswerLostInTheRowSearchStopsWithTheConnectionText) {
    const auto connection = [](const char* code) {
        return QStringLiteral("Sportscodeへの接続に失敗しました（AX ") + code +
               QStringLiteral("）。許可直後の場合はこのアプリを再起動してください。");
    };
    tree.setTimeout(target, "AXIdentifier");
    EXPECT_EQ(startMessage(), connection("-25204"));
    EXPECT_TRUE(tree.setLog().empty());
    tree.clearError(target, "AXIdentifier");

    tree.setTimeout(table, "AXSelectedRows"); // the selection's read-back
    // The handler reports success without storing anything, so the write is logged once and the
    // stop comes from reading the selection back.
    tree.onSet(table, "AXSelectedRows", [](const ax::Value&) { return ax::success; });
    EXPECT_EQ(startMessage(), connection("-25204"));
    EXPECT_EQ(tree.setLog().size(), 1u);
    tree.clearError(table, "AXSelectedRows");

    // The removed row stands before the target and answers with another code. The search must stop
    // there instead of skipping it, so the write count stays at one.
    tree.remove(other); // still listed among the rows
    EXPECT_EQ(startMessage(), connection("-25202"));
    EXPECT_EQ(tree.setLog().size(), 1u);
    EXPECT_FALSE(downloadPressed());
}

TEST_F(DownloadTest, ARefusedSelectionStopsBeforeDownloadIsLookedFor) {
    tree.onSet(table, "AXSelectedRows", [](const ax::Value&) { return ax::errorCannotComplete; });
    EXPECT_EQ(startMessage(), "Sportscodeで項目を選択できませんでした。");
    EXPECT_EQ(tree.reads(download, "AXTitle"), 0);
}

TEST_F(DownloadTest, ASelectionThatReadsBackWrongStopsBeforePressing) {
    // Nothing, the target with another row, and the wrong row alone: the selection has to be
    // exactly the target.
    const std::vector<Element> readBacks[] = {{}, {target, other}, {other}};
    for (const auto& readBack : readBacks) {
        SCOPED_TRACE(::testing::Message() << "read back as row " << (&readBack - readBacks));
        tree.onSet(table, "AXSelectedRows", [&](const ax::Value&) {
            tree.set(table, "AXSelectedRows", readBack);
            return ax::success;
        });
        EXPECT_EQ(startMessage(), "選択した項目を確認できないため停止しました。");
    }
    EXPECT_FALSE(downloadPressed());
}

TEST_F(DownloadTest, FindsDownloadByItsLabelOutsideTheTableOnly) {
    // Case and surrounding spaces do not matter, but the whole label must match, so "Downloads" is
    // refused.
    const struct {
        const char* title;
        bool found;
    } labels[] = {{"ダウンロード", true},
                  {"  Download ", true},
                  {"DOWNLOAD", true},
                  {"Downloads", false},
                  {"Download…", false}};
    for (const auto& label : labels) {
        tree.set(download, "AXTitle", text(label.title));
        EXPECT_EQ(startMessage(), label.found ? "(no error)" : "Downloadボタンが見つかりません。")
            << label.title;
    }

    tree.set(download, "AXTitle", text("Not it"));
    // Label, role and enabled state all fit, so only its place inside the table rules this button
    // out. The unread role shows that the search does not enter the table.
    Element inTable = tree.child(
        table, {{"AXRole", text("AXButton")}, {"AXTitle", text("Download")}, {"AXEnabled", 1.0}});
    EXPECT_EQ(startMessage(), "Downloadボタンが見つかりません。");
    EXPECT_EQ(tree.reads(inTable, "AXRole"), 0);
}

TEST_F(DownloadTest, PressRefusesDisabledButtonsAndFailedPresses) {
    const QString message =
        QStringLiteral("Sportscodeのボタンを操作できませんでした。画面を確認してください。");
    tree.set(download, "AXEnabled", 0.0);
    EXPECT_EQ(startMessage(), message);
    EXPECT_FALSE(downloadPressed());

    tree.set(download, "AXEnabled", 1.0);
    tree.onAction(download, "AXPress", [] { return ax::errorCannotComplete; });
    // Pressing directly leaves out the row search and selection, so the message can come only from
    // the press.
    EXPECT_EQ(messageOf([&] { ui.press(download); }), message);
    tree.onAction(download, "AXPress", {});
    EXPECT_EQ(messageOf([&] { ui.press(download); }), message);
}

} // namespace
