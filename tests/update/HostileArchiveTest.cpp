// What a release archive may hold and what unpacking it may cost: each hostile archive is
// refused (or defused) with the installed bundle whole and nothing left beside it.
#include "ArchiveFiles.h"
#include "BundleFiles.h"
#include "BundleInstaller.h"
#include "CodeCheck.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <future>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::test {
namespace {

using update::BundleInstaller;

const QString requirement = QStringLiteral("identifier \"org.pelorin.Pelorin\"");

// Lays out an installed bundle in Applications and a second one in a folder beside it. The second
// stands for files outside the bundle that a hostile archive tries to reach, and must keep its
// content.
class HostileArchive : public ::testing::Test {
protected:
    HostileArchive() {
        QDir(folder.path()).mkpath("Applications");
        makeBundle(bundle, installedProgram);
        // Placed where a climbing link would lead: from Pelorin.app/Contents, "../../../elsewhere"
        // goes up past the bundle and Applications and arrives here.
        makeBundle(elsewhere + "/Pelorin.app", "victim");
    }

    // Installs the archive; the error's description, or "" when it was installed.
    QString install(const QByteArray& content) {
        writeFile(archive, content);
        // Must stay open until replace() returns, because the installer is handed its bare
        // descriptor while this object owns it.
        QFile opened(archive);
        if (!opened.open(QIODevice::ReadOnly))
            return opened.errorString();
        BundleInstaller installer(bundle, update::layoutCodeCheck(requirement));
        installer.setLimits(limits);
        try {
            installer.replace(opened.handle(), archive);
        } catch (const Error& error) {
            return error.description();
        }
        return {};
    }

