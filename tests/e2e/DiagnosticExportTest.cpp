// The window's connection check and export, over the real model and the simulated application.
#include "Diagnostics.h"
#include "FileSizeLimit.h"
#include "ProgramVersion.h"
#include "RunFixture.h"
#include "TreeReplay.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QUrl>

using namespace pelorin;

namespace {

using nlohmann::json;
using DiagnosticExport = RunFixture;

// Gives false when the diagnosis does not end in time, so callers assert on it before they read
// any result.
bool waitFor(Diagnostics& d) {
    return waitUntil(QStringLiteral("the diagnosis to end"), [&] { return !d.busy(); });
}

TEST_F(DiagnosticExport, WritesEveryPartAndTheQueuesCounts) {
    const QStringList ids = addItems(3);
    load();
    model->status(ids[0], status::finished);
    Diagnostics diagnostics(*model.get());
    EXPECT_TRUE(diagnostics.redact());
    const QString path = data.filePath(QStringLiteral("out.json"));
    diagnostics.exportTo(path);
    EXPECT_FALSE(diagnostics.available());
    ASSERT_TRUE(waitFor(diagnostics));
    EXPECT_EQ(diagnostics.exportStatus(), QStringLiteral("書き出しました：") + path);

    const json file = readJsonFile(path);
    EXPECT_EQ(file.at("pelorin"), version.toStdString());
    EXPECT_FALSE(file.at("platform").get<std::string>().empty());
    EXPECT_EQ(file.at("sportscode").at("pid"), app.currentPid());
    EXPECT_EQ(file.at("sportscode").at("version"), version.toStdString());
    EXPECT_EQ(file.at("trusted"), true);
    EXPECT_EQ(file.at("check").at("passed"), true);
    EXPECT_EQ(file.at("check").at("steps").size(), 10u);
    EXPECT_EQ(file.at("queue"),
              (json{{status::finished.toStdString(), 1}, {status::unselected.toStdString(), 2}}));
    EXPECT_EQ(file.at("redacted"), true);
    EXPECT_EQ(file.at("tree").at("role"), "AXApplication");
    EXPECT_GT(file.at("elementCount").get<int>(), 20);
    EXPECT_EQ(file.dump().find("Match 1"), std::string::npos);
}

// A file that could not be written whole is not reported written, and an older one stays.
TEST_F(DiagnosticExport, AFileCutShortIsToldAndTheOlderOneStays) {
    addItems(3);
    load();
    Diagnostics diagnostics(*model.get());
    const QString path = data.filePath(QStringLiteral("out.json"));
    diagnostics.exportTo(path);
    ASSERT_TRUE(waitFor(diagnostics));
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray before = older.readAll();
    older.close();
    {
        const FileSizeLimit limit(std::min<rlim_t>(4096, rlim_t(before.size() / 2)));
        diagnostics.exportTo(path);
        ASSERT_TRUE(waitFor(diagnostics));
    }
    EXPECT_TRUE(diagnostics.exportStatus().startsWith(QStringLiteral("書き出せませんでした：")))
        << diagnostics.exportStatus().toStdString();
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), before);
}

TEST_F(DiagnosticExport, ABoundCutsTheTreeShortAndSaysWhich) {
    addItems(30);
    ExportOptions options;
    options.bounds.elements = 50;
    std::vector<std::size_t> progress;
    options.progress = [&](std::size_t read) { progress.push_back(read); };
    const auto cut = exportTree(port.platform(), SCUI(port.platform(), flag).app(), options);
    EXPECT_EQ(cut.at("truncated"), "elements");
    EXPECT_EQ(cut.at("elementCount"), 50);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 50u);
    options.bounds = {};
    options.bounds.depth = 2;
    const auto shallow = exportTree(port.platform(), SCUI(port.platform(), flag).app(), options);
    EXPECT_EQ(shallow.at("truncated"), "depth");

    // At the edge of the default depth: 24 levels below the application are read, not 25.
    const struct {
        int levels;
        nlohmann::ordered_json truncated;
    } chains[] = {{24, nullptr}, {25, "depth"}};
    for (const auto& c : chains) {
        SCOPED_TRACE(c.levels);
        ax::MemoryTree tree;
        const ax::Element application =
            tree.node({{ax::attr::role, QStringLiteral("AXApplication")}});
        ax::Element deepest = application;
        for (int level = 1; level <= c.levels; ++level)
            deepest = tree.child(deepest, {{ax::attr::role, QStringLiteral("AXGroup")},
                                           {ax::attr::identifier, QString::number(level)}});
        ExportOptions plain;
        plain.redact = false;
        const auto chain = exportTree(tree, application, plain);
        EXPECT_EQ(chain.at("truncated"), c.truncated);
        EXPECT_EQ(chain.at("elementCount"), 25);
        EXPECT_NE(chain.dump().find("\"identifier\":\"24\""), std::string::npos);
    }
}

// Replayed documents name files that are not on this machine: only their names are compared.
class NoFlag final : public ExtensionFlag {
public:
    void set(const QString&) override {}
    void forgetCached(const QString&) override {}
    std::optional<bool> read(const QString&) override { return true; }
};

