/*
 * Checks which strings Version::parse accepts, then how the parsed values order against each
 * other.
 */
#include "Version.h"

#include <gtest/gtest.h>

namespace pelorin::test {
namespace {

using update::Version;

TEST(VersionTest, OnlyDottedAsciiNumbersAreVersions) {
    for (const char* text : {"0", "0.2.0", "1.10", "0.2.0.0", "999999999.0"})
        EXPECT_TRUE(Version::parse(QString::fromUtf8(text))) << text;
    // 4294967296 is 2^32, which would wrap to 0 in 32 bits; the full-width and Arabic-Indic digits
    // would pass a Unicode-aware digit test.
    for (const char* text : {"", "0.3.0-rc1", "0.2.1garbage", "v9.0", "０.３.０", "1..2", ".1",
                             "1.", " 1.0", "1.0 ", "+1.0", "-1.0", "1.0.1000000000",
                             "0.4294967296.0", "1,0", "٣.0", "00.3.0", "01.2", "1.02"})
        EXPECT_FALSE(Version::parse(QString::fromUtf8(text))) << text;
}

TEST(VersionTest, PartsCompareAsNumbersAndMissingPartsAsZero) {
    // Dereferences the result unchecked, so pass only text that parses.
    const auto v = [](const char* text) { return *Version::parse(QString::fromUtf8(text)); };
    // Compared as text, 1.10 would sort before 1.9.
    EXPECT_GT(v("1.10"), v("1.9"));
    EXPECT_GT(v("0.10.1"), v("0.3.0"));
    EXPECT_EQ(v("0.2.0.0"), v("0.2.0"));
    EXPECT_EQ(v("0.2"), v("0.2.0"));
    EXPECT_LT(v("0.2.0"), v("0.2.0.1"));
}

} // namespace
} // namespace pelorin::test
