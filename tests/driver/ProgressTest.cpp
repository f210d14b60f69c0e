/*
 * Checks what the driver reads from progress sheets and document windows: progress() collects a
 * sheet's fields, documentURLs() the files open in windows, and finishFile() picks the new file
 * that belongs to an item and sets the extension flag on it. The order of calls matters for the
 * last: documentURLs() is taken before the saved file opens, and finishFile() treats whatever is
 * in that set as old. The windows live in the memory tree, while file() creates real files in a
 * temporary folder.
 */
#include "DriverFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace drivertest;

namespace {

class ProgressTest : public DriverTest {
protected:
    // A window with a progress sheet attached through "AXSheets".
    Element sheetWindow() {
        Element w = window();
        Element sheet = tree.node({{"AXRole", text("AXSheet")}});
        // The sheet is not a child of the window, so progress() has to follow this attribute to
        // reach it.
        tree.set(w, "AXSheets", std::vector{sheet});
        return sheet;
    }

    // The element gets no role unless `more` gives one, so the tests below rely on fields being
    // found by identifier.
    Element identified(const Element& parent, const char* identifier,
                       MemoryTree::Attributes more = {}) {
        more.emplace_back("AXIdentifier", text(identifier));
        return tree.child(parent, std::move(more));
    }
};

TEST_F(ProgressTest, NoSheetGivesTheDefaults) {
    window();
    const auto p = ui.progress();
    EXPECT_FALSE(p.exists);
    EXPECT_EQ(p.value, std::nullopt);
    EXPECT_TRUE(p.title.isEmpty() && p.information.isEmpty() && !p.alert && !p.open);
}

TEST_F(ProgressTest, ReadsEachFieldIndependently) {
    Element sheet = sheetWindow();
    identified(sheet, "title", {{"AXValue", text("Match A")}});
    identified(sheet, "information", {{"AXValue", text("2 of 3")}});
    auto p = ui.progress();
    // `exists` depends on the indicator: a title and an information text do not set it.
    EXPECT_FALSE(p.exists);
    EXPECT_EQ(p.value, std::nullopt);
    EXPECT_EQ(p.title, "Match A");
    EXPECT_EQ(p.information, "2 of 3");

    // An indicator whose value is not a number exists but has no progress value.
    Element indicator = identified(sheet, "downloadProgress", {{"AXValue", text("half")}});
    p = ui.progress();
    EXPECT_TRUE(p.exists);
    EXPECT_EQ(p.value, std::nullopt);
    tree.set(indicator, "AXValue", 0.25);
    EXPECT_EQ(ui.progress().value, 0.25);
}

TEST_F(ProgressTest, TakesTheFirstWindowsTitleAndNeverReadsInsideTables) {
    Element first = window();
    Element t = tree.child(first, {{"AXRole", text("AXTable")}});
    Element inTable = identified(t, "title", {{"AXValue", text("In table")}});
    // It has no value, yet as the first match it ends the search: the title is empty rather than
    // "Second".
    Element untitled = identified(first, "title");
    Element second = sheetWindow();
    identified(second, "title", {{"AXValue", text("Second")}});

    EXPECT_EQ(ui.progress().title, QString());
    tree.set(untitled, "AXIdentifier", text("other"));
    EXPECT_EQ(ui.progress().title, "Second");
    // Zero reads show that the walk stops at the table instead of discarding what it finds inside,
    // which would cost requests for its contents.
    EXPECT_EQ(tree.reads(inTable, "AXIdentifier"), 0);
}

TEST_F(ProgressTest, AlertNeedsASheetDescribedExactlyAsAlert) {
    Element sheet = sheetWindow();
    Element group =
        tree.child(sheet, {{"AXRole", text("AXGroup")}, {"AXDescription", text("alert")}});
    // Neither element counts yet: the group has the right description but the wrong role, the
    // sheet the right role but a capital A.
    tree.set(sheet, "AXDescription", text("Alert"));
    EXPECT_FALSE(ui.progress().alert);
    tree.set(group, "AXRole", text("AXSheet"));
    EXPECT_TRUE(ui.progress().alert);
}

TEST_F(ProgressTest, OpenIsTheFirstEnabledOpenElement) {
    Element sheet = sheetWindow();
    identified(sheet, "open", {{"AXEnabled", 0.0}});
    EXPECT_EQ(ui.progress().open, std::nullopt);
    // The disabled element still comes first and is passed over.
    Element enabled = identified(sheet, "open", {{"AXEnabled", 1.0}});
    EXPECT_EQ(ui.progress().open, enabled);
}

class DocumentTest : public DriverTest {
protected:
    QUrl file(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QUrl::fromLocalFile(dir.filePath(name));
    }

