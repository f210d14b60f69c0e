#pragma once

#include "AppUpdater.h"
#include "EventWait.h"
#include "QueueModel.h"
#include "QueueModelProbe.h"
#include "Sportscode.h"
#include "ax/MemoryTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace pelorin::test {

// An accessibility peer whose first request blocks until released, so that a load started
// on the real model stays under way for as long as a test needs.
class GatedTree final : public ax::MemoryTree {
public:
    bool isProcessTrusted() override {
        released_.wait();
        return false;
    }
    void release() {
        if (!open_) {
            open_ = true;
            gate_.set_value();
        }
    }

private:
    std::promise<void> gate_;
    std::shared_future<void> released_ = gate_.get_future().share();
    bool open_ = false;
};

// A real queue model in its own folder, whose load can be held open; and another, over the
// simulated application, whose run stays under way.
class ModelFixture : public ::testing::Test {
protected:
    ~ModelFixture() override {
        if (running) {
            running->stop();
            EXPECT_TRUE(waitUntil(QStringLiteral("the run's driver calls to come back"),
                                  [&] { return pendingDriverCalls(*running) == 0; }));
        }
        if (model) {
            tree.release();
            EXPECT_TRUE(waitUntil(QStringLiteral("the held load to end"),
                                  [&] { return !model->loading(); }));
        }
    }

    void makeModel() {
        model = std::make_unique<QueueModel>(SCUI(tree, flag), clock, folder.path());
    }
    // A load that stays under way until the fixture ends.
    void startLoading() {
        model->load();
        ASSERT_TRUE(model->loading());
    }
    // A run of one item: its transfer never ends, for the manual clock never moves.
    void startRunning() {
        sim::Library library;
        library.team = QStringLiteral("Hakuto RFC");
        library.items = {
            sim::Item(QStringLiteral("vs 東海大学 前半"), QStringLiteral("2024/04/06"))};
        sportscode.load(library);
        running = std::make_unique<QueueModel>(SCUI(sportscode.platform(), flag), clock,
                                               runFolder.path());
        running->load();
        ASSERT_TRUE(
            waitUntil(QStringLiteral("the load to end"), [&] { return !running->loading(); }));
        ASSERT_TRUE(running->loaded()) << running->message().toStdString();
        running->select(running->films().at(0).id, true);
        running->start();
        ASSERT_TRUE(waitUntil(QStringLiteral("the run to begin"), [&] {
            return running->running() && pendingDriverCalls(*running) == 0;
        })) << running->message().toStdString();
    }
    bool listSaved() const { return QFile::exists(model->historyPath()); }

    QTemporaryDir folder;
    GatedTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    std::unique_ptr<QueueModel> model;
    QTemporaryDir runFolder;
    QTemporaryDir downloads;
    sim::Sportscode sportscode{clock, downloads.path()};
    std::unique_ptr<QueueModel> running;
};

} // namespace pelorin::test
