// The simulated application exported across the accessibility bus and replayed in memory reads
// as it does live.
#include "AtSpiFixture.h"
#include "ConnectionCheck.h"
#include "ProgramVersion.h"
#include "ScreenReader.h"
#include "TransferSignal.h"
#include "TreeExport.h"
#include "TreeReplay.h"

namespace {

using nlohmann::json;
using namespace pelorin;

using AtSpiReplayTest = AtSpiFixture;

// The fields in which a replayed list must match the live one. The defaulted == compares member by
// member, so two vectors of these are equal only with the same length, order and values.
struct Item {
    QString id, title, date, kind;
    bool operator==(const Item&) const = default;
};

std::vector<Item> itemsOf(const FilmList& films) {
    std::vector<Item> items;
    for (const Film& f : films)
        items.push_back({f.id, f.title, f.date, f.kind});
    return items;
}

// The dump is parsed again, so callers replay what the serialized text holds and not the object
// built in memory.
json exported(const SCUI& ui) {
    ExportOptions options;
    // Titles and team are compared with the live read afterwards, so they must reach the export
    // unmasked.
    options.redact = false;
    return json::parse(diagnosticFile(ui, {}, options).dump());
}

// Reads the same library twice through SCUI, once over the bus and once from a MemoryTree filled
// from the export; the second read needs no bus.
TEST_F(AtSpiReplayTest, AtSpiExportReplaysAsTheLiveRead) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator());
    const SCUI live(*atspi, extensionFlag);
    const SCUI::Snapshot read = live.snapshot();
    ASSERT_EQ(read.films.size(), 30);
    const json file = exported(live);
    EXPECT_EQ(file.at("check").at("passed"), true) << file.at("check").dump(1);

    ax::MemoryTree tree;
    replayTree(tree, file);
    const SCUI replayed(tree, extensionFlag);
    const SCUI::Snapshot again = replayed.snapshot();
    EXPECT_EQ(again.team, read.team);
    EXPECT_TRUE(itemsOf(again.films) == itemsOf(read.films));
    EXPECT_TRUE(checkConnection(replayed).passed())
        << checkConnection(replayed).text().toStdString();
}

// The Application interface's Version is Qt's own, though the simulator sets its application
// version: the backend does not pass it off as Sportscode's, and the export writes none.
TEST_F(AtSpiReplayTest, AtSpiExportWritesNoVersionForTheToolkits) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator());
    const std::int32_t pid = atspi->runningApplications(sim::bundleID).at(0);
    ScreenReader reader;
    ASSERT_TRUE(reader.attach(pid));
    EXPECT_EQ(reader.toolkitVersion(), QString::fromLatin1(qVersion()));
    EXPECT_NE(reader.toolkitVersion(), version);

    QString read;
    EXPECT_EQ(atspi->applicationVersion(pid, read), ax::errorNotImplemented);
    const json file = exported(SCUI(*atspi, extensionFlag));
    EXPECT_EQ(file.at("sportscode").at("pid"), pid);
    // at() throws on an absent key, so this asks for a version key that is present and holds null.
    EXPECT_EQ(file.at("sportscode").at("version"), nullptr);
}

TEST_F(AtSpiReplayTest, AtSpiProgressSheetMidTransferReplaysAsTheLive) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator());
    load();
    const QString id = model->films().at(2).id;
    model->select(id, true);
    start();
    const SCUI live(*atspi, extensionFlag);
    // The value is optional, and zero does not count: the export has to catch a transfer that has
    // visibly begun.
    ASSERT_TRUE(waitUntil(
        QStringLiteral("the sheet to show a value"),
        [&] {
            const SCUI::Progress p = live.progress();
            return p.value && *p.value > 0;
        },
        20000));
    model->stop();
    const SCUI::Progress before = live.progress();
    const json file = exported(live);
    ax::MemoryTree tree;
    replayTree(tree, file);
    const SCUI::Progress after = SCUI(tree, extensionFlag).progress();
    // Reduces a reading to its kind of signal, so 12% live and 15% replayed still compare equal.
    const auto kind = [](const SCUI::Progress& p) {
        return transferSignal(p.value, p.information, p.alert).kind();
    };
    // The transfer moves on between the two readings: its value may differ, not its kind.
    EXPECT_EQ(kind(after), kind(before));
    // Equality alone would also hold if both readings were misjudged in the same way.
    EXPECT_EQ(kind(after), TransferSignal::Kind::Downloading);
    EXPECT_EQ(after.title, before.title);
    EXPECT_EQ(after.exists, before.exists);
    EXPECT_EQ(after.open.has_value(), before.open.has_value());
    const ConnectionReport report = checkConnection(SCUI(tree, extensionFlag));
    EXPECT_TRUE(report.passed()) << report.text().toStdString();
    // The last step must be the progress sheet's, which shows that the check on the replayed tree
    // got as far as the sheet.
    EXPECT_EQ(report.steps.back().name, QStringLiteral("進捗画面"));
}

} // namespace
