/*
 * Implements CFURL objects over QUrl, plus two resource values read from the real file system. A
 * Url keeps its string and optional base as given and resolves them on demand; paths for system
 * calls come from that resolved form. A resource value is read once per URL object and then served
 * from its cache until the cache is cleared, so seeing a change takes a new URL or a clear. The
 * cache, the string and the base each hold a reference that the Url gives back when it is
 * destroyed.
 */
#include "Errors.h"
#include "Object.h"
#include "StandinVolumes.h"
#include "Text.h"

#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <QFile>
#include <QString>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <variant>

namespace {

using standin::textOf;

// Returns a new string that the caller owns; the length counts UTF-16 units, as
// CFStringCreateWithCharacters expects.
CFStringRef stringOf(const QString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// Owns the string it was made from and its base URL, if any.
class Url final : public standin::Object {
public:
    // The string's reference is taken over without a retain, whereas the base is retained because
    // the caller keeps its own.
    Url(CFStringRef adopted, CFURLRef baseURL)
        : Object(CFURLGetTypeID())
        , string(adopted)
        , base(baseURL ? static_cast<CFURLRef>(CFRetain(baseURL)) : nullptr) {}
    ~Url() override {
        CFRelease(string);
        if (base)
            CFRelease(base);
        for (const auto& [key, value] : cache)
            CFRelease(value);
    }
    QUrl absolute() const {
        const QUrl relative(textOf(string));
        return base ? static_cast<const Url&>(standin::object(base, "CFURL"))
                          .absolute()
                          .resolved(relative)
                    : relative;
    }
    bool equals(const Object& other) const override {
        const auto& that = static_cast<const Url&>(other);
        return CFEqual(string, that.string) &&
               (base == that.base || (base && that.base && CFEqual(base, that.base)));
    }
    // Equal URLs have equal strings, so the string suffices; URLs that differ in their base alone
    // merely collide.
    CFHashCode hash() const override { return CFHash(string); }
    std::string describe() const override { return "CFURL " + absolute().toString().toStdString(); }

    const CFStringRef string;
    const CFURLRef base;
    // Resource values read through this URL, by key, each retained until the cache is cleared.
    mutable std::map<std::u16string, CFTypeRef> cache;
};

const Url& urlOf(CFURLRef ref, const char* call) {
    return standin::as<Url>(ref, call, CFURLGetTypeID());
}

// Consumes the caller's reference to `adopted`, so a string that is only borrowed must be retained
// before it is passed.
CFURLRef make(CFStringRef adopted, CFURLRef base) {
    return static_cast<CFURLRef>(standin::create<Url>(adopted, base));
}

} // namespace

extern "C" {

CFTypeID CFURLGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFURL");
    return id;
}

CFURLRef CFURLCreateWithString(CFAllocatorRef allocator, CFStringRef URLString, CFURLRef baseURL) {
    if (allocator != kCFAllocatorDefault)
        standin::fail("CFURLCreateWithString", "only the default allocator is supported");
    // Called for its check alone: it aborts on NULL or on an object that is not a CFString.
    standin::as<standin::Object>(URLString, "CFURLCreateWithString", CFStringGetTypeID());
    if (baseURL)
        urlOf(baseURL, "CFURLCreateWithString");
    // Text that QUrl rejects in strict mode is an ordinary failure answered with NULL, unlike the
    // wrong arguments above, which abort.
    if (!QUrl(textOf(URLString), QUrl::StrictMode).isValid())
        return nullptr;
    return make(static_cast<CFStringRef>(CFRetain(URLString)), baseURL);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    if (allocator != kCFAllocatorDefault || pathStyle != kCFURLPOSIXPathStyle)
        standin::fail("CFURLCreateWithFileSystemPath", "only POSIX paths, default allocator");
    standin::as<standin::Object>(filePath, "CFURLCreateWithFileSystemPath", CFStringGetTypeID());
    QString path = textOf(filePath);
    // The closing slash marks a directory and matters when the URL serves as a base: "b.txt"
    // resolves under "/tmp/a/" to "/tmp/a/b.txt", but against "/tmp/a" it would replace the "a".
    if (isDirectory && !path.endsWith(u'/'))
        path += u'/';
    // The URL stores encoded text, so a space in the path becomes "%20"; CFURLCopyFileSystemPath
    // decodes it again.
    return make(stringOf(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)), nullptr);
}

