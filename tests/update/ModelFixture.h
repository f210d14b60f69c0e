#pragma once

#include "AppUpdater.h"
#include "EventWait.h"
#include "QueueModel.h"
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

// The updater with a run that can be faked: a real run needs a whole simulated application,
// and the busy rule only reads the flag.
class TestUpdater final : public AppUpdater {
public:
    using AppUpdater::AppUpdater;
    bool fakeRunning = false;

protected:
    bool modelRunning() const override { return fakeRunning || AppUpdater::modelRunning(); }
};

// A real queue model in its own folder, whose load can be held open.
class ModelFixture : public ::testing::Test {
protected:
    ~ModelFixture() override {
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
    bool listSaved() const { return QFile::exists(model->historyPath()); }

    QTemporaryDir folder;
    GatedTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    std::unique_ptr<QueueModel> model;
};

} // namespace pelorin::test
