#include "RecordFile.h"
#include "RunFixture.h"

#include <QHash>

using namespace pelorin;

namespace {

using Record = RunFixture;

// Twenty items saved: twenty lines in the record, in the order saved, each naming the file that
// exists with its size, and the times the run pressed Download and finished the item.
TEST_F(Record, ARunOfTwentyLeavesOneLinePerSavedItemWithItsFileSizeAndTimes) {
    const QStringList ids = addItems(20, 4.0);
    load();
    for (const QString& id : ids)
        model->select(id, true);
    model->start();
    QHash<QString, TimePoint> pressed, saved;
    const auto note = [&] {
        for (const Film& f : model.get()->films()) {
            if (f.status == status::fetching && !pressed.contains(f.id))
                pressed.insert(f.id, clock.now());
            if (f.status == status::finished && !saved.contains(f.id))
                saved.insert(f.id, clock.now());
        }
    };
    note();
    ASSERT_TRUE(tickUntil([&] {
        note();
        return !model.get()->running();
    }));
    ASSERT_EQ(statuses(), QStringList(20, status::finished));
    model.get()->waitUntilSaved();

    const RecordRead read = readRecord(model.get()->record().path());
    EXPECT_EQ(read.unreadable, 0);
    ASSERT_EQ(read.entries.size(), 20);
    for (qsizetype i = 0; i < 20; ++i) {
        const RecordEntry& e = read.entries[i];
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_EQ(e.id, ids[i]);
        EXPECT_EQ(e.title, QStringLiteral("Match %1").arg(i + 1));
        EXPECT_EQ(e.date, film(ids[i]).date);
        EXPECT_EQ(e.kind, QStringLiteral("映像"));
        EXPECT_EQ(e.team, model.get()->team());
        const QFileInfo file(e.path);
        EXPECT_TRUE(file.isAbsolute() && file.isFile()) << e.path.toStdString();
        EXPECT_EQ(file.completeBaseName(), e.title);
        EXPECT_EQ(e.size, file.size());
        EXPECT_GT(e.size, 0);
        // To the millisecond, as the record keeps them.
        const auto ms = [](TimePoint t) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
        };
        EXPECT_EQ(ms(e.pressedAt), ms(pressed.value(e.id)));
        EXPECT_EQ(ms(e.savedAt), ms(saved.value(e.id)));
        EXPECT_GE(secondsBetween(e.pressedAt, e.savedAt), 4.0); // the transfer took its time
        EXPECT_EQ(model.get()->record().saved(e.id).path, e.path);
    }
}

} // namespace
