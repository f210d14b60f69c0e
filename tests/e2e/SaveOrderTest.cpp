#include "ListFile.h"
#include "RunFixture.h"
#include "TestFiles.h"

#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace pelorin;
using namespace std::chrono_literals;

namespace {

// Stands between the model's writer and the disk: each save waits while the gate is closed,
// and every save is slow, so that a press that does not wait for the disk always comes first.
class WriterGate {
public:
    ListWriter::Write write() {
        return [this](const QString& path, const QByteArray& data) {
            {
                std::unique_lock lock(mutex_);
                ++waiting_;
                changed_.wait(lock, [&] { return open_; });
                --waiting_;
            }
            std::this_thread::sleep_for(20ms);
            return saveList(path, data);
        };
    }
    void close() { set(false); }
    void open() { set(true); }
    bool holdsASave() {
        const std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }

private:
    void set(bool open) {
        {
            const std::lock_guard lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int waiting_ = 0;
};

class SaveOrder : public RunFixture {
protected:
    void SetUp() override {
        model.reset(std::make_unique<QueueModel>(SCUI(port.platform(), flag), clock, data.path(),
                                                 gate.write()));
    }
    void TearDown() override {
        gate.open(); // the model's writer finishes its last save as it goes
        model.reset();
    }
    WriterGate gate;
};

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

// A stop while the press waits for the disk presses nothing, and leaves the item as a stop
// leaves the item being prepared.
TEST_F(SaveOrder, AStopWhileThePressWaitsForTheSavePressesNothing) {
    const QStringList ids = addItems(2);
    load();
    for (const QString& id : ids)
        model->select(id, true);

    std::atomic<bool> documentsRead = false; // the last read before the press is posted
    app.afterReads(sim::Part::LibraryWindow, "AXDocument", 1, [&] { documentsRead = true; });
    gate.close();
    model.get()->start();
    // The press's call is the one out, and the driver thread has begun it: it waits for the
    // held save (a stop before it began would only drop it from the queue).
    ASSERT_TRUE(waitUntil(QStringLiteral("the press to wait for the held save"), [&] {
        return documentsRead && gate.holdsASave() && pendingDriverCalls(*model.get()) == 1 &&
               QueueModelProbe::queuedDriverCalls(*model.get()) == 0;
    }));
    model.get()->stop();
    gate.open();
    settle(*model.get());

    EXPECT_TRUE(app.downloadPresses().empty());
    EXPECT_FALSE(model.get()->running());
    EXPECT_EQ(statuses(), (QStringList{status::needsCheck, status::queued}));
}

} // namespace