    Element document(const ax::Value& value, const char* attribute = "AXDocument") {
        Element w = window();
        tree.set(w, attribute, value);
        return w;
    }

    QTemporaryDir dir;
};

TEST_F(DocumentTest, DocumentsAreFileUrlsOneMemberPerFile) {
    const QUrl a = file("Match A.mov");
    // One file is given twice, as text with "/./sub/../" and a plain space, and as a URL; both
    // must come out as `a`. Neither "sub" nor b.mov is created on disk, so a document need not
    // exist to be listed.
    Element w = document(QString("file://" + dir.path() + "/./sub/../Match A.mov"));
    tree.set(w, "AXURL", a);
    document(QUrl::fromLocalFile(dir.path() + "/b.mov"), "AXURL");
    // From here on no window adds a member: a path without a scheme, web URLs of either type, and
    // a number.
    document(QString(dir.path() + "/bare.mov"));
    document(QUrl("https://example.com/c.mov"));
    document(text("https://example.com/d.mov"));
    document(3.0);
    EXPECT_EQ(ui.documentURLs(), (SCUI::UrlSet{a, QUrl::fromLocalFile(dir.path() + "/b.mov")}));
}

TEST_F(DocumentTest, FinishFileHidesTheOneNewFileNamedAfterTheItem) {
    const QUrl earlier = file("Match A.mp4");
    document(earlier);
    const auto previouslyOpen = ui.documentURLs();
    document(file("Other.mov"));
    // Match A.mp4 fits the name but was open before; Other.mov is new but has another name.
    EXPECT_EQ(ui.finishFile("Match A", previouslyOpen), std::nullopt);
    EXPECT_TRUE(flag.setPaths.isEmpty());

    const QUrl saved = file("Match A (3 clips).mov");
    document(saved);
    // The clip counts at the end do not have to agree: "(3 clips)" in the file and "（2 クリップ）" in
    // the title both leave "Match A".
    EXPECT_EQ(ui.finishFile("Match A（2 クリップ）", previouslyOpen), saved);
    EXPECT_EQ(flag.setPaths, QStringList{saved.toLocalFile()});
}

TEST_F(DocumentTest, FinishFileReadsTheStoredNameAsTheDesktopShowsIt) {
    const struct {
        const char* title;
        const char* stored;
        bool found;
    } cases[] = {
        {"2024/04/06 vs A", "2024:04:06 vs A.mov", true},
        {"2024/04/06 vs A", "2024/04/06 vs A.mov", false}, // a folder, not this name
        // A title's ":" stays ":" in the name, as a "/" becomes one; nothing else stands in.
        {"コロン 10:30 キックオフ", "コロン 10:30 キックオフ.mov", true},
        {"A/B テスト: 前半", "A:B テスト: 前半.mov", true},
        {"スラッシュ 1/2", "スラッシュ 1:2.mov", true},
        {"a:b", "a:b.mov", true},
        {"a:b", "a：b.mov", false},
        {"a/b", "a_b.mov", false},
        {"a:b", "a-b.mov", false},
        {"Match A", "Match A.b.mov", false},
        {"Match A.b", "Match A.b.mov", true},
    };
    window(); // stays open while the document windows come and go
    for (const auto& c : cases) {
        // A "/" in `stored` makes folders: "2024/04/06 vs A.mov" is the file "06 vs A.mov" in
        // 2024/04, which must exist before file() can create it.
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(c.stored)).path());
        const QUrl saved = file(c.stored);
        const auto previouslyOpen = ui.documentURLs();
        Element w = document(saved);
        EXPECT_EQ(ui.finishFile(QString::fromUtf8(c.title), previouslyOpen).has_value(), c.found)
            << c.stored;
        // If the window stayed listed, its file would count as open before in later rounds. The
        // last two rows store the same "Match A.b.mov", so the last one would find nothing new.
        tree.remove(w);
        std::erase(listed, w);
        tree.set(app, "AXWindows", listed);
    }
}

TEST_F(DocumentTest, SeveralNewMatchesAreRefusedAndHidingFailuresPassThrough) {
    // With an empty earlier set this document counts as new. It matches, but the flag reads back
    // false, and that failure reaches the caller.
    document(file("Match A.mov"));
    EXPECT_THROW(
        {
            flag.readsBack = false;
            ui.finishFile("Match A", {});
        },
        pelorin::DomainError);

    document(file("Match A.mp4"));
    // `readsBack` is still false, so the message about several files shows that they are refused
    // before hiding is tried. Clearing the list leaves only this call's paths to check.
    flag.setPaths.clear();
    EXPECT_EQ(messageOf([&] { ui.finishFile("Match A", {}); }),
              "保存先が複数見つかりました。拡張子の設定を確認してください。");
    EXPECT_TRUE(flag.setPaths.isEmpty());
}

} // namespace
