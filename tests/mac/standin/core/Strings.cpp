/*
 * Holds text as UTF-16 code units and converts at the edges: UTF-8 comes in through Qt, UniChar
 * buffers are copied as they are. Ordinary strings are counted objects, while
 * __CFStringMakeConstantString keeps one shared constant for each text. textOf is built on the
 * public length and copy calls, so it gets their checks.
 */
#include "Object.h"
#include "Text.h"

#include <CoreFoundation/CFString.h>
#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace {

class String final : public standin::Object {
public:
    explicit String(std::u16string made)
        : Object(CFStringGetTypeID())
        , text(std::move(made)) {}
    // Units are compared one by one with no normalization, so a composed é and an e with a
    // combining accent differ.
    bool equals(const Object& other) const override {
        return text == static_cast<const String&>(other).text;
    }
    CFHashCode hash() const override { return std::hash<std::u16string>{}(text); }
    std::string describe() const override {
        return "CFString \"" + QString::fromStdU16String(text).toStdString() + "\"";
    }

    const std::u16string text;
};

const String& stringOf(CFStringRef ref, const char* call) {
    return standin::as<String>(ref, call, CFStringGetTypeID());
}

void checkAllocator(CFAllocatorRef allocator, const char* call) {
    if (allocator != kCFAllocatorDefault)
        standin::fail(call, "only the default allocator is supported");
}

} // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFString");
    return id;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars,
                                         CFIndex numChars) {
    checkAllocator(alloc, "CFStringCreateWithCharacters");
    if (numChars < 0 || (numChars > 0 && !chars))
        standin::fail("CFStringCreateWithCharacters", "bad characters");
    std::u16string text(reinterpret_cast<const char16_t*>(chars), std::size_t(numChars));
    return static_cast<CFStringRef>(standin::create<String>(std::move(text)));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr,
                                      CFStringEncoding encoding) {
    checkAllocator(alloc, "CFStringCreateWithCString");
    if (!cStr || encoding != kCFStringEncodingUTF8)
        standin::fail("CFStringCreateWithCString", "NULL string or an encoding other than UTF-8");
    return static_cast<CFStringRef>(
        standin::create<String>(QString::fromUtf8(cStr).toStdU16String()));
}

// Counts UTF-16 units, so a character that needs a surrogate pair counts as 2.
CFIndex CFStringGetLength(CFStringRef theString) {
    return CFIndex(stringOf(theString, "CFStringGetLength").text.size());
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
    const std::u16string& text = stringOf(theString, "CFStringGetCharacters").text;
    // A range may stop exactly at the end: for 5 units, location 2 with length 3 passes, and
    // location 3 with length 3 aborts.
    if (range.location < 0 || range.length < 0 ||
        std::size_t(range.location + range.length) > text.size())
        standin::fail("CFStringGetCharacters", "range outside the string");
    // No terminator is written, and buffer must have room for range.length units.
    text.copy(reinterpret_cast<char16_t*>(buffer), std::size_t(range.length),
              std::size_t(range.location));
}

CFStringRef __CFStringMakeConstantString(const char* cStr) {
    static std::mutex mutex;
    static std::map<std::string, CFStringRef> made;
    const std::lock_guard lock(mutex);
    // Looking up an absent text inserts a NULL, which marks it as still to be made. The key is a
    // copy of the bytes, so equal text at two addresses gives the same reference.
    CFStringRef& constant = made[cStr];
    if (!constant)
        constant = static_cast<CFStringRef>(
            standin::adoptConstant(new String(QString::fromUtf8(cStr).toStdU16String())));
    return constant;
}

} // extern "C"

QString standin::textOf(CFStringRef string) {
    // Sized first, as the copy below writes straight into its storage.
    QString text(qsizetype(CFStringGetLength(string)), Qt::Uninitialized);
    CFStringGetCharacters(string, CFRangeMake(0, text.size()),
                          reinterpret_cast<UniChar*>(text.data()));
    return text;
}
