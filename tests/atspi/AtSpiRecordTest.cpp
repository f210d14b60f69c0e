#include "AtSpiFixture.h"
#include "Printers.h"
#include "RecordFile.h"

#include <QDir>
#include <QFileInfo>

using AtSpiRecordTest = AtSpiFixture;

// Twenty items saved by sportscode-sim across the bus: twenty record lines, in the order
// saved, each naming a file that exists in its downloads with its size, pressed and saved
// within the run, one after the other.
TEST_F(AtSpiRecordTest, AtSpiRunOfTwentyLeavesTwentyRecordLinesWithTheirFiles) {
    launchSimulator({QStringLiteral("--seconds"), QStringLiteral("0.2")});
    load();
    ASSERT_EQ(model->filmCount(), 30);
    QStringList ids;
    for (int i = 0; i < 20; ++i)
        ids << model->films()[std::size_t(i)].id;
    for (const QString& id : ids)
        model->select(id, true);

    const pelorin::TimePoint began = clock.now();
    start();
    ASSERT_TRUE(model->running()) << model->message().toStdString();
    ASSERT_TRUE(tickUntil(
        QStringLiteral("the run to end"), [&] { return !model->running(); }, 240000))
        << "the run did not end: " << model->message().toStdString();
    ASSERT_EQ(model->message(), QStringLiteral("選択した項目のダウンロードが完了しました。"));
    model->waitUntilSaved();
    const pelorin::TimePoint ended = clock.now();

    const pelorin::RecordRead read = pelorin::readRecord(model->record().path());
    EXPECT_EQ(read.unreadable, 0);
    ASSERT_EQ(read.entries.size(), 20);
    pelorin::TimePoint previous = began;
    const QDir downloadsDir(downloads.path());
    for (qsizetype i = 0; i < 20; ++i) {
        const pelorin::RecordEntry& e = read.entries[i];
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_EQ(e.id, ids[i]);
        EXPECT_EQ(e.title, film(ids[i])->title);
        EXPECT_EQ(e.team, model->team());
        const QFileInfo file(e.path);
        EXPECT_TRUE(file.isFile()) << e.path.toStdString();
        EXPECT_EQ(file.absolutePath(), downloadsDir.absolutePath());
        EXPECT_EQ(e.size, file.size());
        EXPECT_GT(e.size, 0);
        // Milliseconds kept: allow the one lost to rounding down.
        EXPECT_GE(e.pressedAt, previous - std::chrono::milliseconds(1));
        EXPECT_GT(e.savedAt, e.pressedAt);
        EXPECT_LE(e.savedAt, ended);
        previous = e.savedAt;
    }
}
