#include "DriverThread.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>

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
