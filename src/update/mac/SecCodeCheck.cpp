// The Mac's code-signature check of an unpacked bundle, over the Security framework's C API.
// Built only on Apple. Every Create/Copy result is released exactly once.
#include "CodeCheck.h"
#include "FeedErrors.h"

#include <CoreFoundation/CoreFoundation.h>
#include <QFile>
#include <Security/Security.h>

namespace pelorin::update {

namespace {

// Holds one reference from a Create or Copy call and releases it once.
template <typename Ref> class Owned {
public:
    explicit Owned(Ref ref = nullptr)
        : ref_(ref) {}
    ~Owned() {
        if (ref_)
            CFRelease(ref_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Ref get() const { return ref_; }
    Ref* out() { return &ref_; }

private:
    Ref ref_;
};

QString reason(OSStatus status) {
    const Owned<CFStringRef> text(SecCopyErrorMessageString(status, nullptr));
    const QString number = QString::number(status);
    return text.get() ? QString::fromCFString(text.get()) + " (" + number + ")" : number;
}

[[noreturn]] void fail(const QString& why) {
    throw feedError(FeedErrorCode::verification, codeCheckFailure() + why);
}

class SecCodeCheck final : public CodeCheck {
public:
    explicit SecCodeCheck(QString requirement)
        : requirement_(std::move(requirement)) {}

    void check(const QString& bundle) const override {
        const QByteArray path = QFile::encodeName(bundle);
        const Owned<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.constData()), path.size(),
            true));
        if (!url.get())
            fail(bundle);
        Owned<SecStaticCodeRef> code;
        if (const OSStatus status =
                SecStaticCodeCreateWithPath(url.get(), kSecCSDefaultFlags, code.out()))
            fail(reason(status));
        Owned<SecRequirementRef> requirement;
        if (!requirement_.isEmpty()) {
            const Owned<CFStringRef> text(requirement_.toCFString());
            if (const OSStatus status = SecRequirementCreateWithString(
                    text.get(), kSecCSDefaultFlags, requirement.out()))
                fail(reason(status));
        }
        // Every slice, every framework and plug-in inside, and the bundle's own structure.
        const SecCSFlags flags =
            kSecCSCheckAllArchitectures | kSecCSCheckNestedCode | kSecCSStrictValidate;
        if (const OSStatus status =
                SecStaticCodeCheckValidity(code.get(), flags, requirement.get()))
            fail(reason(status));
    }

private:
    QString requirement_;
};

} // namespace

std::shared_ptr<const CodeCheck> platformCodeCheck(const QString& requirement) {
    return std::make_shared<SecCodeCheck>(requirement);
}

} // namespace pelorin::update
