#include "SingleInstance.h"

#include "AsOtherUser.h"
#include "CommandLine.h"
#include "Printers.h"
#include "ProgramProcess.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <utime.h>

using namespace Qt::StringLiterals;

using pelorin::desktop::SingleInstance;

namespace {

const QString program = QStringLiteral(PELORIN_PROGRAM);
const QString firstFrame = QStringLiteral("First frame shown.");

// Two real starts of the program over one data folder.
class TwoStarts : public ::testing::Test {
protected:
    QTemporaryDir home;
};

TEST_F(TwoStarts, TheSecondRaisesTheFirstsWindowAndLeavesWithZero) {
    ProgramProcess first(program, home);
    ASSERT_TRUE(first.waitFor(firstFrame)) << first.output().toStdString();

    ProgramProcess second(program, home);
    ASSERT_TRUE(second.waitForExit());
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_FALSE(second.output().contains(firstFrame)) << second.output().toStdString();

    EXPECT_TRUE(first.waitFor("Window raised.")) << first.output().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST_F(TwoStarts, ALockLeftByAKilledProgramDoesNotBlockTheNextStart) {
    {
        ProgramProcess killed(program, home);
        ASSERT_TRUE(killed.waitFor(firstFrame)) << killed.output().toStdString();
        killed.process().kill();
        ASSERT_TRUE(killed.waitForExit());
    }
    ASSERT_TRUE(QFileInfo::exists(home.filePath("data/Pelorin/pelorin.lock")));

    ProgramProcess next(program, home);
    EXPECT_TRUE(next.waitFor(firstFrame)) << next.output().toStdString();
    EXPECT_EQ(next.process().state(), QProcess::Running);
}

// The id of a process that has ended.
qint64 goneProcess() {
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ended.waitForStarted();
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

// After an update the new program is started while the old one still quits (joining its
// threads, saving): it waits for the lock, longer than a later start knocks, and comes up once
// the old one lets go. This test process is the old one, slow to quit, itself started after an
// earlier update, with the arguments the relaunch passes on.
TEST_F(TwoStarts, BoundedAfterAnUpdateTheNewProgramWaitsForTheOldToQuit) {
    auto old = std::make_unique<SingleInstance>(home.filePath("data/Pelorin"));
    ASSERT_EQ(old->claim(), SingleInstance::Claim::mine);
    const QStringList earlier{pelorin::afterUpdateArgument(goneProcess())};
    ProgramProcess relaunched(
        program, home, pelorin::relaunchArguments(earlier, QCoreApplication::applicationPid()));
    EXPECT_FALSE(relaunched.waitFor(firstFrame, 7000)) << relaunched.output().toStdString();
    ASSERT_EQ(relaunched.process().state(), QProcess::Running) << relaunched.output().toStdString();
    old.reset();
    EXPECT_TRUE(relaunched.waitFor(firstFrame)) << relaunched.output().toStdString();
    EXPECT_EQ(relaunched.process().state(), QProcess::Running);
}

// A start after an update claims the lock as soon as the program it replaces has gone, and
// takes a holder that outlives it for another instance at once; it waits its whole patience
// only while that program lives. On the test's clock, each pause a tenth of a second.
TEST(SingleInstanceClaim, AfterAnUpdateTheClaimFollowsTheOldProgramsEnd) {
    using Claim = SingleInstance::Claim;
    constexpr double never = 1e9, patience = 60;
    const struct {
        const char* name;
        double oldEnds;    // seconds after the start of the claim
        bool oldHoldsLock; // otherwise another instance holds it throughout
        Claim claim;
        double after; // seconds the claim took
    } cases[] = {
        {"the old program quits", 5, true, Claim::mine, 5},
        {"the old program had quit, another instance holds the lock", 0, false, Claim::another, 0},
        {"the old program quits, another instance holds the lock", 5, false, Claim::another, 5},
        {"the old program never quits", never, true, Claim::another, patience},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        auto holder = std::make_unique<SingleInstance>(dir.path());
        ASSERT_EQ(holder->claim(), Claim::mine);
        QProcess old;
        old.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(old.waitForStarted());
        const auto quit = [&] {
            old.kill();
            old.waitForFinished();
            if (c.oldHoldsLock)
                holder.reset();
        };
        const qint64 pid = old.processId();
        if (c.oldEnds == 0)
            quit();

        pelorin::ManualClock clock;
        const pelorin::TimePoint start = clock.now();
        const auto elapsed = [&] { return pelorin::secondsBetween(start, clock.now()); };
        const auto pause = [&] {
            clock.advance(0.1);
            if (old.state() != QProcess::NotRunning && elapsed() >= c.oldEnds)
                quit();
        };
        SingleInstance next(dir.path());
        EXPECT_EQ(next.claimAfter(pid, clock, pause, patience), c.claim);
        EXPECT_GE(elapsed(), c.after - 0.01);
        EXPECT_LE(elapsed(), c.after + 0.25);
        if (old.state() != QProcess::NotRunning)
            quit();
    }
}

// Another instance is told apart from a folder where no lock can be taken at all.
TEST(SingleInstanceClaim, TellsAnotherInstanceFromAnUnusableFolder) {
    using Claim = SingleInstance::Claim;
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString folder = dir.filePath("Pelorin");
    const struct {
        const char* name;
        std::function<void()> prepare;
        Claim claim;
        QString failure;
    } cases[] = {
        {"a free folder", [] {}, Claim::mine, ""},
        {"a folder whose parent is a file", [&] { writeFile(dir.filePath("Pelorin"), "x"); },
         Claim::failed, folder + u"：フォルダではありません（Not a directory）"_s},
        {"a folder we may not write to",
         [&] {
             QDir().mkpath(folder);
             QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
         },
         Claim::failed, folder + u"/pelorin.lock：アクセス権がありません（Permission denied）"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        c.prepare();
        const AsOtherUser asUser;
        SingleInstance instance(folder);
        EXPECT_EQ(instance.claim(), c.claim);
        EXPECT_EQ(instance.failure(), c.failure);
    }
}

TEST(SingleInstanceClaim, ALivingHolderIsAnotherInstance) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::mine);
    SingleInstance second(dir.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::another);
    EXPECT_EQ(second.failure(), "");
}

TEST_F(TwoStarts, AnUnusableDataFolderIsToldAndTheStartFails) {
    writeFile(home.filePath("data"), "a file where the data folder should be");
    ProgramProcess start(program, home);
    ASSERT_TRUE(start.waitForExit());
    EXPECT_EQ(start.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(start.process().exitCode(), 1);
    EXPECT_TRUE(start.output().contains(
        u"pelorin: データフォルダーを使用できないため、Pelorinを起動できません："_s +
        home.filePath("data/Pelorin") + u"：フォルダではありません（Not a directory）"_s))
        << start.output().toStdString();
    EXPECT_FALSE(start.output().contains(firstFrame));
}

// Age is no sign of a gone holder: a program may run for days without touching its lock. A
// local file system also keeps the holder's native lock, which Qt checks before it removes a
// stale file; a share without native locks leaves only the file's words, and then the age alone
// would decide.
TEST(OneInstance, ALivingHoldersOldLockStillRefusesASecondStart) {
    const struct {
        const char* name;
        bool nativeLock;
    } cases[] = {{"the holder keeps its native lock", true},
                 {"a share that keeps no native lock", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"pelorin.lock"_s);
        // This process is the living holder: the file names it, as the holder's own lock would.
        std::optional<QLockFile> holder(std::in_place, path);
        ASSERT_TRUE(holder->tryLock(0));
        if (!c.nativeLock) {
            // The file stays as the holder wrote it; only its native lock goes.
            const QByteArray words = readFile(path);
            holder.reset();
            writeFile(path, words);
        }
        const utimbuf dayOld{::time(nullptr) - 86400, ::time(nullptr) - 86400};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &dayOld), 0);

        SingleInstance second(folder.path());
        EXPECT_EQ(second.claim(), SingleInstance::Claim::another);
    }
}

} // namespace