// The saved files' paths name their items and the user. Redacted, neither shows anywhere in
// the file, yet in its replay each item still finds the document the run saved it in.
// Unredacted, the paths stay as they are.
TEST_F(DiagnosticExport, RedactedPathsNameNoItemNorUserYetLeadToTheirDocuments) {
    const QStringList titles{QStringLiteral("vs 東海大学 前半"),
                             QStringLiteral("2024/04/06 Défense (12 clips)")};
    const QStringList ids{app.addItem(simItem(titles[0], "2024/04/06", "映像", "mov")),
                          app.addItem(simItem(titles[1], "2024/04/06", "プレイリスト", "mp4"))};
    load();
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    runToEnd();
    ASSERT_EQ(statuses(), QStringList(2, status::finished));
    const QStringList saved = app.savedFiles();
    ASSERT_EQ(saved.size(), 2);

    Diagnostics diagnostics(*model.get());
    const QString path = data.filePath(QStringLiteral("out.json"));
    diagnostics.exportTo(path);
    ASSERT_TRUE(waitFor(diagnostics));
    const json file = readJsonFile(path);
    // Decoded, so that a path written as an encoded URL shows its names too.
    const QString text = QUrl::fromPercentEncoding(QByteArray::fromStdString(file.dump()));
    EXPECT_FALSE(text.contains(userName)) << text.toStdString();
    for (const QString& title : titles) {
        EXPECT_FALSE(text.contains(title)) << title.toStdString();
        EXPECT_FALSE(text.contains(QString(title).replace(u'/', u':'))) << title.toStdString();
    }

    ax::MemoryTree replayed;
    replayTree(replayed, file);
    NoFlag noFlag;
    const SCUI again(replayed, noFlag);
    const FilmList films = again.snapshot().films;
    ASSERT_EQ(films.size(), 2);
    for (qsizetype i = 0; i < films.size(); ++i) {
        ASSERT_EQ(films[i].id, ids[i]);
        const auto found = again.newDocumentFor(films[i].title, {});
        ASSERT_TRUE(found) << films[i].title.toStdString();
        // The redacted twin of the item's own file: its extension, and its length.
        EXPECT_EQ(QFileInfo(found->toLocalFile()).suffix(), QFileInfo(saved[i]).suffix());
        EXPECT_EQ(found->toLocalFile().size(), saved[i].size());
    }

    ExportOptions unredacted;
    unredacted.redact = false;
    const std::string plain = diagnosticFile(SCUI(port.platform(), flag), {}, unredacted).dump();
    for (const QString& s : saved)
        EXPECT_NE(plain.find(QUrl::fromLocalFile(s).toString(QUrl::FullyEncoded).toStdString()),
                  std::string::npos)
            << s.toStdString();
}

// Neither the check nor the export runs while a load is under way.
TEST_F(DiagnosticExport, ConnectionCheckWaitsForTheLoad) {
    addItems(2);
    Diagnostics diagnostics(*model.get());
    QSignalSpy available(&diagnostics, &Diagnostics::availableChanged);
    // Called through get() so that the test goes on while the load is still under way, which is
    // the state it needs.
    model.get()->load();
    EXPECT_FALSE(diagnostics.available());
    // A check asked for during a load is dropped and not kept for later: busy stays false, and the
    // test has to ask again below.
    diagnostics.check();
    EXPECT_FALSE(diagnostics.busy());
    ASSERT_TRUE(
        waitUntil(QStringLiteral("the load to end"), [&] { return !model.get()->loading(); }));
    EXPECT_TRUE(diagnostics.available());
    // At least one change to unavailable when the load began and one back when it ended.
    EXPECT_GE(available.size(), 2);

    diagnostics.check();
    ASSERT_TRUE(waitFor(diagnostics));
    EXPECT_EQ(diagnostics.outcome(), QStringLiteral("passed"));
    ASSERT_EQ(diagnostics.steps().size(), 10);
    EXPECT_EQ(diagnostics.steps().front().toMap().value("name"),
              QStringLiteral("アクセシビリティの許可"));
}

// A row that looks like an item but gives no record is counted; one that lists the
// scroll-into-view action is pressed into view and read again.
TEST_F(DiagnosticExport, UnreadableRowsAreCountedAndScrolledIntoView) {
    const QStringList ids = addItems(4);
    ax::MemoryTree& tree = app.tree();
    const std::vector<ax::Element> rows = app.elements(sim::Part::Row);
    ASSERT_EQ(rows.size(), 4u);
    // Rows 2 and 3 carry their identifier but no cells; row 3 fills them once in view.
    for (const std::size_t i : {1u, 2u}) {
        tree.set(rows[i], "AXIdentifier", ids[qsizetype(i)]);
        tree.setError(rows[i], "AXChildren", ax::errorNoValue);
    }
    // Stands in for a row that gets its cells on being shown: the action removes the error, so a
    // second reading finds them. The other row has no such action and stays unreadable.
    tree.onAction(rows[2], "AXScrollToVisible", [&tree, row = rows[2]] {
        tree.clearError(row, "AXChildren");
        return ax::success;
    });
    load();
    // Of four rows, two read at once and one after scrolling, which leaves one for the unreadable
    // count.
    EXPECT_EQ(model->filmCount(), 3);
    EXPECT_EQ(model->films()[1].id, ids[2]); // read once in view; ids[1] never gave cells
    EXPECT_EQ(model->unreadableRows(), 1);
    EXPECT_EQ(model->warning(),
              QStringLiteral("1行を読み取れませんでした。「接続を診断」で原因を確かめられます。"));
    EXPECT_EQ(model->message(),
              QStringLiteral("3件を読み込みました。保存する項目を選択してください。"));
}

} // namespace
