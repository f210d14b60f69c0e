// The Mac's free space over the stand-in: the volume's available capacity for important usage,
// read afresh on every call (a URL keeps what it read, so each call makes its own); every Core
// Foundation object released (the live-object check fails the test otherwise).
#include "CFFreeSpace.h"
#include "StandinVolumes.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelorin {
namespace {

TEST(MacFreeSpace, ReadsTheVolumeCapacityAfreshAndNothingForAMissingFolder) {
    const auto reset = qScopeGuard([] { standin::setAvailableCapacity(std::nullopt); });
    const QTemporaryDir dir;
    const auto space = makeCFFreeSpace();

    standin::setAvailableCapacity(1'500'000'000);
    EXPECT_EQ(space->available(dir.path()), std::optional<qint64>(1'500'000'000));
    standin::setAvailableCapacity(3'000'000'000'000);
    EXPECT_EQ(space->available(dir.path()), std::optional<qint64>(3'000'000'000'000))
        << "a later reading sees the volume as it is now";

    standin::setAvailableCapacity(std::nullopt);
    const std::optional<qint64> real = space->available(dir.path());
    ASSERT_TRUE(real);
    const std::optional<qint64> statvfs = StatvfsFreeSpace().available(dir.path());
    ASSERT_TRUE(statvfs);
    EXPECT_NEAR(double(*real), double(*statvfs), 64e6);

    EXPECT_EQ(space->available(dir.filePath("gone")), std::nullopt);
}

} // namespace
} // namespace pelorin
