#include "RunFixture.h"
#include "TestFiles.h"

#include <mutex>

using namespace pelorin;

namespace {

class SaveOrder : public RunFixture {};

// Saves run on the writer's thread, but Sportscode is pressed only once the disk shows what
// the run has done so far: a kill at the press restores the list as a save on the spot would.
TEST_F(SaveOrder, EachDownloadIsPressedOnlyOnceTheListBeforeItIsOnDisk) {
    const QStringList ids = addItems(3);
    load();
    for (const QString& id : ids)
        model->select(id, true);

    std::mutex mutex;
    std::vector<QByteArray> onDiskAtPress;
    // Reading the Download button's title is the last thing before a press.
    const auto recordAtNextPress = [&] {
        app.afterReads(sim::Part::DownloadButton, "AXTitle", 1, [&] {
            const std::lock_guard lock(mutex);
            onDiskAtPress.push_back(readFile(model.get()->historyPath()));
        });
    };
    recordAtNextPress();
    model->start();
    recordAtNextPress();
    runToEnd();
    ASSERT_EQ(app.downloadPresses().size(), 3u);
    ASSERT_EQ(onDiskAtPress.size(), 2u);

    const auto statusesIn = [](const QByteArray& json) {
        QStringList out;
        for (const Film& f : decodeFilms(json).value_or(FilmList{}))
            out << f.status;
        return out;
    };
    EXPECT_EQ(statusesIn(onDiskAtPress[0]), QStringList(3, status::queued));
    EXPECT_EQ(statusesIn(onDiskAtPress[1]),
              (QStringList{status::finished, status::queued, status::queued}));

    // The program killed at the second press: a restart from what the disk held then.
    QTemporaryDir killed;
    writeFile(killed.filePath("queue.json"), onDiskAtPress[1]);
    const QueueModel restarted(SCUI(app.platform(), flag), clock, killed.path());
    QStringList restored;
    for (const Film& f : restarted.films())
        restored << f.status;
    EXPECT_EQ(restored, (QStringList{status::finished, status::interrupted, status::interrupted}));
}

} // namespace
