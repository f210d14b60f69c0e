// What a crash left beside the program, from an update that never finished, is removed when
// the updater starts: only this user's own staging entries, nothing else.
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

// A staging entry that is a folder goes whole, however deep and read-only inside.
TEST_F(StaleStaging, AStagingFolderBesideTheProgramIsRemovedWhole) {
    const QString bin = folder.filePath("bin");
    const QString stale = bin + "/.pelorin.update-" + random;
    QString deep = stale + "/inner";
    for (int i = 0; i < 50; ++i)
        deep += "/d";
    ASSERT_TRUE(QDir().mkpath(deep));
    writeFile(deep + "/file", "left over");
    writeFile(stale + "/archive", "an archive");
    ASSERT_EQ(::chmod(QFile::encodeName(stale + "/inner"), 0555), 0);

    startUpdater();

    EXPECT_EQ(entries(bin), QStringList{"pelorin"});
    EXPECT_EQ(readFile(program), installedProgram);
}

} // namespace
} // namespace pelorin::test
