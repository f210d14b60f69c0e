#include "SingleInstance.h"

#include "ProgramProcess.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <utime.h>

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

// Age is no sign of a gone holder: a program may run for days without touching its lock.
TEST(OneInstance, ALivingHoldersOldLockStillRefusesASecondStart) {
    QTemporaryDir folder;
    pelorin::desktop::SingleInstance holder(folder.path());
    ASSERT_TRUE(holder.claim());
    const utimbuf dayOld{::time(nullptr) - 86400, ::time(nullptr) - 86400};
    ASSERT_EQ(::utime(QFile::encodeName(holder.lockPath()).constData(), &dayOld), 0);

    pelorin::desktop::SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim());
}

} // namespace
