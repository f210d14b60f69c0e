// The Mac's hidden-extension flag over the stand-in: the file's resource value set, its
// cached value cleared, read back; every Core Foundation object released (the live-object
// check fails the test otherwise).
#include "CFExtensionFlag.h"
#include "Error.h"
#include "TestFiles.h"

#include <QTemporaryDir>

namespace pelorin {
namespace {

class ExtensionFlagTest : public ::testing::Test {
protected:
    ExtensionFlagTest() { writeFile(path, "video"); }

    QTemporaryDir dir;
    QString path = dir.filePath("試合 1.mp4");
    std::unique_ptr<ExtensionFlag> flag = makeCFExtensionFlag();
};

TEST_F(ExtensionFlagTest, SavedFileGetsItsExtensionHiddenAndVerified) {
    EXPECT_EQ(flag->read(path), std::optional(false)) << "a new file shows its extension";

    hideDownloadedExtension(QUrl::fromLocalFile(path), *flag);

    flag->forgetCached(path);
    EXPECT_EQ(flag->read(path), std::optional(true));
    // Another flag (another URL object) reads the file's own value.
    EXPECT_EQ(makeCFExtensionFlag()->read(path), std::optional(true));
}

// A URL keeps what it read: without forgetCached the read-back would see the old value, which
// is why the hider clears it before reading.
TEST_F(ExtensionFlagTest, ReadBackSeesTheNewValueOnlyAfterTheCacheIsCleared) {
    ASSERT_EQ(flag->read(path), std::optional(false));
    flag->set(path);
    EXPECT_EQ(flag->read(path), std::optional(false)) << "the URL's cached value";
    flag->forgetCached(path);
    EXPECT_EQ(flag->read(path), std::optional(true));
}

TEST_F(ExtensionFlagTest, FailureCarriesTheSystemsErrorAndReleasesIt) {
    const QString missing = dir.filePath("missing.mp4");
    try {
        flag->set(missing);
        FAIL() << "no error";
    } catch (const DomainError& error) {
        EXPECT_EQ(error.domain(), "NSPOSIXErrorDomain");
        EXPECT_EQ(error.code(), ENOENT);
        EXPECT_EQ(error.description(), "No such file or directory");
    }
}

} // namespace
} // namespace pelorin
