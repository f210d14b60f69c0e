#include "DriverThread.h"

#include "ax/MemoryTree.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <thread>

using namespace pelorin;

namespace {

// One call is held on the thread while two more wait behind it; then the thread is halted
// (its queue dropped) or shut down.
class DriverThreadQueue : public ::testing::Test {
protected:
    std::latch begun{1};
    std::latch release{1};
    std::mutex mutex;
    QStringList ran;
    std::unique_ptr<DriverThread> thread = std::make_unique<DriverThread>();

    std::function<void()> record(const QString& name) {
        return [this, name] {
            const std::lock_guard lock(mutex);
            ran << name;
        };
    }
    void holdOneAndQueueTwo() {
        thread->post([this] {
            record("held")();
            begun.count_down();
            release.wait();
        });
        begun.wait();
        thread->post(record("queued 1"));
        thread->post(record("queued 2"));
    }
};

TEST_F(DriverThreadQueue, AHaltDropsTheCallsQueuedBehindTheCurrentOne) {
    holdOneAndQueueTwo();
    EXPECT_EQ(thread->dropQueued(), 2);
    std::latch after{1};
    thread->post([&] {
        record("posted after")();
        after.count_down();
    });
    release.count_down();
    after.wait();
    EXPECT_EQ(ran, (QStringList{"held", "posted after"}));
}

TEST_F(DriverThreadQueue, AShutdownWaitsForTheCurrentCallAndDropsTheRest) {
    holdOneAndQueueTwo();
    thread->stop();
    thread->post(record("posted after"));
    release.count_down();
    thread.reset();
    EXPECT_EQ(ran, QStringList{"held"});
}

} // namespace

// A halt and a shutdown cancel the call under way on its port, and only while it runs: the port
// is not cancelled before it, nor for the call taken after it.
TEST(DriverThreadCancel, BoundedCancelReachesOnlyTheCallUnderWay) {
    ax::MemoryTree port;
    std::latch begun{1}, release{1}, ended{1};
    bool seenInCall = false, seenAfter = true;
    {
        DriverThread thread(&port);
        EXPECT_EQ(thread.cancel(), 0);
        EXPECT_FALSE(port.cancelled()) << "nothing was under way";
        thread.post([&] {
            begun.count_down();
            release.wait();
            seenInCall = port.cancelled();
        });
        begun.wait();
        thread.post([] {});
        EXPECT_EQ(thread.cancel(), 1);
        EXPECT_TRUE(port.cancelled());
        release.count_down();
        thread.post([&] {
            seenAfter = port.cancelled();
            ended.count_down();
        });
        ended.wait();
        EXPECT_TRUE(seenInCall);
        EXPECT_FALSE(seenAfter);

        std::latch held{1};
        thread.post([&] {
            held.count_down();
            while (!port.cancelled()) // ends only when the shutdown cancels it
                std::this_thread::yield();
        });
        held.wait();
    } // the destructor cancels the call and joins
    EXPECT_FALSE(port.cancelled());
}
