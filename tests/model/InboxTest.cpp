/*
 * Posts callables to an inbox owned by a QObject and checks on which thread, when and in what
 * order they run. The owner names its slot to the inbox, and each call of that slot runs one item,
 * so nothing happens until processEvents() delivers the wake-ups.
 */
#include "Inbox.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace pelorin;

namespace {

class Owner : public QObject {
    Q_OBJECT
public:
    Inbox inbox{this, "take"};
    std::vector<int> ran;
    int wrongThread = 0;

private slots:
    void take() { inbox.runNext(); }
};

} // namespace

TEST(Inbox, RunsWhatAnotherThreadPostsOnTheOwnersThreadInOrder) {
    Owner owner;
    constexpr int count = 200;
    std::thread poster([&] {
        for (int i = 0; i < count; ++i)
            owner.inbox.post([&owner, i] {
                if (QThread::currentThread() != owner.thread())
                    ++owner.wrongThread;
                owner.ran.push_back(i);
            });
    });
    // Joining before the first look at ran means that all 200 posts are made and no other thread
    // is left to race with the checks.
    poster.join();
    EXPECT_TRUE(owner.ran.empty()) << "nothing runs before the owner's event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(owner.ran.size(), std::size_t{count});
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(owner.ran[std::size_t(i)], i);
    EXPECT_EQ(owner.wrongThread, 0);
}

TEST(Inbox, OneItemRunsPerWakeUpSoOtherEventsKeepTheirPlaceBetweenThem) {
    Owner owner;
    std::vector<QString> order;
    owner.inbox.post([&] { order.push_back("first"); });
    // A plain queued call to the same owner. If one wake-up ran all that waits, the order would be
    // first, second, between.
    QMetaObject::invokeMethod(
        &owner, [&] { order.push_back("between"); }, Qt::QueuedConnection);
    owner.inbox.post([&] { order.push_back("second"); });
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<QString>{"first", "between", "second"}));
}

TEST(Inbox, WhatWaitsWhenTheOwnerGoesIsDroppedWithIt) {
    bool ran = false;
    {
        Owner owner;
        owner.inbox.post([&] { ran = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

#include "InboxTest.moc"
