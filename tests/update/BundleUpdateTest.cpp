/*
 * Checks that the feed updater, set to bundle mode, replaces a whole application folder or leaves
 * the old one untouched. A test publishes a signed archive, starts the updater, lets a check run
 * to its end, then looks at the program inside the bundle, at what lies beside it and at the
 * relaunch list. The bundle has an Applications folder to itself, so leftovers there belong to the
 * update. When the program is busy, the archive waits beside the bundle until
 * installPendingUpdate() is called.
 */
#include "BundleFiles.h"
#include "FeedFixture.h"

namespace pelorin::test {
namespace {

// The feed updater in bundle mode, as on the Mac: each release is an archive of Pelorin.app.
class BundleUpdateTest : public FeedFixture {
protected:
    // The base constructor has already filled settings for a plain program file; this redirects
    // them to the bundle. It must happen before startUpdater(), which hands settings to the new
    // controller.
    BundleUpdateTest() {
        QDir(folder.path()).mkpath("Applications");
        makeBundle(bundle, installedProgram);
        settings.bundle = bundle;
        settings.program = bundle + "/Contents/MacOS/Pelorin";
        settings.codeCheck =
            update::layoutCodeCheck(QStringLiteral("identifier \"org.pelorin.Pelorin\""));
    }

    // Hidden and system entries are listed too, since a staging name may begin with a dot and
    // would otherwise escape the check.
    QStringList besideBundle() const {
        QStringList found =
            QDir(folder.filePath("Applications"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll("Pelorin.app");
        return found;
    }

    QString bundle = folder.filePath("Applications/Pelorin.app");
};

TEST_F(BundleUpdateTest, ArchiveIsVerifiedUnpackedExchangedAndTheBundleRelaunched) {
    publish({{"0.3.0", releaseArchive("program 0.3.0"), "新しい版です。"}});
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle()); // the bundle is installed off the window's thread

    EXPECT_EQ(prompts.shown(), QStringList{"offer 0.3.0 新しい版です。"});
    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
    EXPECT_EQ(besideBundle(), QStringList()) << "archive, staging folder and old bundle gone";
    EXPECT_EQ(relaunched, QStringList{bundle});
    EXPECT_TRUE(listSaved());
}

TEST_F(BundleUpdateTest, FailedCodeCheckOrAlteredArchiveLeavesTheOldBundle) {
    struct Case {
        const char* name;
        Release release;
        QString error;
    };
    const QByteArray genuine = releaseArchive("program 0.3.0");
    const Case cases[] = {
        {"signed by us, but another application",
         {"0.3.0",
          bundleArchive([](const QString& b) { makeBundle(b, "x", "org.example.Other"); })},
         "error 新しい版の署名を確認できません：識別子が違います"},
        {"archive not what the feed lists",
         {"0.3.0",
          genuine,
          "不具合を修正しました。",
          Release::signedMark,
          {},
          -1,
          update::sha256Hex("something else")},
         "error 更新ファイルの内容が更新情報と一致しません。"},
    };
    // Both releases carry a valid signature by the test's key, so the first is stopped by its
    // identifier and the second by its hash, which belongs to other bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        relaunched.clear();
        publish({c.release});
        startUpdater();

        updater->check();
        ASSERT_TRUE(waitUntilIdle());

        EXPECT_EQ(prompts.shown().value(prompts.shown().size() - 1), c.error);
        EXPECT_EQ(installedExecutable(bundle), installedProgram);
        EXPECT_EQ(besideBundle(), QStringList());
        EXPECT_TRUE(relaunched.isEmpty());
    }
}

TEST_F(BundleUpdateTest, BundleWaitingForQuitIsCheckedAgainAndInstalledThen) {
    publish({{"0.3.0", releaseArchive("program 0.3.0")}});
    prompts.whileOffered([this] { model->load(); }); // busy when the relaunch is asked
    startUpdater();
    updater->check();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(besideBundle().size(), 1) << "the archive waits next to the bundle";
    EXPECT_EQ(installedExecutable(bundle), installedProgram);

    feed->installPendingUpdate(); // as the program quits

    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
    EXPECT_EQ(besideBundle(), QStringList());
}

} // namespace
} // namespace pelorin::test
