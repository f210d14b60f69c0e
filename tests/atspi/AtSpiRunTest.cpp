/*
 * Drives whole download runs through the model against a simulator process on the accessibility
 * bus, then compares the model's message and item statuses with what lies in the downloads folder
 * or what the platform counted. Each test launches the simulator, loads the list, selects items
 * and only then calls start(), with any setting or free-space source put in place before it.
 * Ticking carries the run forward until running() turns false, within a time limit. Completed runs
 * end with one fixed message, halted ones with a reason wrapped by halted(). The last two tests
 * disturb the simulator process itself, by killing or suspending it mid-transfer.
 */
#include "AtSpiFixture.h"
#include "ExtensionHider.h"
#include "Printers.h"
#include "SettableFreeSpace.h"

#include <QDir>
#include <csignal>

using AtSpiRunTest = AtSpiFixture;

TEST_F(AtSpiRunTest, AtSpiRunOfThreeItemsCompletesWithTheFlagsSet) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator({QStringLiteral("--seconds"), QStringLiteral("0.5")}));
    load();
    ASSERT_EQ(model->filmCount(), 30);
    QStringList ids;
    for (int i : {0, 6, 12}) // a video, two playlists: .mov and .mp4 files
        ids << model->films()[std::size_t(i)].id;
    for (const QString& id : ids)
        model->select(id, true);

    start();
    // A start that was refused would satisfy the wait below at once, so it is ruled out here, with
    // the model's message as the explanation.
    ASSERT_TRUE(model->running()) << model->message().toStdString();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to end"), [&] { return !model->running(); }, 60000))
        << "the run did not end: " << model->message().toStdString();

    EXPECT_EQ(model->message(), QStringLiteral("選択した項目のダウンロードが完了しました。"));
    for (const QString& id : ids)
        EXPECT_EQ(film(id)->status, pelorin::status::finished) << id.toStdString();
    const QStringList saved = QDir(downloads.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved.size(), 3) << saved.join(u',').toStdString();
    // The flag is read back from each file on disk. Comparing with an optional holding true fails
    // both on false and on no answer.
    pelorin::XattrExtensionFlag flag;
    for (const QString& name : saved)
        EXPECT_EQ(flag.read(QDir(downloads.path()).filePath(name)), std::optional<bool>(true))
            << name.toStdString();
}

// The demo library's titles with ":" and "/" are saved as names holding ":" for both, and each
// read back across the bus finds its item.
TEST_F(AtSpiRunTest, AtSpiTitlesWithColonsAndSlashesAreFinished) {
    launchSimulator({QStringLiteral("--seconds"), QStringLiteral("0.3")});
    load();
    const QStringList titles{QStringLiteral("コロン 10:30 キックオフ"),
                             QStringLiteral("A/B テスト: 前半"), QStringLiteral("スラッシュ 1/2")};
    QStringList ids;
    // The items are found by title, not position, so ids follows the library's order and not that
    // of titles. The count of three below catches a title that is missing.
    for (const pelorin::Film& f : model->films())
        if (titles.contains(f.title))
            ids << f.id;
    ASSERT_EQ(ids.size(), 3);
    for (const QString& id : ids)
        model->select(id, true);

    start();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to end"), [&] { return !model->running(); }, 60000));
    EXPECT_EQ(model->message(), QStringLiteral("選択した項目のダウンロードが完了しました。"));
    for (const QString& id : ids)
        EXPECT_EQ(film(id)->status, pelorin::status::finished) << id.toStdString();
    // Only the slash changes: "A/B テスト: 前半" becomes "A:B テスト: 前半.mov", its own colon kept. The
    // expected names are in QDir::Name order, not the order of saving.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("A:B テスト: 前半.mov"),
                           QStringLiteral("コロン 10:30 キックオフ.mov"),
                           QStringLiteral("スラッシュ 1:2.mov")}));
}

