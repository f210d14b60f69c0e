// What a crash left beside the program, from an update that never finished, is removed when
// the updater starts: only this user's own staging entries, nothing else.
#include "BundleFiles.h"
#include "FeedFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::test {
namespace {

// The 24 hexadecimal digits that end a staging name. Replacing one digit throughout gives another
// name of the same shape: '0' by 'f' makes f123456789abcdeff1234567.
const QString random = QStringLiteral("0123456789abcdef01234567");

class StaleStaging : public FeedFixture {
protected:
    QStringList entries(const QString& path) const {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot);
    }
};

// Only the first file written here may go. The others each miss one condition: a full-length
// ending, this program's name, a staging name at all, being a real file and not a link, or
// belonging to this user.
TEST_F(StaleStaging, TheUsersOwnLeftoversAreRemovedAtStartAndOthersKept) {
    const QString bin = folder.filePath("bin");
    writeFile(bin + "/.pelorin.update-" + random, "half a download");
    writeFile(bin + "/.pelorin.update-short", "not one of ours");
    writeFile(bin + "/.other.update-" + random, "another program's");
    writeFile(bin + "/notes.txt", "the user's");
    QFile::link(bin + "/notes.txt", bin + "/.pelorin.update-" + QString(random).replace('0', 'f'));
    // Only root can give a file to another user, so without root that one case is left out and the
    // rest still runs.
    const bool root = ::geteuid() == 0;
    const QString foreign = bin + "/.pelorin.update-" + QString(random).replace('1', 'e');
    if (root) {
        writeFile(foreign, "another user's");
        ASSERT_EQ(::chown(QFile::encodeName(foreign), 65534, 65534), 0);
    }

    startUpdater();

    QStringList expected{".other.update-" + random, ".pelorin.update-short",
                         ".pelorin.update-" + QString(random).replace('0', 'f'), "notes.txt",
                         "pelorin"};
    if (root)
        expected << QFileInfo(foreign).fileName();
    // QDir lists by name ignoring case while sort() goes by character codes; the two agree because
    // these names are all lower case.
    expected.sort();
    EXPECT_EQ(entries(bin), expected);
}

// A bundle's staging folder, with an old bundle deep inside, goes whole.
TEST_F(StaleStaging, AStagingFolderBesideTheBundleIsRemovedWhole) {
    const QString applications = folder.filePath("Applications");
    const QString bundle = applications + "/Pelorin.app";
    makeBundle(bundle, installedProgram);
    const QString stale = applications + "/.Pelorin.app.update-" + random;
    makeBundle(stale + "/Pelorin.app", "old program");
    QString deep = stale + "/Pelorin.app/Contents/Resources";
    for (int i = 0; i < 50; ++i)
        deep += "/d";
    ASSERT_TRUE(QDir().mkpath(deep));
    writeFile(stale + "/archive", "an archive");
    // Without write permission on Contents, a user other than root cannot delete its entries, so
    // the removal has to restore it first. This must follow mkpath, which creates Resources inside
    // Contents.
    ASSERT_EQ(::chmod(QFile::encodeName(stale + "/Pelorin.app/Contents"), 0555), 0);
    settings.bundle = bundle;
    settings.program = bundle + "/Contents/MacOS/Pelorin";
    settings.codeCheck = update::layoutCodeCheck("identifier \"org.pelorin.Pelorin\"");

    startUpdater();

    // Checked without any update check: starting the updater is enough to clear the folder, and
    // the installed bundle beside it must stay as it was.
    EXPECT_EQ(entries(applications), QStringList{"Pelorin.app"});
    EXPECT_EQ(installedExecutable(bundle), installedProgram);
}

} // namespace
} // namespace pelorin::test
