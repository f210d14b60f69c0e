/*
 * Turns on a file's hidden-extension flag through Core Foundation and reads it back. The three
 * operations share one CFURL, held with the path it was made for, because Core Foundation caches
 * resource values inside the URL object. To confirm a change, call set, then forgetCached, then
 * read; without the middle step the answer may come from the cache. Failures leave as DomainError.
 */
#include "CFExtensionFlag.h"

#include "CFText.h"
#include "Error.h"

#include <CoreFoundation/CoreFoundation.h>

namespace pelorin {

namespace {

// The error's domain, code and description; the error is released (Create rule of the call
// that gave it).
[[noreturn]] void throwAndRelease(CFErrorRef error, const QString& path) {
    if (!error)
        throw DomainError(filesDomain, 2, QStringLiteral("拡張子を隠す設定を確認できません。"));
    const int code = int(CFErrorGetCode(error));
    // The domain string belongs to the error, so its text is copied out before the error is
    // released.
    const QString domain = cf::textOf(CFErrorGetDomain(error));
    const CFStringRef description = CFErrorCopyDescription(error);
    const QString text = description ? cf::textOf(description) : path;
    if (description)
        CFRelease(description);
    CFRelease(error);
    throw DomainError(domain, code, text);
}

class CFExtensionFlag final : public ExtensionFlag {
public:
    CFExtensionFlag() = default;
    CFExtensionFlag(const CFExtensionFlag&) = delete;
    CFExtensionFlag& operator=(const CFExtensionFlag&) = delete;
    ~CFExtensionFlag() override { forget(); }

    void set(const QString& path) override {
        CFErrorRef error = nullptr;
        if (!CFURLSetResourcePropertyForKey(url(path), kCFURLHasHiddenExtensionKey, kCFBooleanTrue,
                                            &error))
            throwAndRelease(error, path);
    }

    void forgetCached(const QString& path) override {
        CFURLClearResourcePropertyCacheForKey(url(path), kCFURLHasHiddenExtensionKey);
    }

    std::optional<bool> read(const QString& path) override {
        CFTypeRef value = nullptr;
        CFErrorRef error = nullptr;
        if (!CFURLCopyResourcePropertyForKey(url(path), kCFURLHasHiddenExtensionKey, &value,
                                             &error))
            throwAndRelease(error, path);
        // A successful call can still yield no value when the property is not available for the
        // file. That becomes nullopt, which is distinct from false.
        if (!value)
            return std::nullopt;
        // The type is checked before the cast, and the boolean is taken out before the release,
        // since this code owns the value.
        const bool isBoolean = CFGetTypeID(value) == CFBooleanGetTypeID();
        const bool hidden = isBoolean && CFBooleanGetValue(static_cast<CFBooleanRef>(value));
        CFRelease(value);
        return isBoolean ? std::optional<bool>(hidden) : std::nullopt;
    }

private:
    // The one URL of `path`, kept so that its cache is the one that is cleared and read.
    CFURLRef url(const QString& path) {
        // The result is borrowed: it lasts until a call with a different path, or until this
        // object is destroyed.
        if (url_ && path == path_)
            return url_;
        forget();
        url_ = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, cf::stringOf(path).get(),
                                             kCFURLPOSIXPathStyle, false);
        if (!url_)
            throw DomainError(filesDomain, 1, QStringLiteral("保存ファイルを確認できません。"));
        // Stored only once the URL exists; after a failure both members stay empty and the next
        // call tries again.
        path_ = path;
        return url_;
    }

    void forget() {
        if (url_)
            CFRelease(url_);
        url_ = nullptr;
        path_.clear();
    }

    QString path_;
    CFURLRef url_ = nullptr;
};

} // namespace

std::unique_ptr<ExtensionFlag> makeCFExtensionFlag() {
    return std::make_unique<CFExtensionFlag>();
}

} // namespace pelorin
