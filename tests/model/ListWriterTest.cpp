#include "ListWriter.h"

#include "FilmJson.h"
#include "QueueModel.h"
#include "TestFiles.h"
#include "ax/MemoryTree.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// Stands in for the durable write: records what it is given, can hold a save at its start
// until the test lets it go, and can fail.
class Disk {
public:
    std::atomic<bool> holdNext = false;
    std::atomic<bool> fails = false; // for the saves that begin from now on

    ListWriter::Write write() {
        return [this](const QString&, const QByteArray& data) {
            const bool failing = fails;
            if (holdNext.exchange(false)) {
                entered_.release();
                gate_.tryAcquire(1, 20000);
            }
            const std::lock_guard lock(mutex_);
            written_.push_back(data);
            return failing ? std::optional<QString>(u"No space left on device"_s) : std::nullopt;
        };
    }
    void waitUntilHeld() { ASSERT_TRUE(entered_.tryAcquire(1, 20000)) << "no save was held"; }
    void release() { gate_.release(); }
    std::vector<QByteArray> written() {
        const std::lock_guard lock(mutex_);
        return written_;
    }

private:
    std::mutex mutex_;
    std::vector<QByteArray> written_;
    QSemaphore entered_, gate_;
};

FilmList list(const QString& status) {
    return {Film("1", "A", "", "k", true, status), Film("2", "B", "", "k")};
}

class Writer : public ::testing::Test {
protected:
    Disk disk;
    std::vector<bool> outcomes;
    std::mutex outcomesMutex;
    std::unique_ptr<ListWriter> writer = std::make_unique<ListWriter>(
        "queue.json", disk.write(), [this](const ListWriter::Outcome& outcome) {
            const std::lock_guard lock(outcomesMutex);
            outcomes.push_back(!outcome.failure);
        });
};

// While one list is being written, three more arrive: only the newest of them follows.
TEST_F(Writer, WritesInOrderAndSkipsListsThatANewerOneReplaced) {
    disk.holdNext = true;
    EXPECT_EQ(writer->save(list(u"待機中"_s)), 1u);
    disk.waitUntilHeld();
    writer->save(list(u"取得中"_s));
    writer->save(list(u"要確認"_s));
    const auto last = writer->save(list(u"完了・拡張子非表示"_s));
    EXPECT_EQ(last, 4u);
    EXPECT_EQ(writer->newest(), last);
    disk.release();
    writer->waitFor(last);
    EXPECT_EQ(disk.written(),
              (std::vector<QByteArray>{encodeFilms(list(u"待機中"_s)),
                                       encodeFilms(list(u"完了・拡張子非表示"_s))}));
    const std::lock_guard lock(outcomesMutex);
    EXPECT_EQ(outcomes, (std::vector<bool>{true, true}));
}

TEST_F(Writer, QuittingWritesTheListStillWaiting) {
    disk.holdNext = true;
    writer->save(list(u"待機中"_s));
    disk.waitUntilHeld();
    writer->save(list(u"取得中"_s));
    disk.release();
    writer.reset();
    ASSERT_EQ(disk.written().size(), 2u);
    EXPECT_EQ(disk.written().back(), encodeFilms(list(u"取得中"_s)));
}

TEST_F(Writer, AFailedSaveIsReportedAndStillEndsTheWait) {
    disk.fails = true;
    EXPECT_EQ(writer->waitFor(0).ticket, 0u); // nothing handed over: returns at once
    const auto outcome = writer->waitFor(writer->save({}));
    EXPECT_EQ(outcome.ticket, 1u);
    EXPECT_EQ(outcome.failure, u"No space left on device"_s);
    EXPECT_EQ(disk.written(), std::vector<QByteArray>{"[]"});
    const std::lock_guard lock(outcomesMutex);
    EXPECT_EQ(outcomes, std::vector<bool>{false});
}

// The model's saves leave its thread at once; their outcomes come back to it in order.
TEST(ModelSaves, ReturnAtOnceAndTellTheirOutcomeOnTheSaveFailureLine) {
    QTemporaryDir dir;
    ax::MemoryTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    Disk disk;
    writeFile(dir.filePath("queue.json"), encodeFilms(list(u"未選択"_s)));
    QueueModel model(SCUI(tree, flag), clock, dir.path(), disk.write());
    QSignalSpy line(&model, &QueueModel::saveErrorChanged);

    disk.holdNext = true;
    disk.fails = true;
    model.status("1", u"要確認"_s);
    disk.waitUntilHeld();
    EXPECT_TRUE(disk.written().empty()) << "the save held the model's thread";
    disk.release();
    ASSERT_TRUE(line.wait(20000));
    EXPECT_EQ(model.saveError(), u"一覧を保存できませんでした：No space left on device"_s);

    disk.fails = false;
    model.status("2", u"要確認"_s);
    model.waitUntilSaved(); // shows the outcome at once; the one still queued is not shown again
    EXPECT_EQ(model.saveError(), "");
    EXPECT_EQ(disk.written().back(), encodeFilms(model.films()));
    QCoreApplication::processEvents();
    EXPECT_EQ(line.count(), 2);
}

} // namespace