CFStringRef CFURLGetString(CFURLRef anURL) {
    // Borrowed from the URL (Get rule): the caller must not release it, and must retain it to keep
    // it longer than the URL.
    return urlOf(anURL, "CFURLGetString").string;
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
    return urlOf(anURL, "CFURLGetBaseURL").base;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
    const Url& url = urlOf(relativeURL, "CFURLCopyAbsoluteURL");
    // An absolute URL is returned as the same object with one more reference, so the caller
    // releases the result in either case. That object also shares its cached values, while the new
    // one made below starts with none.
    if (!url.base)
        return static_cast<CFURLRef>(CFRetain(relativeURL));
    return make(stringOf(url.absolute().toString(QUrl::FullyEncoded)), nullptr);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    if (pathStyle != kCFURLPOSIXPathStyle)
        standin::fail("CFURLCopyFileSystemPath", "only POSIX paths");
    QString path = urlOf(anURL, "CFURLCopyFileSystemPath").absolute().path();
    // Drops a directory's closing slash, "/tmp/a/" becoming "/tmp/a"; the size test keeps the root
    // "/" from turning into an empty path.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return stringOf(path);
}

// ---- resource values ----------------------------------------------------------------------
// The file's hidden-extension flag lives in an extended attribute of the real file, so that it
// belongs to the file and not to any one URL object.

} // extern "C"

namespace {

const char* const hiddenExtensionAttribute = "user.standin.hidden-extension";

// An object that serves as a key by its identity. The constants below are cast to CFStringRef, but
// they hold no CFString text, and the code here compares them as pointers.
class ResourceKey final : public standin::Object {
public:
    explicit ResourceKey(const char* name)
        : Object(keyType())
        , name_(name) {}
    std::string describe() const override { return name_; }

private:
    static CFTypeID keyType() {
        // A function-local static, so the type is registered in time for the key constants, which
        // are built during static initialisation.
        static const CFTypeID id = standin::registerType("CFURLResourceKey");
        return id;
    }
    const char* name_;
};

// The cache slot of a supported key; anything else aborts.
std::u16string slotOf(CFStringRef key, const char* call) {
    // Compares pointers, so a CFString that merely spells the key's name is not accepted.
    if (key == kCFURLHasHiddenExtensionKey)
        return u"hidden-extension";
    if (key == kCFURLVolumeAvailableCapacityForImportantUsageKey)
        return u"available-capacity";
    standin::fail(call, "only kCFURLHasHiddenExtensionKey and "
                        "kCFURLVolumeAvailableCapacityForImportantUsageKey are supported");
}

void checkSettable(CFStringRef key, const char* call) {
    if (key != kCFURLHasHiddenExtensionKey)
        standin::fail(call, "only kCFURLHasHiddenExtensionKey can be set");
}

// The file's path; NULL-safe checks of the URL are done by urlOf.
QByteArray pathOf(const Url& url) {
    // A URL that is not a local file gives an empty path, on which the system calls fail and
    // report their errno.
    return QFile::encodeName(url.absolute().toLocalFile());
}

// Always returns false, so a caller can return its result directly. `error` may be NULL; otherwise
// it receives a new error that the caller must release.
Boolean failWith(CFErrorRef* error, int posixError) {
    if (error)
        *error = standin::makeError(QStringLiteral("NSPOSIXErrorDomain"), posixError,
                                    QString::fromLocal8Bit(std::strerror(posixError)));
    return false;
}

// Guards capacitySet, which is empty while the real capacity of the volume is to be reported.
std::mutex capacityMutex;
std::optional<qint64> capacitySet;

// A new value of `slot` read from the file system, or the errno of the failure.
std::variant<CFTypeRef, int> readValue(const std::u16string& slot, const QByteArray& path) {
    if (slot == u"hidden-extension") {
        char flag = 0;
        const ssize_t size = ::getxattr(path.constData(), hiddenExtensionAttribute, &flag, 1);
        // ENODATA means the flag was never set on this file and counts as false; other failures,
        // such as a missing file, are passed on.
        if (size < 0 && errno != ENODATA)
            return errno;
        // Retained although it is a constant, because the result must own a reference just as the
        // new CFNumber below does.
        return CFRetain(size == 1 && flag == '1' ? kCFBooleanTrue : kCFBooleanFalse);
    }
    struct statvfs volume {};
    // Runs even when a capacity has been set, so a missing folder still fails with its errno
    // instead of reporting the set number.
    if (::statvfs(path.constData(), &volume) != 0)
        return errno;
    std::optional<qint64> set;
    {
        std::lock_guard lock(capacityMutex);
        set = capacitySet;
    }
    // Blocks available to ordinary users times the fragment size: 1000 blocks of 4096 bytes give
    // 4096000. The factors are widened first so that the product is computed in 64 bits.
    const SInt64 bytes = set ? *set : SInt64(volume.f_bavail) * SInt64(volume.f_frsize);
    return static_cast<CFTypeRef>(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &bytes));
}

} // namespace