    // Hidden and System are asked for so that a leftover with a leading dot, a pipe or a dangling
    // link shows up as well; a plain listing would miss them.
    QStringList besideBundle() const {
        QStringList found =
            QDir(folder.filePath("Applications"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll("Pelorin.app");
        return found;
    }

    // Uses lstat(), so a link reports its own mode and not that of its target. The result still
    // contains the file type, which callers mask off with 07777.
    static mode_t modeOf(const QString& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(QFile::encodeName(path), &status), 0) << path.toStdString();
        return status.st_mode;
    }

    const QByteArray installedProgram = "program 0.2.0";
    // Declared before the paths below, since members are initialised in this order and those paths
    // are built from it. Its destructor removes the whole tree.
    QTemporaryDir folder;
    QString bundle = folder.filePath("Applications/Pelorin.app");
    QString elsewhere = folder.filePath("elsewhere");
    QString archive = folder.filePath("release.tar.gz");
    // One MiB of content and 100 entries. The cases are sized against this: the bomb unpacks to 8
    // << 20 bytes, which is 8 MiB, and the flood adds 120 files.
    update::UnpackLimits limits{1024 * 1024, 100};
};

TEST_F(HostileArchive, GenuineBundleIsInstalledWithItsLinks) {
    EXPECT_EQ(install(tarGz(genuineBundle("program 0.3.0"))), "");
    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
    const QString qt = bundle + "/Contents/Frameworks/QtCore.framework/";
    EXPECT_EQ(readFile(qt + "QtCore"), "qtcore");
    EXPECT_TRUE(QFileInfo(qt + "Versions/Current").isSymLink());
    EXPECT_EQ(besideBundle(), QStringList());
}

// Nothing keeps set-id bits or write permission for the group or others.
TEST_F(HostileArchive, SetIdAndWritableModesAreDropped) {
    auto entries = genuineBundle("program 0.3.0");
    // The positions depend on the order in which genuineBundle() lists its entries; if that
    // changes, these lines alter other entries.
    entries[4].mode = 06777; // the executable: set-uid, set-gid, writable by all
    entries[1].mode = 02777; // Contents: set-gid, writable by all
    entries.push_back({"Pelorin.app/Contents/Resources/open/", AE_IFDIR, 01777});
    entries.push_back({"Pelorin.app/Contents/Resources/open/shared", AE_IFREG, 0666, "x"});

    EXPECT_EQ(install(tarGz(entries)), "");

    // Dropping the set-id bits from 06777 leaves 0777, and dropping write permission for the group
    // and others leaves 0755. In the same way 0666 becomes 0644, and the folder with 01777 loses
    // its sticky bit too.
    EXPECT_EQ(modeOf(bundle + "/Contents/MacOS/Pelorin") & 07777, 0755u);
    EXPECT_EQ(modeOf(bundle + "/Contents") & 07777, 0755u);
    EXPECT_EQ(modeOf(bundle + "/Contents/Resources/open") & 07777, 0755u);
    EXPECT_EQ(modeOf(bundle + "/Contents/Resources/open/shared") & 07777, 0644u);
}

TEST_F(HostileArchive, ForbiddenEntriesAreRefusedAndNothingIsLeft) {
    const QString refused = "更新ファイルに展開できない項目があります：";
    const QString tooLarge = "更新ファイルを展開すると大きすぎるため、展開を中止しました：";
    // The error is compared as a prefix, so a row may stop at the common text or go on to name the
    // entry.
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> extra;
        QString error; // followed by the entry's name or the archive's
    };
    std::vector<ArchiveEntry> manyFiles;
    for (int i = 0; i < 120; ++i)
        manyFiles.push_back({"Pelorin.app/Contents/Resources/f" + std::to_string(i)});
    // In the case that climbs back out, "up" leads from MacOS to Contents, which is allowed in
    // itself. Read as text, "MacOS/up/../.." ends in Contents, but when followed it goes from
    // Contents to Pelorin.app and then outside. Tidying the path as text would therefore miss it.
    const Case cases[] = {
        {"device node", {{"Pelorin.app/Contents/Resources/mem", AE_IFCHR, 0666}}, refused},
        {"fifo", {{"Pelorin.app/Contents/Resources/pipe", AE_IFIFO, 0644}}, refused},
        {"fifo as Info.plist",
         {{"Pelorin.app/Contents/Info.plist", AE_IFIFO, 0644}},
         refused + "Pelorin.app/Contents/Info.plist"},
        {"hard link",
         {{"Pelorin.app/Contents/Resources/h",
           AE_IFREG,
           0644,
           {},
           "Pelorin.app/Contents/Info.plist",
           true}},
         refused},
        {"absolute link",
         {{"Pelorin.app/Contents/Resources/l", AE_IFLNK, 0755, {}, "/etc"}},
         refused + "Pelorin.app/Contents/Resources/l"},
        {"link climbing out of the bundle",
         {{"Pelorin.app/Contents/l", AE_IFLNK, 0755, {}, "../../../elsewhere"}},
         refused},
        {"link climbing back out after going down",
         {{"Pelorin.app/Contents/MacOS/up", AE_IFLNK, 0755, {}, ".."},
          {"Pelorin.app/Contents/l", AE_IFLNK, 0755, {}, "MacOS/up/../.."}},
         refused},
        {"file written through a link",
         {{"Pelorin.app/Contents/r", AE_IFLNK, 0755, {}, "Resources"},
          {"Pelorin.app/Contents/r/x", AE_IFREG, 0644, "x"}},
         refused},
        {"name climbing out", {{"Pelorin.app/../../elsewhere/x", AE_IFREG, 0644, "x"}}, refused},
        {"absolute name", {{"/tmp/pelorin-hostile", AE_IFREG, 0644, "x"}}, refused},
        {"entry written twice",
         {{"Pelorin.app/Contents/Resources/notes.txt", AE_IFLNK, 0755, {}, "../Info.plist"}},
         refused},
        {"bomb: more bytes than the bound",
         {{"Pelorin.app/Contents/Resources/zeros", AE_IFREG, 0644, {}, {}, false, 8 << 20}},
         tooLarge},
        {"more entries than the bound", manyFiles, tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entries = genuineBundle("program 0.3.0");
        // The extra entries go after the genuine ones, so much of the bundle may already be
        // unpacked when the refusal comes, and that part has to be cleaned up as well.
        entries.insert(entries.end(), c.extra.begin(), c.extra.end());

        const QString error = install(tarGz(entries));

        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_EQ(installedExecutable(bundle), installedProgram);
        EXPECT_EQ(installedExecutable(elsewhere + "/Pelorin.app"), "victim");
        EXPECT_FALSE(QFile::exists(folder.filePath("elsewhere/x")));
        EXPECT_FALSE(QFile::exists("/tmp/pelorin-hostile"));
        EXPECT_EQ(besideBundle(), QStringList()) << "nothing unpacked is left behind";
    }
}

// A deep tree in the new bundle and in the old one, under the Mac's default limit of 256
// open files: unpacking and removing each hold a few descriptors, not one per level.
TEST_F(HostileArchive, DeepTreesUnderALowDescriptorLimit) {
    // More levels than the 256 descriptors allowed below, so code that held one open per level
    // would run out on the way down.
    constexpr int depth = 400;
    std::string deep = "Pelorin.app/Contents/Resources";
    QString oldDeep = bundle + "/Contents/Resources";
    for (int i = 0; i < depth; ++i) {
        deep += "/d";
        oldDeep += "/d";
    }
    ASSERT_TRUE(QDir().mkpath(oldDeep));
    writeFile(oldDeep + "/old", "old");
    auto entries = genuineBundle("program 0.3.0");
    entries.push_back({deep + "/new", AE_IFREG, 0644, "new"});
    // Raised from the fixture's 100 so that the depth is what gets tested and not the bound on
    // entries.
    limits.entries = 1000;

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Lowers the soft limit and leaves the hard one alone, which lets a process without privileges
    // restore the old value afterwards.
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // The result is kept and compared after the limit is restored, so that the comparisons, which
    // open files too, do not run under the low limit.
    const QString error = install(tarGz(entries));
    ::setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(error, "");
    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
    EXPECT_EQ(besideBundle(), QStringList()) << "the old bundle is gone, not hidden beside";
}

// The layout check opens Info.plist without waiting for a writer, and reads regular files only.
TEST_F(HostileArchive, LayoutCheckRefusesAFifoInfoPlistWithoutHanging) {
    const QString fake = folder.filePath("Fake.app");
    makeBundle(fake, "x");
    const QString plist = fake + "/Contents/Info.plist";
    QFile::remove(plist);
    ASSERT_EQ(::mkfifo(QFile::encodeName(plist), 0644), 0);
    const auto check = update::layoutCodeCheck(requirement);

    // Runs in another thread so that a check stuck in open() can be noticed after 20 seconds
    // instead of hanging the test program.
    auto result = std::async(std::launch::async, [&] {
        try {
            check->check(fake);
        } catch (const Error& error) {
            return error.description();
        }
        return QString();
    });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the check waits on the fifo";
        // Opening the writing end releases a reader that is blocked in open(). Without this,
        // result.get() would wait for ever after a failure. O_NONBLOCK keeps this call from
        // blocking in its turn if no reader is there.
        const int writer = ::open(QFile::encodeName(plist), O_WRONLY | O_NONBLOCK);
        ::close(writer); // lets the blocked open return
    }
    // A pipe by that name is reported like a missing Info.plist.
    EXPECT_EQ(result.get(), "新しい版の署名を確認できません：Info.plist がありません");
}

} // namespace
} // namespace pelorin::test
