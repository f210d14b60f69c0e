/*
 * Checks the bridge to ICU: a QString converts to ICU's string and back without being changed, and
 * an ICU status becomes an exception when it stands for a failure.
 */
#include "Unicode.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace pelorin;

namespace {

TEST(Unicode, ToIcuOnlyReadsTheString) {
    // A raw-data string without a terminator: asking it for utf16() would reallocate it in place.
    static const QChar buffer[] = {u'a', u'b', u'c', u'd'};
    // Takes three of the four characters, so "d" follows where a terminator would be.
    const QString raw = QString::fromRawData(buffer, 3);
    EXPECT_EQ(fromIcu(toIcu(raw)), "abc");
    // An unchanged data pointer shows that the string was not reallocated.
    EXPECT_EQ(raw.constData(), buffer);
}

TEST(Unicode, MissingServicesStopWithAClearMessage) {
    // ICU warnings are not failures, so U_USING_DEFAULT_WARNING has to pass.
    const struct {
        UErrorCode status;
        bool throws;
    } cases[] = {{U_ZERO_ERROR, false},
                 {U_USING_DEFAULT_WARNING, false},
                 {U_MISSING_RESOURCE_ERROR, true},
                 {U_FILE_ACCESS_ERROR, true}};
    for (const auto& c : cases) {
        try {
            requireIcu(c.status, "NFC normalizer");
            EXPECT_FALSE(c.throws) << u_errorName(c.status);
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(c.throws) << u_errorName(c.status);
            EXPECT_STREQ(e.what(), (std::string("Unicode services unavailable: NFC normalizer (") +
                                    u_errorName(c.status) + "); is the ICU data installed?")
                                       .c_str());
        }
    }
    EXPECT_NO_THROW(requireUnicodeServices());
}

} // namespace