void standin::setAvailableCapacity(std::optional<qint64> bytes) {
    // Affects later readings; a URL that has already cached its capacity keeps that number until
    // its cache is cleared.
    std::lock_guard lock(capacityMutex);
    capacitySet = bytes;
}

extern "C" {

// Constants are left out of the count of created objects, but retains of them must still be
// balanced.
const CFStringRef kCFURLHasHiddenExtensionKey = static_cast<CFStringRef>(
    standin::adoptConstant(new ResourceKey("kCFURLHasHiddenExtensionKey")));
const CFStringRef kCFURLVolumeAvailableCapacityForImportantUsageKey = static_cast<CFStringRef>(
    standin::adoptConstant(new ResourceKey("kCFURLVolumeAvailableCapacityForImportantUsageKey")));

Boolean CFURLCopyResourcePropertyForKey(CFURLRef url, CFStringRef key,
                                        void* propertyValueTypeRefPtr, CFErrorRef* error) {
    const char* call = "CFURLCopyResourcePropertyForKey";
    const Url& u = urlOf(url, call);
    const std::u16string slot = slotOf(key, call);
    if (!propertyValueTypeRefPtr)
        standin::fail(call, "no place for the value");
    // The result is set to NULL before the reading, so a failure never leaves a stale reference
    // with the caller.
    auto* value = static_cast<CFTypeRef*>(propertyValueTypeRefPtr);
    *value = nullptr;
    auto cached = u.cache.find(slot);
    if (cached == u.cache.end()) {
        const auto read = readValue(slot, pathOf(u));
        // A failure is not cached, so the next call asks the file system again.
        if (const int* failure = std::get_if<int>(&read))
            return failWith(error, *failure);
        // The reference made by readValue() passes to the cache here; the caller gets a separate
        // one from the retain below.
        cached = u.cache.emplace(slot, std::get<CFTypeRef>(read)).first;
    }
    *value = CFRetain(cached->second);
    return true;
}

Boolean CFURLSetResourcePropertyForKey(CFURLRef url, CFStringRef key, CFTypeRef propertyValue,
                                       CFErrorRef* error) {
    const char* call = "CFURLSetResourcePropertyForKey";
    const Url& u = urlOf(url, call);
    // The slot itself is not needed; the call aborts on an unknown key before checkSettable()
    // narrows the choice to the one that can be written.
    slotOf(key, call);
    checkSettable(key, call);
    standin::as<standin::Object>(propertyValue, call, CFBooleanGetTypeID());
    const char flag = CFBooleanGetValue(static_cast<CFBooleanRef>(propertyValue)) ? '1' : '0';
    // Flags of 0 let the call create the attribute or replace an existing one. The character
    // written is the one readValue() compares with '1'.
    if (::setxattr(pathOf(u).constData(), hiddenExtensionAttribute, &flag, 1, 0) != 0)
        return failWith(error, errno);
    return true;
}

void CFURLClearResourcePropertyCacheForKey(CFURLRef url, CFStringRef key) {
    const char* call = "CFURLClearResourcePropertyCacheForKey";
    const Url& u = urlOf(url, call);
    const auto cached = u.cache.find(slotOf(key, call));
    if (cached != u.cache.end()) {
        // The map holds plain pointers, so erasing an entry does not release its value; that has
        // to happen first.
        CFRelease(cached->second);
        u.cache.erase(cached);
    }
}

void CFURLClearResourcePropertyCache(CFURLRef url) {
    const Url& u = urlOf(url, "CFURLClearResourcePropertyCache");
    for (const auto& [name, value] : u.cache)
        CFRelease(value);
    // Emptying the map keeps the destructor from releasing the same values a second time.
    u.cache.clear();
}

} // extern "C"
