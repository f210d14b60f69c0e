#include "FreeSpace.h"

#include "FileSize.h"
#include "Printers.h"

#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelorin;

namespace {

TEST(FileSize, WrittenAsTheFinderWritesSizes) {
    const struct {
        qint64 bytes;
        const char* shown;
    } cases[] = {
        {0, "0 バイト"},
        {1, "1 バイト"},
        {999, "999 バイト"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {532'000, "532 KB"},
        {999'499, "999 KB"},
        {999'999, "1 MB"}, // the unit follows the rounded figure
        {1'234'567, "1.2 MB"},
        {10'000'000, "10 MB"},
        {123'456'789, "123.5 MB"},
        {999'960'000, "1 GB"},
        {1'200'000'000, "1.2 GB"},
        {1'234'567'890, "1.23 GB"},
        {2'000'000'000, "2 GB"},
        {1'999'999'999, "2 GB"},
        {1'006'000'000'000, "1.01 TB"},
        {Q_INT64_C(9'223'372'036'854'775'807), "9.22 EB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileSizeText(c.bytes), QString::fromUtf8(c.shown)) << c.bytes;
}

// statvfs's figure is the one Qt's own reading of the volume gives (both ask the same call; the
// disk may change a little between the two readings).
TEST(FreeSpace, StatvfsReadsTheFolderVolumeAndNothingForAMissingFolder) {
    const QTemporaryDir dir;
    const StatvfsFreeSpace space;
    const std::optional<qint64> bytes = space.available(dir.path());
    ASSERT_TRUE(bytes);
    const qint64 qt = QStorageInfo(dir.path()).bytesAvailable();
    EXPECT_NEAR(double(*bytes), double(qt), 64e6);
    EXPECT_EQ(space.available(dir.filePath("gone/away")), std::nullopt);
}

} // namespace