// With the setting on, each saved file's window is closed through its close button across the
// bus; the windows open before the run stay.
TEST_F(AtSpiRunTest, AtSpiClosingSettingClosesOnlyTheWindowsTheRunOpened) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator({QStringLiteral("--seconds"), QStringLiteral("0.3"),
                                             QStringLiteral("--documents"), QStringLiteral("2")}));
    const pelorin::SCUI reader(*atspi, extensionFlag);
    // Taken before the run, this set is the yardstick at the end: the final comparison fails if a
    // window of the run stays open or if one of these two is closed.
    const pelorin::SCUI::UrlSet earlier = reader.documentURLs();
    ASSERT_EQ(earlier.size(), 2);
    load();
    for (int i : {0, 1})
        model->select(model->films()[std::size_t(i)].id, true);
    model->setClosesDocuments(true);

    start();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to end"), [&] { return !model->running(); }, 60000));
    EXPECT_EQ(model->message(), QStringLiteral("選択した項目のダウンロードが完了しました。"));
    // Two files belong to the documents opened at launch and two to the run.
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files).size(), 4);
    // The last window may go only after the run has ended, so its closing is waited for.
    EXPECT_TRUE(pelorin::waitUntil(
        QStringLiteral("the saved files' windows to close"),
        [&] { return reader.documentURLs() == earlier; }, 10000));
}

// sportscode-sim holds the answer to Download, open and the close button for 3 s after
// performing each, past the driver's 2-second time-out, as AppKit applications do: each press
// counts as sent, and the run ends with the file saved and its window closed.
TEST_F(AtSpiRunTest, AtSpiMacRunPressesAnsweredLateAcrossTheBusStillSaveAndClose) {
    ASSERT_NO_FATAL_FAILURE(
        launchSimulator({QStringLiteral("--seconds"), QStringLiteral("0.3"),
                         QStringLiteral("--fault"), QStringLiteral("downloadAnswer=3"),
                         QStringLiteral("--fault"), QStringLiteral("openAnswer=3"),
                         QStringLiteral("--fault"), QStringLiteral("closeAnswer=3")}));
    const pelorin::SCUI reader(*atspi, extensionFlag);
    load();
    const QString id = model->films()[0].id;
    model->select(id, true);
    model->setClosesDocuments(true);
    // Actions are counted from here and the longest request is reset, so both figures checked at
    // the end belong to this run alone.
    const int pressedBefore = platform->actions();
    platform->resetLongest();

    start();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to end"), [&] { return !model->running(); }, 60000));
    EXPECT_EQ(model->message(), QStringLiteral("選択した項目のダウンロードが完了しました。"));
    EXPECT_EQ(film(id)->status, pelorin::status::finished);
    EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files).size(), 1);
    // A press repeated after its time-out would raise the difference above three.
    EXPECT_EQ(platform->actions() - pressedBefore, 3) << "Download, open, close: once each";
    // Answers come after 3 s and the driver gives up at 2 s, so a longest request near 2 s shows
    // that a press really timed out; 1.9 leaves a little room for the timer.
    EXPECT_GE(platform->longestRequestSeconds(), 1.9) << "the presses waited out the time-out";
    EXPECT_TRUE(pelorin::waitUntil(
        QStringLiteral("the saved file's window to close"),
        [&] { return reader.documentURLs().isEmpty(); }, 10000));
}

