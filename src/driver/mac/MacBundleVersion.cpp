#include "MacBundleVersion.h"

#include "MacValues.h"

#include <CoreFoundation/CFBundle.h>

namespace ax::mac {

namespace {

// A text of the Info.plist; empty when the key is missing or holds another kind.
QString infoText(CFBundleRef bundle, CFStringRef key) {
    const CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key); // Get
    return value && CFGetTypeID(value) == CFStringGetTypeID()
               ? textOf(static_cast<CFStringRef>(value))
               : QString();
}

QString shown(const QString& version, const QString& build) {
    if (version.isEmpty() || build.isEmpty() || version == build)
        return version.isEmpty() ? build : version;
    return version + QStringLiteral(" (") + build + u')';
}

} // namespace

ErrorCode bundleVersion(const QString& path, QString& version) {
    if (path.isEmpty())
        return errorNoValue;
    const Owned<CFStringRef> text = stringOf(path);
    const Owned<CFURLRef> url(
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text.get(), kCFURLPOSIXPathStyle, true));
    // NULL when no bundle is there.
    const Owned<CFBundleRef> bundle(url ? CFBundleCreate(kCFAllocatorDefault, url.get()) : nullptr);
    if (!bundle)
        return errorNoValue;
    const QString found = shown(infoText(bundle.get(), CFSTR("CFBundleShortVersionString")),
                                infoText(bundle.get(), kCFBundleVersionKey));
    if (found.isEmpty())
        return errorNoValue;
    version = found;
    return success;
}

} // namespace ax::mac
