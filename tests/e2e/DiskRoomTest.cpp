#include "RunFixture.h"
#include "SettableFreeSpace.h"

#include <QDir>

#ifdef PELORIN_THROUGH_MAC
#include "CFFreeSpace.h"
#include "StandinVolumes.h"
#endif

using namespace Qt::StringLiterals;
using namespace pelorin;

namespace {

constexpr qint64 GB = 1'000'000'000;

// The room the model reads: a settable figure; through the Mac backend, the volume capacity
// that the stand-in's Core Foundation reports to the Mac's own reading of it.
class Room {
public:
#ifdef PELORIN_THROUGH_MAC
    ~Room() {
        standin::setAvailableCapacity(std::nullopt);
    }
    void set(qint64 bytes) {
        standin::setAvailableCapacity(bytes);
    }
    const FreeSpace* space() const {
        return mac_.get();
    }

private:
    std::unique_ptr<FreeSpace> mac_ = makeCFFreeSpace();
#else
    void set(qint64 bytes) {
        settable_.set(bytes);
    }
    const FreeSpace* space() const {
        return &settable_;
    }

private:
    SettableFreeSpace settable_;
#endif
};

class DiskRoom : public RunFixture {
protected:
    Room room;
    QStringList ids;

    void SetUp() override {
        RunFixture::SetUp();
        model.get()->setFreeSpace(room.space());
    }
    // The model goes before the room it reads from its driver thread.
    void TearDown() override { model.reset(); }
    void restartWithRoom() {
        restart();
        model.get()->setFreeSpace(room.space());
    }
    void tick(const QStringList& which) {
        for (const QString& id : which)
            model->select(id, true);
    }
    static QString full(const QString& left) {
        return halted(u"保存先のディスクの空き容量が足りません（残り "_s + left +
                      u"）。空きを作ってから、もう一度ダウンロードを開始してください。"_s);
    }
};

// The first run has no folder to look at and saves its first item; before the next press the
// volume of that file is short of 2 GB: the run stops, the item is not pressed and stays queued,
// and nothing starts again by itself. With room made, a new run goes on; after a restart the
// folder is remembered, so the first press of the next run is checked too.
TEST_F(DiskRoom, RunStopsBeforeThePressWhenTheSaveFolderVolumeIsShortOfTwoGigabytes) {
    ids = addItems(3);
    load();
    tick(ids);
    model->setResumesAutomatically(true);
    room.set(GB + 234'567'890);

    model->start();
    runToEnd();
    EXPECT_EQ(model->message(), full(u"1.23 GB"_s));
    EXPECT_EQ(model->runEnd(), QueueModel::RunEnd::stoppedByFault);
    EXPECT_FALSE(model->resumeWaiting()) << "a full disk waits for the user";
    EXPECT_EQ(statuses(), (QStringList{status::finished, status::queued, status::queued}));
    EXPECT_TRUE(film(ids[1]).selected && film(ids[2]).selected);
    EXPECT_EQ(app.downloadPresses().size(), 1u);
    EXPECT_EQ(saved(), model.get()->films());

    room.set(2 * GB); // the margin itself is room enough
    model->start();
    runToEnd();
    EXPECT_EQ(model->message(), u"選択した項目のダウンロードが完了しました。"_s);
    EXPECT_EQ(statuses(), QStringList(3, status::finished));

    restartWithRoom();
    load();
    tick({ids[0]});
    room.set(2 * GB - 1);
    model->start();
    EXPECT_FALSE(model->running());
    EXPECT_EQ(model->message(), full(u"2 GB"_s));
    EXPECT_EQ(app.downloadPresses().size(), 3u) << "the first press of a run is checked too";
    EXPECT_EQ(film(ids[0]).status, status::queued) << "the item keeps its status in the run";
    EXPECT_TRUE(film(ids[0]).selected);
}

// The margin is twice the largest file this run has saved, once that is more than 2 GB: after a
// 1.6 GB file, 3 GB is too little; a new run starts again from 2 GB.
TEST_F(DiskRoom, MarginIsTwiceTheLargestFileTheRunSaved) {
    sim::Item big = simItem(u"Big"_s);
    big.bytes = 1'600'000'000;
    ids << app.addItem(big) << addItems(1);
    load();
    tick(ids);
    room.set(3 * GB);

    model->start();
    runToEnd();
    EXPECT_EQ(model->message(), full(u"3 GB"_s));
    ASSERT_EQ(app.savedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(app.savedFiles()[0]).size(), big.bytes);
    EXPECT_EQ(film(ids[1]).status, status::queued);

    model->start();
    runToEnd();
    EXPECT_EQ(model->message(), u"選択した項目のダウンロードが完了しました。"_s);
}

#ifndef PELORIN_THROUGH_MAC
// The volume read is the one of the folder where the last file went; a volume whose space
// cannot be read (the folder gone) is no reason to stop.
TEST_F(DiskRoom, ReadsTheLastSaveFolderAndSkipsWhatCannotBeRead) {
    ids = addItems(2);
    load();
    tick(ids);
    SettableFreeSpace unreadable;
    model.get()->setFreeSpace(&unreadable);
    model->start();
    runToEnd();
    EXPECT_EQ(model->message(), u"選択した項目のダウンロードが完了しました。"_s);
    EXPECT_EQ(unreadable.asked(), QStringList{QFileInfo(app.savedFiles()[0]).absolutePath()});
    model.reset();
}
#endif

} // namespace
