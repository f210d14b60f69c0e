/*
 * Stands in for the CFBundle calls with a single main bundle and an identifier that can be set.
 * Both sit in one mutex-guarded record, and the getters hand out pointers the caller does not own.
 */
#include "Object.h"
#include "StandinBundle.h"

#include <CoreFoundation/CFBundle.h>
#include <mutex>

namespace {

CFTypeID bundleType() {
    static const CFTypeID type = standin::registerType("CFBundle");
    return type;
}

class Bundle final : public standin::Object {
public:
    Bundle()
        : Object(bundleType()) {}
    std::string describe() const override { return "the main bundle"; }
};

struct Main {
    std::mutex mutex;
    CFBundleRef bundle = nullptr;
    CFStringRef identifier = nullptr; // a constant: the bundle owns it for the process's life
};

Main& mainBundle() {
    static Main m;
    return m;
}

} // namespace

extern "C" {

CFTypeID CFBundleGetTypeID(void) {
    return bundleType();
}

CFBundleRef CFBundleGetMainBundle(void) {
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    // Made on the first call, under the lock, so concurrent first calls still get one and the same
    // object.
    if (!m.bundle)
        m.bundle = static_cast<CFBundleRef>(const_cast<void*>(standin::adoptConstant(new Bundle)));
    return m.bundle;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    standin::as<Bundle>(bundle, "CFBundleGetIdentifier", bundleType());
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    return m.identifier;
}

} // extern "C"

namespace standin {

// An empty identifier stores null, which CFBundleGetIdentifier then returns. The string is built
// before the lock is taken, so the mutex covers only the assignment.
void setMainBundleIdentifier(const QString& identifier) {
    CFStringRef made = nullptr;
    if (!identifier.isEmpty())
        made = static_cast<CFStringRef>(makeConstant(CFStringCreateWithCharacters(
            nullptr, reinterpret_cast<const UniChar*>(identifier.utf16()), identifier.size())));
    Main& m = mainBundle();
    const std::lock_guard lock(m.mutex);
    m.identifier = made;
}

} // namespace standin
