// The Mac's code-signature check of an unpacked bundle, over the Security framework's C API.
// Built into the program only on Apple; the tests build it over their stand-in of the same C
// interface. Every Create/Copy result is released exactly once.
#include "CodeCheck.h"
#include "FeedErrors.h"
#include "mac/CFText.h"
#include "mac/Owned.h"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>
#include <string>

namespace pelorin::update {

namespace {

using cf::Owned;

CFStringRef newString(const QString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// The system's description of `status`, with the code.
QString reason(OSStatus status) {
    const Owned<CFStringRef> text(SecCopyErrorMessageString(status, nullptr));
    const QString number = QString::number(status);
    return text.get() ? cf::textOf(text.get()) + " (" + number + ")" : number;
}

[[noreturn]] void fail(const QString& why) {
    throw feedError(FeedErrorCode::verification, codeCheckFailure() + why);
}

class SecCodeCheck final : public CodeCheck {
public:
    explicit SecCodeCheck(QString requirement)
        : requirement_(std::move(requirement)) {}

    void check(const QString& bundle) const override {
        // Never without a requirement: any validly signed bundle, whoever signed it, would pass.
        if (requirement_.trimmed().isEmpty())
            fail(QStringLiteral("署名の条件がありません"));
        const Owned<CFStringRef> path(newString(bundle));
        const Owned<CFURLRef> url(CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.get(),
                                                                kCFURLPOSIXPathStyle, true));
        if (!url.get())
            fail(bundle);
        Owned<SecStaticCodeRef> code;
        if (const OSStatus status =
                SecStaticCodeCreateWithPath(url.get(), kSecCSDefaultFlags, code.out()))
            fail(reason(status));
        Owned<SecRequirementRef> requirement;
        const Owned<CFStringRef> text(newString(requirement_));
        if (const OSStatus status =
                SecRequirementCreateWithString(text.get(), kSecCSDefaultFlags, requirement.out()))
            fail(reason(status));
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
