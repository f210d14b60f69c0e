// How a Mac installs Pelorin.app: in /Applications, a folder owned by root and writable by the
// "admin" group (root:admin, 0775), or run straight from the disk image or a translocated copy.
#include "BundleFiles.h"
#include "FeedFixture.h"
#include "Installer.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::test {
namespace {

constexpr gid_t admin = 4242; // any group will do: only its number is compared

// Puts a bundle in an Applications folder inside the temporary folder and points the updater's
// settings at it, so that owner, group and mode can be changed without touching the real
// /Applications.
class MacRunUpdateFolder : public FeedFixture {
protected:
    MacRunUpdateFolder() {
        QDir(folder.path()).mkpath("Applications");
        makeBundle(bundle, installedProgram);
        settings.bundle = bundle;
        settings.program = bundle + "/Contents/MacOS/Pelorin";
        settings.codeCheck =
            update::layoutCodeCheck(QStringLiteral("identifier \"org.pelorin.Pelorin\""));
        settings.administrators = admin;
    }

    // A failed ASSERT leaves only this helper, not the test that called it. The explicit chmod
    // gives the exact mode, whatever the umask took away at creation.
    static void own(const QString& path, uid_t user, gid_t group, mode_t mode) {
        ASSERT_EQ(::chown(QFile::encodeName(path), user, group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path), mode), 0);
    }

    // Staging names begin with a dot, so hidden entries must be listed. An empty result means that
    // nothing but the bundle is left in the folder.
    QStringList besideBundle() const {
        QStringList found =
            QDir(applications)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll("Pelorin.app");
        return found;
    }

    // Both paths are set before the constructor body runs, which builds the bundle from them.
    QString applications = folder.filePath("Applications");
    QString bundle = folder.filePath("Applications/Pelorin.app");
};

TEST_F(MacRunUpdateFolder, ApplicationsFolderOfTheAdminGroupIsAcceptedAndOthersRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to root and another group needs root";
    const QString refused = "他のユーザーが変更できる場所のため、更新ファイルを保存しません：";
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        // True updates a whole bundle, false a lone program file in the same folder.
        bool bundleMode;
        QString error; // empty: installed
    };
    // Each refused row departs from the accepted first one in a single point: write access for
    // everyone, another group number, another owner, or no bundle. The last has the very folder of
    // the first, so the administrators' group counts for bundles only.
    const Case cases[] = {
        {"root:admin 0775, as /Applications", 0, admin, 0775, true, ""},
        {"root:admin 1775", 0, admin, 01775, true, ""},
        {"root:admin 0777: anyone can write", 0, admin, 0777, true, refused + applications},
        {"root:staff 0775: not the administrators", 0, admin + 1, 0775, true,
         refused + applications},
        {"another user's, admin 0775", 65534, admin, 0775, true, refused + applications},
        {"the program file keeps the strict rule", 0, admin, 0775, false, refused + applications},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        // An earlier row may have installed 0.3.0, so each row starts again from a newly made
        // bundle.
        QDir(bundle).removeRecursively();
        makeBundle(bundle, installedProgram);
        own(applications, c.owner, c.group, c.mode);
        // Nothing sets these settings back, so rows that update a bundle must come before this
        // one.
        if (!c.bundleMode) {
            settings.bundle.clear();
            settings.program = applications + "/pelorin";
            writeFile(settings.program, installedProgram);
        }
        publish({{"0.3.0", c.bundleMode ? releaseArchive("program 0.3.0") : "program 0.3.0"}});
        startUpdater();

        updater->check();
        ASSERT_TRUE(waitUntilIdle());

        if (c.error.isEmpty()) {
            EXPECT_EQ(prompts.shown(), QStringList{"offer 0.3.0 不具合を修正しました。"});
            EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
        } else {
            // An offer may come before the error, so only the last prompt is compared. With no
            // prompts the index is -1, for which value() gives an empty string and the comparison
            // fails without a crash.
            EXPECT_EQ(prompts.shown().value(prompts.shown().size() - 1), "error " + c.error);
            EXPECT_EQ(installedExecutable(bundle), installedProgram);
        }
        // The lone program would otherwise count as a leftover; in bundle rows there is no such
        // file and the call does nothing.
        QFile::remove(applications + "/pelorin");
        EXPECT_EQ(besideBundle(), QStringList());
    }
}

// The archive waits in a folder only this user can enter, never loose in the shared folder.
TEST_F(MacRunUpdateFolder, ArchiveIsStagedInsideAPrivateFolder) {
    publish({{"0.3.0", releaseArchive("program 0.3.0")}});
    prompts.whileOffered([this] { model->load(); }); // busy: the update waits for quit
    startUpdater();
    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    const QStringList staged = besideBundle();
    ASSERT_EQ(staged.size(), 1);
    EXPECT_TRUE(staged.front().startsWith(".Pelorin.app.update-"));
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below.
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(applications + "/" + staged.front()), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The mask keeps the set-id and sticky bits too, so the mode must be exactly 0700.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(QDir(applications + "/" + staged.front())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"archive"});

    // Installs the waiting update directly instead of quitting; the staging folder must be gone
    // afterwards.
    feed->installPendingUpdate();
    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
    EXPECT_EQ(besideBundle(), QStringList());
}

// Run from the disk image or a translocated copy, the user is told how to make updates work
// before anything is downloaded.
TEST_F(MacRunUpdateFolder, TranslocatedBundleIsToldToMoveBeforeDownloading) {
    // The path only looks translocated: the test itself can write there, so the refusal has to
    // come from the path and not from a failed write.
    const QString translocated =
        folder.filePath("private/var/folders/xy/T/AppTranslocation/8F1C-22/d/Pelorin.app");
    makeBundle(translocated, installedProgram);
    settings.bundle = translocated;
    settings.program = translocated + "/Contents/MacOS/Pelorin";
    publish({{"0.3.0", releaseArchive("program 0.3.0")}});
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(prompts.shown().value(prompts.shown().size() - 1),
              "error " + update::Installer::readOnlyPlace());
    // The prompt was compared with readOnlyPlace() itself, so the wording is pinned separately
    // here.
    EXPECT_EQ(update::Installer::readOnlyPlace(),
              "Pelorin は読み取り専用の場所から起動されているため、更新できません。"
              "Pelorin を「アプリケーション」フォルダに移動してから、起動し直してください。");
    EXPECT_EQ(installedExecutable(translocated), installedProgram);
    EXPECT_EQ(QDir(QFileInfo(translocated).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Pelorin.app"})
        << "nothing was staged";
}

} // namespace
} // namespace pelorin::test
