/*
 * Checks reference counting, value equality, number conversion, lookup and paths by calling the C
 * functions and comparing retain counts with the global object counts. Those counts are shared by
 * the tests in a process, and several tests expect exact live totals, so each test has to release
 * what it creates. The death tests at the end check that misuse aborts with a message naming the
 * call.
 */
#include "Object.h"

#include <CoreFoundation/CoreFoundation.h>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The length is in UTF-16 code units, without the terminator. The result follows the Create rule,
// so the caller releases it.
CFStringRef string(const char16_t* text) {
    const auto length = CFIndex(std::char_traits<char16_t>::length(text));
    return CFStringCreateWithCharacters(kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text),
                                        length);
}

std::size_t live() {
    return standin::counts().live;
}

// The released count runs on across tests, so it is compared with its value at the start. The
// extra retain and release must cancel out, leaving the object alive until the final release.
TEST(CoreFoundationStandIn, CreateGivesOneReferenceAndTheLastReleaseFreesIt) {
    const std::size_t released = standin::counts().released;
    CFStringRef s = string(u"Match A");
    EXPECT_EQ(CFGetRetainCount(s), 1);
    EXPECT_EQ(live(), 1u);
    CFRetain(s);
    CFRelease(s);
    EXPECT_EQ(live(), 1u);
    CFRelease(s);
    EXPECT_EQ(live(), 0u);
    EXPECT_EQ(standin::counts().released, released + 1);
}

// Insertion takes the string from one reference to two. Once the test drops its own, the array's
// is the only one left, and fetching the element must not raise it.
TEST(CoreFoundationStandIn, ArraysOwnTheirElementsAndGetGivesNone) {
    CFStringRef a = string(u"a");
    CFNumberRef n = [] {
        const int value = 7;
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value);
    }();
    const void* values[] = {a, n};
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, 2, &kCFTypeArrayCallBacks);
    EXPECT_EQ(CFGetRetainCount(a), 2);
    CFRelease(a);
    CFRelease(n);
    // Three objects are live: the string, the number and the array itself.
    EXPECT_EQ(live(), 3u); // the array keeps both
    const void* got = CFArrayGetValueAtIndex(array, 0);
    EXPECT_EQ(CFGetRetainCount(got), 1);
    EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(array, 1)), CFNumberGetTypeID());
    CFRelease(array);
    EXPECT_EQ(live(), 0u);
}

// Equality goes by value, not by identity or stored type: two separately made strings match, and
// so do the double 1.0 and the int 1.
TEST(CoreFoundationStandIn, EqualityAndHashFollowTheValue) {
    CFStringRef a = string(u"第3節"), b = string(u"第3節"), c = string(u"other");
    EXPECT_TRUE(CFEqual(a, b));
    EXPECT_EQ(CFHash(a), CFHash(b));
    EXPECT_FALSE(CFEqual(a, c));
    EXPECT_EQ(CFStringGetLength(a), 3);
    const double d = 1.0;
    const int i = 1;
    CFNumberRef one = CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &d);
    CFNumberRef alsoOne = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &i);
    EXPECT_TRUE(CFEqual(one, alsoOne));
    EXPECT_FALSE(CFEqual(one, a));
    for (CFTypeRef object : std::initializer_list<CFTypeRef>{a, b, c, one, alsoOne})
        CFRelease(object);
}

// Reading 2.5 as a 32-bit integer returns false yet still stores 2, so a false result does not
// mean the output was left untouched.
TEST(CoreFoundationStandIn, NumbersConvertAndSayWhenThatLoses) {
    const double half = 2.5;
    CFNumberRef n = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &half);
    EXPECT_TRUE(CFNumberIsFloatType(n));
    double d = 0;
    EXPECT_TRUE(CFNumberGetValue(n, kCFNumberDoubleType, &d));
    EXPECT_EQ(d, 2.5);
    std::int32_t i = 0;
    EXPECT_FALSE(CFNumberGetValue(n, kCFNumberSInt32Type, &i));
    EXPECT_EQ(i, 2);
    CFRelease(n);
}

// A retained constant counts as one live object until it is released, so a forgotten release shows
// up in the count as a leak would.
TEST(CoreFoundationStandIn, ConstantsMustBalanceTheirRetains) {
    CFRetain(kCFBooleanTrue);
    EXPECT_EQ(live(), 1u);
    CFRelease(kCFBooleanTrue);
    EXPECT_EQ(live(), 0u);
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    EXPECT_EQ(CFGetTypeID(kCFNull), CFNullGetTypeID());
}

TEST(CoreFoundationStandIn, DictionariesAndUrls) {
    CFStringRef key = string(u"key");
    const void* keys[] = {key};
    const void* values[] = {kCFBooleanTrue};
    CFDictionaryRef dictionary =
        CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                           &kCFTypeDictionaryValueCallBacks);
    // A second string with the same text must find the entry, which proves that the lookup
    // compares contents rather than pointers.
    CFStringRef sameKey = string(u"key");
    EXPECT_EQ(CFDictionaryGetValue(dictionary, sameKey), kCFBooleanTrue);
    CFRelease(sameKey);
    CFRelease(key);
    CFRelease(dictionary);

    // The space in the folder name checks that a path survives the round trip through the URL
    // unchanged.
    CFStringRef path = string(u"/tmp/a b/Match A.mov");
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    CFStringRef back = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    EXPECT_TRUE(CFEqual(back, path));
    CFStringRef text = CFURLGetString(url);
    EXPECT_EQ(CFGetRetainCount(text), 1); // Get: the URL's own reference only
    for (CFTypeRef object : std::initializer_list<CFTypeRef>{back, url, path})
        CFRelease(object);
}

using CoreFoundationStandInDeath = ::testing::Test;

// Each statement runs in a child process, so its abort and its leftover objects do not touch the
// counts here. The threadsafe style starts the test binary afresh for that child instead of
// continuing from a fork.
TEST(CoreFoundationStandInDeath, OverReleaseAndNullAbortNamingTheCall) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CFStringRef s = string(u"x");
            CFRelease(s);
            CFRelease(s);
        },
        "CFRelease: over-release");
    EXPECT_DEATH(CFRelease(kCFBooleanFalse), "CFRelease: over-release of the constant");
    EXPECT_DEATH(CFRetain(nullptr), "CFRetain: NULL argument");
    // The cast gets a string past the compiler, so the mismatch can only be caught at run time,
    // from the object's own type.
    EXPECT_DEATH(
        {
            CFStringRef s = string(u"x");
            CFArrayGetCount(reinterpret_cast<CFArrayRef>(s));
        },
        "CFArrayGetCount: expected a CFArray, got a CFString");
}

} // namespace
