/*
 * Runs BundleInstaller on bundles made in a temporary folder and looks at what is left on disk.
 * The fixture lays down an installed Pelorin.app, and install() writes an archive, hands its open
 * descriptor to replace() and turns a thrown Error into text, so that "" means success. CheckThen
 * is the code check passed in: it records the path it was given, runs the real layout check, then
 * may tamper with the staging folder before the installer goes on. Tests compare the error text,
 * the executable's content as the mark of which bundle is in place, and the entries beside the
 * bundle.
 */
#include "BundleInstaller.h"

#include "BundleFiles.h"
#include "Error.h"
#include "ExchangeEntries.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pelorin::test {
namespace {

using update::BundleInstaller;
using update::CodeCheck;

const QByteArray installedProgram = "program 0.2.0";
const QString requirement = QStringLiteral("identifier \"org.pelorin.Pelorin\"");

// The layout check, after which `meanwhile` acts on the staging folder, as another process
// could while the check runs.
class CheckThen final : public CodeCheck {
public:
    explicit CheckThen(std::function<void(const QString& stagingFolder)> meanwhile = {})
        : meanwhile_(std::move(meanwhile)) {}
    void check(const QString& bundle) const override {
        // Recorded before the layout check, so a bundle that check refuses by throwing is still
        // listed.
        checked << bundle;
        layout_->check(bundle);
        // Reached only when the layout check did not throw. The tampering therefore hits a staging
        // folder whose bundle has already passed, which leaves the installer's own look at the
        // folder as the thing under test.
        if (meanwhile_)
            meanwhile_(QFileInfo(bundle).absolutePath());
    }
    // Mutable because check() is const in the interface; tests keep their own shared pointer to
    // read it after the install.
    mutable QStringList checked;

private:
    std::shared_ptr<const CodeCheck> layout_ = update::layoutCodeCheck(requirement);
    std::function<void(const QString&)> meanwhile_;
};

class BundleInstallerTest : public ::testing::Test {
protected:
    BundleInstallerTest() {
        QDir(folder.path()).mkpath("Applications");
        makeBundle(bundle, installedProgram);
        archive = folder.filePath("release.tar.gz");
    }

