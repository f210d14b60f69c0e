#include "MacPlatform.h"

#include "MacBundleVersion.h"
#include "MacElement.h"
#include "MacValues.h"
#include "MacWorkspace.h"

namespace ax {

using mac::elementOf;
using mac::Owned;
using mac::refOf;
using mac::RetainedElement;

namespace {

// The texts of a list of names the system answered, skipping anything that is not a text.
ErrorCode namesIn(const Owned<CFArrayRef>& list, QStringList& names) {
    names.clear();
    if (list)
        for (CFIndex i = 0; i < CFArrayGetCount(list.get()); ++i)
            if (const CFTypeRef name = CFArrayGetValueAtIndex(list.get(), i);
                CFGetTypeID(name) == CFStringGetTypeID())
                names.append(mac::textOf(static_cast<CFStringRef>(name)));
    return success;
}

} // namespace

bool MacPlatform::isProcessTrusted() {
    return AXIsProcessTrusted();
}

void MacPlatform::promptForTrust() {
    const void* keys[] = {kAXTrustedCheckOptionPrompt};
    const void* values[] = {kCFBooleanTrue};
    const Owned<CFDictionaryRef> options(CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1,
                                                            &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks));
    AXIsProcessTrustedWithOptions(options.get()); // the grant comes later; the driver polls
}

std::vector<std::int32_t> MacPlatform::runningApplications(const QString& bundleID) {
    return mac::runningProcesses(bundleID);
}

Element MacPlatform::applicationElement(std::int32_t pid) {
    return elementOf(this, AXUIElementCreateApplication(pid), RetainedElement::Rule::create);
}

ErrorCode MacPlatform::applicationVersion(std::int32_t pid, QString& version) {
    const std::optional<QString> bundle = mac::bundlePath(pid);
    return bundle ? mac::bundleVersion(*bundle, version) : errorInvalidElement;
}

void MacPlatform::setMessagingTimeout(const Element& application, double seconds) {
    timeoutSeconds_ = seconds > 0 ? seconds : 6.0; // 0 restores the system's default
    if (const AXUIElementRef ref = refOf(this, application))
        AXUIElementSetMessagingTimeout(ref, float(seconds));
    const Owned<AXUIElementRef> systemWide(AXUIElementCreateSystemWide());
    AXUIElementSetMessagingTimeout(systemWide.get(), float(seconds));
}

Reading MacPlatform::copyAttributeValue(const Element& element, const QString& attribute) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return {errorInvalidElement, {}};
    Owned<CFTypeRef> value;
    const AXError code =
        AXUIElementCopyAttributeValue(ref, mac::stringOf(attribute).get(), value.out());
    if (code != kAXErrorSuccess)
        return {code, {}};
    return mac::readingOf(this, value.get());
}

// One request with options 0, so a failing attribute answers in its slot and the others
// still read. A failure of the whole request is every attribute's failure.
std::vector<Reading> MacPlatform::copyMultipleAttributeValues(const Element& element,
                                                              const QStringList& attributes) {
    const AXUIElementRef ref = refOf(this, element);
    std::vector<Reading> readings;
    if (!ref) {
        readings.assign(std::size_t(attributes.size()), Reading{errorInvalidElement, {}});
        return readings;
    }
    Owned<CFArrayRef> values;
    const AXError code = AXUIElementCopyMultipleAttributeValues(
        ref, mac::stringsOf(attributes).get(), 0, values.out());
    if (code != kAXErrorSuccess || !values) {
        readings.assign(std::size_t(attributes.size()),
                        Reading{code != kAXErrorSuccess ? code : errorFailure, {}});
        return readings;
    }
    const CFIndex count = CFArrayGetCount(values.get());
    for (CFIndex i = 0; i < CFIndex(attributes.size()); ++i)
        readings.push_back(i < count
                               ? mac::slotReadingOf(this, CFArrayGetValueAtIndex(values.get(), i))
                               : Reading{errorFailure, {}});
    return readings;
}

std::vector<std::vector<Reading>>
MacPlatform::copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                               const QStringList& attributes) {
    const auto budget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(callBudgetInTimeOuts * timeoutSeconds_.load()));
    return askEachUntil(elements, attributes, now_() + budget, now_);
}

ErrorCode MacPlatform::copyAttributeNames(const Element& element, QStringList& names) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    Owned<CFArrayRef> list;
    const AXError code = AXUIElementCopyAttributeNames(ref, list.out());
    return code == kAXErrorSuccess ? namesIn(list, names) : code;
}

ErrorCode MacPlatform::pid(const Element& element, std::int32_t& pid) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    pid_t answer = 0;
    const AXError code = AXUIElementGetPid(ref, &answer);
    if (code == kAXErrorSuccess)
        pid = std::int32_t(answer);
    return code;
}

ErrorCode MacPlatform::setAttributeValue(const Element& element, const QString& attribute,
                                         const Value& value) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    const Owned<CFTypeRef> converted = mac::cfValueOf(this, value);
    if (!converted)
        return errorIllegalArgument;
    return AXUIElementSetAttributeValue(ref, mac::stringOf(attribute).get(), converted.get());
}

ErrorCode MacPlatform::performAction(const Element& element, const QString& action) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    return AXUIElementPerformAction(ref, mac::stringOf(action).get());
}

ErrorCode MacPlatform::copyActionNames(const Element& element, QStringList& names) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    Owned<CFArrayRef> list;
    const AXError code = AXUIElementCopyActionNames(ref, list.out());
    return code == kAXErrorSuccess ? namesIn(list, names) : code;
}

void MacPlatform::openAccessibilitySettings() {
    mac::openAccessibilityPane();
}

} // namespace ax
