#include "FeedFixture.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace pelorin::test {
namespace {

// The update file's check, held on the worker until the test lets it go. Run on the main
// thread, where it must not run, it goes straight on, so that the test fails rather than hangs.
class HeldCheck {
public:
    void check(int fd, const QString& path, const update::UpdateItem& item, const QByteArray& key) {
        QThread* const here = QThread::currentThread();
        ranOn_ = here;
        if (here != QCoreApplication::instance()->thread()) {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        }
        update::verifyUpdateFile(fd, path, item, key);
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void close() {
        const std::lock_guard lock(mutex_);
        open_ = false;
        ranOn_ = nullptr;
    }
    QThread* ranOn() const { return ranOn_; }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::atomic<QThread*> ranOn_ = nullptr;
};

class FileCheckThreadTest : public FeedFixture {
protected:
    FileCheckThreadTest() {
        settings.verifyFile = [this](int fd, const QString& path, const update::UpdateItem& item,
                                     const QByteArray& key) { held.check(fd, path, item, key); };
        publish({{"0.3.0", "program 0.3.0"}});
    }
    // The updater's worker is joined while the held check can still be let go.
    ~FileCheckThreadTest() override {
        held.open();
        updater.reset();
    }

    // Checks for updates, accepts the offer and waits until the file's check is held.
    void checkUntilHeld() {
        updater->check();
        ASSERT_TRUE(waitUntil(QStringLiteral("the file's check to begin"),
                              [&] { return held.ranOn() != nullptr; }));
    }

    HeldCheck held;
};

const QString offer = QStringLiteral("offer 0.3.0 不具合を修正しました。");

// While the file is checked the window goes on: a second check is refused, and a load begun
// meanwhile is not interrupted, the update waiting for the program to quit.
TEST_F(FileCheckThreadTest, FileIsCheckedOnTheWorkerWhileTheWindowGoesOn) {
    startUpdater();
    checkUntilHeld();

    EXPECT_NE(held.ranOn(), feed->thread());
    EXPECT_FALSE(feed->canCheckForUpdates());
    feed->checkForUpdates(update::CheckKind::UserInitiated);
    startLoading();
    EXPECT_EQ(readFile(program), installedProgram);
    held.open();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(prompts.shown(),
              QStringList({offer, "alert 処理が終わってから更新してください / "
                                  "ダウンロードの完了後に、もう一度更新を実行してください。"}));
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_TRUE(relaunched.isEmpty());
    feed->installPendingUpdate();
    EXPECT_EQ(readFile(program), "program 0.3.0");
}

// A check that ends after the program began to quit, or whose updater goes first, installs
// nothing and leaves nothing behind.
TEST_F(FileCheckThreadTest, ResultAfterQuitOrTeardownIsDropped) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"the program quits",
         [&] {
             feed->installPendingUpdate();
             held.open();
             ASSERT_TRUE(waitUntil(QStringLiteral("the checked file to be dropped"),
                                   [&] { return stagedFiles().isEmpty(); }));
         }},
        {"the updater goes",
         [&] {
             held.open();
             updater.reset();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held.close();
        prompts.clear();
        relaunched.clear();
        writeFile(program, installedProgram);
        startUpdater();
        checkUntilHeld();
        ASSERT_EQ(stagedFiles().size(), 1);

        c.end();
        QCoreApplication::processEvents();

        EXPECT_EQ(prompts.shown(), QStringList{offer});
        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_TRUE(relaunched.isEmpty());
        EXPECT_EQ(stagedFiles(), QStringList());
    }
}

} // namespace
} // namespace pelorin::test