    // What lies in the bundle's folder besides the bundle: leftovers.
    QStringList leftovers() const {
        // Hidden is needed because the staging folder's name starts with a dot; without it a
        // forgotten one would go unnoticed.
        QStringList found =
            QDir(folder.filePath("Applications"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        found.removeAll("Pelorin.app");
        return found;
    }

    // Installs the archive; the error's description, or "" when it was installed.
    QString install(const QByteArray& content, std::shared_ptr<const CodeCheck> check,
                    BundleInstaller::Exchange exchange = update::exchangeEntries) {
        writeFile(archive, content);
        QFile opened(archive);
        // Returning the reason makes a failed open show up as a mismatch in the caller's
        // expectation instead of passing for an install.
        if (!opened.open(QIODevice::ReadOnly))
            return opened.errorString();
        try {
            BundleInstaller(bundle, std::move(check), std::move(exchange))
                .replace(opened.handle(), archive);
        } catch (const Error& error) {
            return error.description();
        }
        return {};
    }

    // Declared before `bundle`, whose initializer uses it. Members are destroyed in reverse order,
    // so the folder is removed last.
    QTemporaryDir folder;
    QString bundle = folder.filePath("Applications/Pelorin.app");
    QString archive;
};

TEST_F(BundleInstallerTest, NewBundleIsCheckedBesideTheOldOneAndExchangedWholly) {
    const auto check = std::make_shared<CheckThen>();
    // The old bundle's own extra file must not survive into the new one.
    writeFile(bundle + "/Contents/Resources/old-only.txt", "old");

    EXPECT_EQ(install(releaseArchive("program 0.3.0"), check), "");

    EXPECT_EQ(installedExecutable(bundle), "program 0.3.0");
    EXPECT_EQ(readFile(bundle + "/Contents/Resources/notes.txt"), "program 0.3.0 notes");
    EXPECT_FALSE(QFile::exists(bundle + "/Contents/Resources/old-only.txt"));
    EXPECT_EQ(leftovers(), QStringList()) << "the old bundle and the staging folder are gone";
    // Must stop the test here, since front() on an empty list is undefined.
    ASSERT_EQ(check->checked.size(), 1);
    const QFileInfo checked(check->checked.front());
    EXPECT_EQ(checked.fileName(), "Pelorin.app");
    // Two steps up from the checked path: Applications/.Pelorin.app.update-…/Pelorin.app gives the
    // staging folder, then Applications. Being in the same folder lets the exchange be a plain
    // swap of directory entries.
    EXPECT_EQ(QFileInfo(checked.absolutePath()).absolutePath(), folder.filePath("Applications"))
        << "the new bundle is unpacked and checked next to the installed one";
    EXPECT_TRUE(QFileInfo(checked.absolutePath()).fileName().startsWith(".Pelorin.app.update-"));
}

// Whatever fails, the installed bundle is the old one, whole, and nothing is left behind.
TEST_F(BundleInstallerTest, AnyFailureLeavesTheOldBundleWorking) {
    const QString elsewhere = folder.filePath("elsewhere");
    struct Case {
        const char* name;
        QByteArray archive;
        std::function<void(const QString&)> meanwhile;
        BundleInstaller::Exchange exchange;
        QString error; // a text ending in "：" is followed by a detail
    };
    // Fails as a system call does, with -1 and the reason in errno; the expected message ends in
    // the C library's text for EXDEV.
    const auto failingExchange = [](int, const char*, int, const char*) {
        errno = EXDEV;
        return -1;
    };
    const Case cases[] = {
        {"another application",
         bundleArchive([](const QString& b) { makeBundle(b, "x", "org.example.Other"); }),
         {},
         update::exchangeEntries,
         "新しい版の署名を確認できません：識別子が違います"},
        {"no executable",
         bundleArchive([](const QString& b) {
             makeBundle(b, "x");
             QFile::remove(b + "/Contents/MacOS/Pelorin");
         }),
         {},
         update::exchangeEntries,
         "新しい版の署名を確認できません：実行ファイルがありません"},
        {"not an archive",
         "not a tar file",
         {},
         update::exchangeEntries,
         "更新ファイルを展開できません：" + archive + "（"},
        {"no bundle inside",
         bundleArchive([](const QString& b) { makeBundle(b, "x"); }, "Pelorin"),
         {},
         update::exchangeEntries,
         "更新ファイルにアプリケーションがありません。"},
        {"the exchange fails",
         releaseArchive("program 0.3.0"),
         {},
         failingExchange,
         "更新を適用できません：" + bundle + "（Invalid cross-device link）"},
        {"staging folder replaced by a symlink", releaseArchive("program 0.3.0"),
         [&](const QString& staging) {
             // The real staging folder moves aside and a link takes its name, so
             // staging/Pelorin.app now leads to elsewhere/Pelorin.app. An installer that trusted
             // the path would put "victim" in place of the installed bundle.
             QDir().rename(staging, staging + ".moved");
             QFile::link(elsewhere, staging);
         },
         update::exchangeEntries, "更新の作業フォルダが正しくありません："},
        {"staging folder writable by others", releaseArchive("program 0.3.0"),
         [](const QString& staging) {
             // Qt keeps one hex digit for each class of user, so 0x7777 gives read, write and
             // execute to everybody, which is mode 0777.
             QFile::setPermissions(staging, QFileDevice::Permissions(0x7777));
         },
         update::exchangeEntries, "更新の作業フォルダが正しくありません："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the victim bundle is rebuilt and the previous case's
        // leavings are cleared first. A link is removed as a file, because removing it as a folder
        // would empty `elsewhere` through it.
        QDir(elsewhere).removeRecursively();
        makeBundle(elsewhere + "/Pelorin.app", "victim");
        for (const QString& name : leftovers())
            QFileInfo(folder.filePath("Applications/" + name)).isSymLink()
                ? void(QFile::remove(folder.filePath("Applications/" + name)))
                : void(QDir(folder.filePath("Applications/" + name)).removeRecursively());

        const QString error =
            install(c.archive, std::make_shared<CheckThen>(c.meanwhile), c.exchange);

        // Endings "：" and "（" both mark an expected text that is only the start of the message;
        // what follows, such as the random staging name or the library's reason, is not compared.
        if (c.error.endsWith(u'：') || c.error.endsWith(u'（'))
            EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        else
            EXPECT_EQ(error, c.error);
        EXPECT_EQ(installedExecutable(bundle), installedProgram);
        EXPECT_EQ(readFile(bundle + "/Contents/Resources/notes.txt"), "program 0.2.0 notes");
        EXPECT_EQ(installedExecutable(elsewhere + "/Pelorin.app"), "victim")
            << "a symlink's target is never written or removed";
        // What the other process put there stays its own.
        QStringList left = leftovers();
        // Drops just the two things the symlink case makes itself, the ".moved" folder and the
        // link. Any other entry counts as the installer's leftover and fails the case.
        left.erase(
            std::remove_if(left.begin(), left.end(),
                           [this](const QString& n) {
                               return n.endsWith(".moved") ||
                                      QFileInfo(folder.filePath("Applications/" + n)).isSymLink();
                           }),
            left.end());
        EXPECT_EQ(left, QStringList());
    }
}

TEST_F(BundleInstallerTest, StagingFolderOfAnotherOwnerIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QString error = install(releaseArchive("program 0.3.0"),
                                  std::make_shared<CheckThen>([](const QString& staging) {
                                      // Group -1 leaves the group unchanged. A failed ASSERT
                                      // returns from the lambda alone, so the install continues
                                      // and the expectations below still run.
                                      ASSERT_EQ(::chown(QFile::encodeName(staging), 65534, -1), 0);
                                  }));
    EXPECT_TRUE(error.startsWith("更新の作業フォルダが正しくありません：")) << error.toStdString();
    EXPECT_EQ(installedExecutable(bundle), installedProgram);
}

TEST_F(BundleInstallerTest, ExchangeSwapsTwoFoldersAtomically) {
    makeBundle(folder.filePath("Applications/Other.app"), "other");
    const int applications =
        ::open(QFile::encodeName(folder.filePath("Applications")), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(applications, 0);
    // Both names are relative to the open folder. Afterwards each name holds the other's content:
    // Pelorin.app reads "other" and Other.app reads "program 0.2.0".
    EXPECT_EQ(update::exchangeEntries(applications, "Other.app", applications, "Pelorin.app"), 0);
    ::close(applications);
    EXPECT_EQ(installedExecutable(bundle), "other");
    EXPECT_EQ(installedExecutable(folder.filePath("Applications/Other.app")), installedProgram);
}

} // namespace
} // namespace pelorin::test
