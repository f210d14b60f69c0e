#include "Object.h"

#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>
#include <QString>
#include <QUrl>

namespace {

QString textOf(CFStringRef string) {
    std::u16string text(std::size_t(CFStringGetLength(string)), u'\0');
    CFStringGetCharacters(string, CFRangeMake(0, CFIndex(text.size())),
                          reinterpret_cast<UniChar*>(text.data()));
    return QString::fromStdU16String(text);
}

CFStringRef stringOf(const QString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// Owns the string it was made from and its base URL, if any.
class Url final : public standin::Object {
public:
    Url(CFStringRef adopted, CFURLRef baseURL)
        : Object(CFURLGetTypeID())
        , string(adopted)
        , base(baseURL ? static_cast<CFURLRef>(CFRetain(baseURL)) : nullptr) {}
    ~Url() override {
        CFRelease(string);
        if (base)
            CFRelease(base);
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
    CFHashCode hash() const override { return CFHash(string); }
    std::string describe() const override { return "CFURL " + absolute().toString().toStdString(); }

    const CFStringRef string;
    const CFURLRef base;
};

const Url& urlOf(CFURLRef ref, const char* call) {
    return standin::as<Url>(ref, call, CFURLGetTypeID());
}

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
    standin::as<standin::Object>(URLString, "CFURLCreateWithString", CFStringGetTypeID());
    if (baseURL)
        urlOf(baseURL, "CFURLCreateWithString");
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
    if (isDirectory && !path.endsWith(u'/'))
        path += u'/';
    return make(stringOf(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)), nullptr);
}

CFStringRef CFURLGetString(CFURLRef anURL) {
    return urlOf(anURL, "CFURLGetString").string;
}

CFURLRef CFURLGetBaseURL(CFURLRef anURL) {
    return urlOf(anURL, "CFURLGetBaseURL").base;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
    const Url& url = urlOf(relativeURL, "CFURLCopyAbsoluteURL");
    if (!url.base)
        return static_cast<CFURLRef>(CFRetain(relativeURL));
    return make(stringOf(url.absolute().toString(QUrl::FullyEncoded)), nullptr);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    if (pathStyle != kCFURLPOSIXPathStyle)
        standin::fail("CFURLCopyFileSystemPath", "only POSIX paths");
    QString path = urlOf(anURL, "CFURLCopyFileSystemPath").absolute().path();
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return stringOf(path);
}

} // extern "C"
