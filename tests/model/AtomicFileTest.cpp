#include "AtomicFile.h"

#include "AsOtherUser.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelorin;

namespace {

TEST(AtomicFile, ReplacesTheContentAndLeavesNoTemporary) {
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.json");
    ASSERT_TRUE(writeFileAtomically(path, "[1]"));
    ASSERT_TRUE(writeFileAtomically(path, "[]"));
    EXPECT_EQ(readFile(path), "[]");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.json");
    writeFile(path, "old");
    EXPECT_FALSE(writeFileAtomically(dir.filePath("missing/queue.json"), "new"));
    // A folder its writer may read but not write to. Root would write anyway, so the write
    // runs as another user, who may read it too.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                          QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    {
        const AsOtherUser asUser;
        EXPECT_FALSE(writeFileAtomically(path, "new"));
        EXPECT_EQ(readFile(path), "old");
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});
}

TEST(AtomicFile, StaleTemporariesAreRemovedAndOthersKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.json");
    writeFile(path, "[]");
    writeFile(dir.filePath(".queue.json.tmp-Ab12Cd"), "[");
    writeFile(dir.filePath("other.json"), "{}");
    removeStaleTemporaries(path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"other.json", "queue.json"}));
}

// The saver is killed at the n-th call of each system call it makes on the way (or that call
// fails with a full disk); afterwards the file is byte for byte the old or the new content.
class CrashConsistency : public ::testing::Test {
protected:
    void SetUp() override {
        strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty() || QProcess::execute(strace, {"-o", "/dev/null", "true"}) != 0)
            GTEST_SKIP() << "strace cannot trace here";
    }
    int save(const QString& inject) {
        QProcess p;
        p.start(strace,
                {"-f", "-o", "/dev/null", "-e", "inject=" + inject, ATOMIC_SAVER, target, source});
        p.waitForFinished(30000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QString strace;
    QTemporaryDir dir;
    QString target = dir.filePath("queue.json");
    QString source = dir.filePath("new-content");
};

TEST_F(CrashConsistency, AKillAtAnyStepLeavesTheOldOrTheNewFile) {
    const QByteArray oldList = R"([{"id":"a"}])";
    const QByteArray newList =
        QByteArray(R"([{"id":"b","pad":")") + QByteArray(200000, 'x') + "\"}]";
    writeFile(source, newList);
    int killed = 0;
    for (const char* call :
         {"openat", "write", "fdatasync", "fsync", "close", "rename", "fchmod"}) {
        for (int n = 1; n <= 6; ++n) {
            writeFile(target, oldList);
            const int result = save(QString("%1:signal=KILL:when=%2").arg(call).arg(n));
            killed += result != 0;
            const QByteArray now = readFile(target);
            EXPECT_TRUE(now == oldList || now == newList) << call << " #" << n;
            removeStaleTemporaries(target);
        }
    }
    EXPECT_GT(killed, 10);
}

TEST_F(CrashConsistency, AFullDiskFailsTheSaveAndKeepsTheOldFile) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's own start-up writes would fail too";
#endif
    const QByteArray oldList = "[]";
    writeFile(source, QByteArray(100000, 'x'));
    for (const char* call : {"write", "fdatasync"}) {
        writeFile(target, oldList);
        EXPECT_EQ(save(QString("%1:error=ENOSPC").arg(call)), 1) << call;
        EXPECT_EQ(readFile(target), oldList) << call;
        EXPECT_EQ(QDir(dir.path()).entryList({".queue.json*"}, QDir::Files | QDir::Hidden),
                  QStringList{})
            << call;
    }
}

// The rename has happened when the folder's sync fails: the new content is in place, but not
// known to be on disk, so the save still counts as failed.
TEST_F(CrashConsistency, AFailedFolderSyncFailsTheSaveWithTheNewContentInPlace) {
    const QByteArray newList = R"([{"id":"b"}])";
    writeFile(source, newList);
    writeFile(target, "[]");
    EXPECT_EQ(save("fsync:error=EIO"), 1);
    EXPECT_EQ(readFile(target), newList);
    EXPECT_EQ(QDir(dir.path()).entryList({".queue.json*"}, QDir::Files | QDir::Hidden),
              QStringList{});
}

} // namespace
