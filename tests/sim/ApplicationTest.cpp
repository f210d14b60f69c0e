/*
 * Checks how the driver `scui` copes with events around a transfer in the simulated application: a
 * quit and relaunch, a changed version, missing permission, failing attributes and reads from two
 * threads. A test changes `sim` or moves the clock by hand, then reads the outcome through the
 * driver or straight from the platform. The demo test builds a simulator and clock of its own
 * instead.
 */
#include "EventWait.h"
#include "ExtensionHider.h"
#include "ProgramVersion.h"
#include "SimFixture.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <thread>

namespace simtest {
namespace {

class SimApplicationTest : public SimTest {
public:
    SimApplicationTest() { sim.addItem(item(QStringLiteral("Match A"))); }
};

TEST_F(SimApplicationTest, QuitDropsEverythingAndLaunchStartsAfresh) {
    downloadToFull(QStringLiteral("Match A"));
    const ax::Element oldWindow = scui.library();
    sim.quit();
    EXPECT_EQ(failureOf([&] { scui.progress(); }),
              QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。"));
    // The element was taken while the process ran; once that process has ended it has to answer as
    // invalid, not with its old title.
    EXPECT_EQ(sim.platform().copyAttributeValue(oldWindow, QStringLiteral("AXTitle")).code,
              ax::errorInvalidElement);

    sim.launch();
    EXPECT_EQ(sim.currentPid(), sim::Sportscode::firstPid + 1);
    // The transfer was full but open had not been pressed, so the quit loses it and no file is
    // saved; the library's film survives.
    EXPECT_FALSE(scui.progress().exists);
    EXPECT_EQ(scui.snapshot().films.size(), 1);
    EXPECT_TRUE(sim.savedFiles().isEmpty());
}

// The version reads for the running process only: the simulator's own until set, kept across a
// relaunch, none once cleared.
TEST_F(SimApplicationTest, VersionIsTheRunningProcesssAndHoldsAcrossLaunches) {
    const auto read = [&](std::int32_t pid) {
        QString version;
        const ax::ErrorCode code = sim.platform().applicationVersion(pid, version);
        // A failed read yields an empty text, so the comparisons do not depend on what the call
        // left in `version`.
        return std::pair(code, code == ax::success ? version : QString());
    };
    const std::int32_t first = sim.currentPid();
    EXPECT_EQ(read(first), std::pair(ax::success, pelorin::version));
    const QString set = QStringLiteral("14.3.2 (14320)");
    sim.setVersion(set);
    EXPECT_EQ(read(first), std::pair(ax::success, set));
    sim.quit();
    EXPECT_EQ(read(first).first, ax::errorInvalidElement);
    sim.launch();
    EXPECT_EQ(read(first).first, ax::errorInvalidElement);
    EXPECT_EQ(read(sim.currentPid()), std::pair(ax::success, set));
    sim.setVersion({});
    EXPECT_EQ(read(sim.currentPid()).first, ax::errorNoValue);
}

TEST_F(SimApplicationTest, PermissionMissingUntilThePromptGrantsIt) {
    const QString missing = QStringLiteral(
        "アクセシビリティの許可が必要です。「操作を許可」を押して設定してください。");
    sim.setTrusted(false);
    EXPECT_EQ(failureOf([&] { scui.snapshot(); }), missing);
    scui.requestPermission();
    // Asking alone is not enough: the prompt grants nothing until told to, so the request is
    // repeated after the switch.
    EXPECT_EQ(failureOf([&] { scui.snapshot(); }), missing);
    sim.setPromptGrants(true);
    scui.requestPermission();
    EXPECT_EQ(scui.snapshot().films.size(), 1);
}

// A fault on a part holds on every element of it, also while the simulator updates them.
TEST_F(SimApplicationTest, AttributeFaultsHoldThroughUpdates) {
    sim.setAttributeError(Part::ProgressIndicator, QStringLiteral("AXValue"), ax::errorFailure);
    startDownload(QStringLiteral("Match A"));
    for (int i = 0; i < 3; ++i, clock.advance(1)) {
        const auto p = scui.progress();
        EXPECT_TRUE(p.exists);
        EXPECT_EQ(p.value, std::nullopt);
        EXPECT_FALSE(p.information.isEmpty());
    }
    sim.setAttributeError(Part::ProgressIndicator, QStringLiteral("AXValue"), ax::success);
    // The transfer went on behind the fault: three steps of 1 s out of 4 s make 0.75.
    EXPECT_EQ(scui.progress().value, 0.75);

    sim.setAttributeError(Part::Application, QStringLiteral("AXWindows"), ax::errorCannotComplete);
    EXPECT_EQ(failureOf([&] { scui.windows(); }),
              QStringLiteral("Sportscodeへの接続に失敗しました（AX "
                             "-25204）。許可直後の場合はこのアプリを再起動してください。"));
    sim.setAttributeError(Part::Application, QStringLiteral("AXWindows"), ax::success);

    // A time-out costs the driver's messaging time-out, and fails the reading.
    sim.setAttributeTimeout(Part::SheetTitle, QStringLiteral("AXValue"));
    const double before = sim.tree().virtualDelay();
    EXPECT_EQ(failureOf([&] { scui.progress(); }),
              QStringLiteral("Sportscodeへの接続に失敗しました（AX "
                             "-25204）。許可直後の場合はこのアプリを再起動してください。"));
    // Compared with the figure before the call, so that only this reading's time-out counts.
    EXPECT_DOUBLE_EQ(sim.tree().virtualDelay() - before, 2.0);
}

// The list is read on a worker while the main thread moves the clock and reads the sheet.
TEST_F(SimApplicationTest, SnapshotOnAWorkerWhileTheTransferMoves) {
    for (int i = 0; i < 20; ++i)
        sim.addItem(item(QStringLiteral("Clip %1").arg(i)));
    startDownload(QStringLiteral("Match A"));
    std::atomic<bool> done = false;
    std::atomic<int> snapshots = 0;
    std::thread worker([&] {
        while (!done) {
            // Each pass uses a driver of its own, sharing only the platform and the flag with the
            // main thread. The full list is the 20 clips and Match A.
            if (SCUI(sim.platform(), flag).snapshot().films.size() == 21)
                ++snapshots;
        }
    });
    double last = 0;
    // Expected, not asserted, so that a failure still reaches the join below; destroying a
    // joinable thread would end the whole program. At 0.05 s a step the 4 s transfer takes about
    // 80 rounds.
    EXPECT_TRUE(pelorin::waitUntil(QStringLiteral("five snapshots and the transfer's end"), [&] {
        clock.advance(0.05);
        // A missing value becomes -1, which is below `last` and so fails the check that progress
        // does not go back.
        const auto value = scui.progress().value.value_or(-1);
        EXPECT_GE(value, last);
        last = value;
        return snapshots >= 5 && last >= 1;
    }));
    done = true;
    worker.join();
    EXPECT_EQ(last, 1.0);
}

TEST(SimDemoTest, DemoLibraryLoadsAndDownloads) {
    pelorin::ManualClock clock;
    const auto demo = sim::makeDemo(clock);
    pelorin::XattrExtensionFlag flag;
    SCUI scui(demo->platform(), flag);
    scui.requestPermission();
    const auto snapshot = scui.snapshot();
    EXPECT_EQ(snapshot.films.size(), 30);
    QSet<QString> ids;
    for (const Film& film : snapshot.films)
        ids.insert(film.id);
    // A set drops duplicates, so 30 entries mean that every film has an id of its own.
    EXPECT_EQ(ids.size(), 30);

    const Film playlist = snapshot.films.at(6);
    EXPECT_EQ(playlist.kind, QStringLiteral("プレイリスト"));
    scui.start(playlist, snapshot.team);
    clock.advance(10);
    scui.press(*scui.progress().open);
    const auto file = scui.finishFile(playlist.title, {});
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(QFileInfo(file->toLocalFile()).absolutePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/Sportscode-sim/Downloads"));
}

} // namespace
} // namespace simtest
