/*
 * Makes error objects from Qt strings and answers the CFError getters from them. makeError creates
 * a new string for the domain and one for the description, and the Error takes over both
 * references, so its destructor is the place that releases them. The domain is handed out
 * borrowed, the description with a reference of its own.
 */
#include "Errors.h"

#include "Object.h"

#include <CoreFoundation/CFString.h>

namespace {

CFStringRef stringOf(const QString& text) {
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

// Owns its domain and description.
class Error final : public standin::Object {
public:
    // Both strings must arrive with a reference to give away; they are not retained here.
    Error(CFStringRef adoptedDomain, CFIndex errorCode, CFStringRef adoptedDescription)
        : Object(CFErrorGetTypeID())
        , domain(adoptedDomain)
        , code(errorCode)
        , description(adoptedDescription) {}
    ~Error() override {
        CFRelease(domain);
        CFRelease(description);
    }
    std::string describe() const override { return "CFError " + std::to_string(code); }

    const CFStringRef domain;
    const CFIndex code;
    const CFStringRef description;
};

const Error& errorOf(CFErrorRef ref, const char* call) {
    return standin::as<Error>(ref, call, CFErrorGetTypeID());
}

} // namespace

namespace standin {

CFErrorRef makeError(const QString& domain, CFIndex code, const QString& description) {
    return static_cast<CFErrorRef>(
        standin::create<Error>(stringOf(domain), code, stringOf(description)));
}

} // namespace standin

extern "C" {

CFTypeID CFErrorGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFError");
    return id;
}

CFErrorDomain CFErrorGetDomain(CFErrorRef err) {
    return errorOf(err, "CFErrorGetDomain").domain;
}

CFIndex CFErrorGetCode(CFErrorRef err) {
    return errorOf(err, "CFErrorGetCode").code;
}

CFStringRef CFErrorCopyDescription(CFErrorRef err) {
    // Retained for the caller, who must release it; the text can thus outlive the error.
    return static_cast<CFStringRef>(CFRetain(errorOf(err, "CFErrorCopyDescription").description));
}

} // extern "C"