// Before the second press, the volume of the first saved file (sportscode-sim's, across the
// bus) has less than 2 GB left: the run stops with the room left, the second item unpressed and
// still queued.
TEST_F(AtSpiRunTest, AtSpiFullDiskStopsTheRunBeforeTheNextPress) {
    launchSimulator({QStringLiteral("--seconds"), QStringLiteral("0.3")});
    load();
    const QString first = model->films()[0].id;
    const QString second = model->films()[1].id;
    model->select(first, true);
    model->select(second, true);
    static SettableFreeSpace room; // outlives the model, which reads it from its driver thread
    // Just under the 2 GB limit, and shown in the message in decimal units: 1,960,000,000 bytes
    // read as 1.96 GB.
    room.set(1'960'000'000);
    model->setFreeSpace(&room);

    start();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to end"), [&] { return !model->running(); }, 60000));
    EXPECT_EQ(model->message(),
              halted(QStringLiteral("保存先のディスクの空き容量が足りません（残り 1.96 GB）。"
                                    "空きを作ってから、もう一度ダウンロードを開始してください。")));
    EXPECT_EQ(film(first)->status, pelorin::status::finished);
    EXPECT_EQ(film(second)->status, pelorin::status::queued);
    EXPECT_TRUE(film(second)->selected);
    const QStringList saved = QDir(downloads.path()).entryList(QDir::Files);
    ASSERT_EQ(saved.size(), 1) << saved.join(u',').toStdString();
    // One question in the whole run, about the downloads folder: the first press asks nothing, as
    // no saved file yet tells which volume to measure.
    EXPECT_EQ(room.asked(), QStringList{QDir(downloads.path()).absolutePath()});
}

TEST_F(AtSpiRunTest, AtSpiApplicationKilledMidTransferStopsTheRunAndNothingIsPressedAfter) {
    // Thirty seconds per transfer keeps the first item unfinished while the test waits for
    // progress and then kills the process.
    ASSERT_NO_FATAL_FAILURE(launchSimulator({QStringLiteral("--seconds"), QStringLiteral("30")}));
    load();
    const QString first = model->films()[0].id;
    model->select(first, true);
    model->select(model->films()[1].id, true);
    start();
    // The sheet is read while the transfer runs.
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the transfer's progress"), [&] { return model->progress() > 0; }, 15000));
    // No driver call may be in flight at the kill, so what follows comes from ticks made after it.
    ASSERT_TRUE(pelorin::waitUntil(
        QStringLiteral("the last tick to come back"),
        [&] { return pendingDriverCalls(*model) == 0; }, 10000));
    ASSERT_TRUE(model->running()) << model->message().toStdString();

    simulator->kill();
    ASSERT_TRUE(simulator->waitForFinished(5000));
    // Counted once the process is gone, so the comparison at the end covers the ticks that
    // discover the loss, with a second item still waiting to be pressed.
    const int pressed = platform->actions();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to stop"), [&] { return !model->running(); }, 15000));

    EXPECT_EQ(model->message(),
              halted(QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。")));
    EXPECT_EQ(platform->actions(), pressed);
    // The transfer was cut off with its outcome unknown, so the item is neither finished nor back
    // in the queue.
    EXPECT_EQ(film(first)->status, pelorin::status::needsCheck);
}

TEST_F(AtSpiRunTest, AtSpiStoppedApplicationTimesOutAfterTwoSecondsAndStopsTheRun) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator({QStringLiteral("--seconds"), QStringLiteral("30")}));
    load();
    const QString first = model->films()[0].id;
    model->select(first, true);
    start();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the item to be fetched"),
        [&] { return film(first)->status == pelorin::status::fetching; }, 15000));

    // SIGSTOP leaves the process alive but unable to answer, so requests to it run into the
    // time-out, whereas a killed process is reported as not running.
    const auto pid = simulator->processId();
    ::kill(pid, SIGSTOP);
    platform->resetLongest();
    const auto begin = std::chrono::steady_clock::now();
    // The result is kept and asserted only after SIGCONT: a fatal assertion here would leave the
    // test with the simulator still suspended.
    const bool stopped = tickUntil(
        QStringLiteral("the run to stop"), [&] { return !model->running(); }, 20000);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ::kill(pid, SIGCONT);

    ASSERT_TRUE(stopped);
    EXPECT_EQ(model->message(),
              halted(QStringLiteral("Sportscodeへの接続に失敗しました（AX -25204）。"
                                    "許可直後の場合はこのアプリを再起動してください。")));
    // The bus's time-out is a coarse timer, which may fire up to a twentieth early.
    EXPECT_GE(platform->longestRequestSeconds(), 1.8);
    // Above 3 s, a single request would have outlasted the two-second time-out by a wide margin.
    EXPECT_LE(platform->longestRequestSeconds(), 3.0);
    // This bounds the whole stop, not one request: at about 2 s each, only some four time-outs in
    // a row fit, so the run cannot keep retrying a silent application.
    EXPECT_LT(seconds, 10.0);
}
