#include "EventWait.h"
#include "ListFile.h"
#include "QueueModel.h"
#include "RecordFile.h"
#include "ax/MemoryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelorin;
using namespace std::chrono_literals;

namespace {

RecordEntry entry(const QString& id, const QString& title = QStringLiteral("Match")) {
    const TimePoint pressed{std::chrono::milliseconds(1'799'000'000'123)};
    return {id,
            title,
            QStringLiteral("2024/05/01"),
            QStringLiteral("映像"),
            QStringLiteral("/home/hanako/Movies/") + title + QStringLiteral(".mov"),
            1234,
            pressed,
            pressed + 61s,
            QStringLiteral("KOVA U18")};
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

TEST(SaveRecordLine, RoundTripsTextsThatNeedEscapingAndTimesInUtc) {
    for (const QString& title :
         {QStringLiteral("A \"quoted\", title"), QStringLiteral("改行\nと\tタブ"),
          QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("絵文字🏐")}) {
        SCOPED_TRACE(title.toStdString());
        const RecordEntry e = entry(QStringLiteral("id-1"), title);
        const QByteArray line = encodeRecordLine(e);
        ASSERT_TRUE(line.endsWith('\n'));
        ASSERT_EQ(line.count('\n'), 1); // one entry is one line, whatever the title holds
        EXPECT_EQ(decodeRecordLine(line.chopped(1)), std::optional<RecordEntry>(e));
    }
    const QByteArray line = encodeRecordLine(entry(QStringLiteral("1")));
    EXPECT_TRUE(line.contains(R"("pressedAt":"2027-01-03T18:13:20.123Z")")) << line.data();
    EXPECT_TRUE(line.contains(R"("savedAt":"2027-01-03T18:14:21.123Z")")) << line.data();
    EXPECT_TRUE(line.contains(R"("size":1234)")) << line.data();
}

// A torn last line (a crash mid-write), a line edited by hand and a line of another shape are
// each skipped and counted; the rest is read, and an append after the torn line is read too.
TEST(SaveRecordFile, SkipsAndCountsUnreadableLinesAndAppendsAfterATornOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.jsonl"));
    QByteArray data = encodeRecordLine(entry(QStringLiteral("1")));
    data += "{\"id\":\"2\",\"title\":\"no other members\"}\n";
    data += "\n"; // an empty line is no entry and no fault
    data += encodeRecordLine(entry(QStringLiteral("3")));
    data += "not json at all\n";
    data += encodeRecordLine(entry(QStringLiteral("4"))).left(40); // torn
    writeAll(path, data);

    RecordFile file(path);
    const RecordRead read = file.load();
    ASSERT_FALSE(read.error);
    EXPECT_EQ(read.unreadable, 3);
    ASSERT_EQ(read.entries.size(), 2);
    EXPECT_EQ(read.entries[0].id, QStringLiteral("1"));
    EXPECT_EQ(read.entries[1].id, QStringLiteral("3"));

    ASSERT_EQ(file.append(entry(QStringLiteral("5"))), std::nullopt);
    const RecordRead after = readRecord(path);
    EXPECT_EQ(after.unreadable, 3);
    ASSERT_EQ(after.entries.size(), 3);
    EXPECT_EQ(after.entries.back(), entry(QStringLiteral("5")));

    EXPECT_TRUE(readRecord(dir.filePath(QStringLiteral("absent.jsonl"))).entries.isEmpty());
}

// The file grows a tenth past the limit, then is cut back to the newest entries at once;
// readers never see more than the limit.
TEST(SaveRecordFile, KeepsTheNewestEntriesOnceFull) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("record.jsonl"));
    QByteArray data;
    const qsizetype full = RecordFile::compactionThreshold();
    for (qsizetype i = 0; i < full; ++i)
        data += encodeRecordLine(entry(QString::number(i)));
    writeAll(path, data);

    RecordFile file(path);
    const RecordRead before = file.load();
    ASSERT_EQ(before.entries.size(), recordLimit);
    EXPECT_EQ(before.entries.front().id, QString::number(full - recordLimit));

    ASSERT_EQ(file.append(entry(QStringLiteral("newest"))), std::nullopt);
    EXPECT_EQ(readAll(path).count('\n'), recordLimit);
    const RecordRead after = readRecord(path);
    ASSERT_EQ(after.entries.size(), recordLimit);
    EXPECT_EQ(after.entries.front().id, QString::number(full + 1 - recordLimit));
    EXPECT_EQ(after.entries.back().id, QStringLiteral("newest"));
}

// The model's record: appended on the list writer's thread, behind a save under way there (so
// the window's thread never waits for the disk), and read back at the next start.
TEST(SavedRecordInModel, AppendsOnTheWritersThreadAndIsReadAtTheNextStart) {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    QSemaphore entered, gate;
    std::atomic<bool> hold = true;
    const ListWriter::Write write = [&](const QString& path, const QByteArray& data) {
        if (hold.exchange(false)) {
            entered.release();
            gate.tryAcquire(1, 20000);
        }
        return saveList(path, data);
    };
    const QString saved = dir.filePath(QStringLiteral("Match.mov"));
    writeAll(saved, QByteArray(4321, 'x'));
    RecordEntry e = entry(QStringLiteral("id-1"));
    e.path = saved;
    {
        QueueModel model(SCUI(tree, flag), clock, dir.path(), write);
        const QString recordPath = model.record().path();
        EXPECT_EQ(QFileInfo(recordPath).dir(), QFileInfo(model.historyPath()).dir());
        model.persist();
        ASSERT_TRUE(entered.tryAcquire(1, 20000));
        model.record().add(e); // returns while the writer is held
        EXPECT_EQ(model.record().saved(QStringLiteral("id-1")).path, saved);
        EXPECT_FALSE(QFile::exists(recordPath));
        gate.release();
        model.waitUntilSaved(); // the record's lines too
        const RecordRead read = readRecord(recordPath);
        ASSERT_EQ(read.entries.size(), 1);
        e.size = 4321; // read from the file on the writer's thread
        EXPECT_EQ(read.entries[0], e);
    }
    QueueModel again(SCUI(tree, flag), clock, dir.path(), write);
    EXPECT_TRUE(waitUntil(QStringLiteral("the record to be read"), [&] {
        return !again.record().saved(QStringLiteral("id-1")).path.isEmpty();
    }));
    EXPECT_EQ(again.record().saved(QStringLiteral("id-1")).path, saved);
    EXPECT_EQ(again.record().unreadable(), 0);
}
