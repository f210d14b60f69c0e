#include "MacPlatform.h"

#include "MacBundleVersion.h"
#include "MacElement.h"
#include "MacValues.h"
#include "MacWorkspace.h"
#include "ax/Names.h"

#include <optional>

namespace ax {

using mac::elementOf;
using mac::Owned;
using mac::refOf;
using mac::RetainedElement;

namespace {

// The texts of a list of names the system answered, skipping anything that is not a text.
ErrorCode namesIn(const Owned<CFArrayRef>& list, QStringList& names) {
    // Clearing first keeps names of an earlier call out of the answer; a NULL list then counts as
    // an empty one, with success.
    names.clear();
    if (list)
        for (CFIndex i = 0; i < CFArrayGetCount(list.get()); ++i)
            if (const CFTypeRef name = CFArrayGetValueAtIndex(list.get(), i);
                CFGetTypeID(name) == CFStringGetTypeID())
                names.append(mac::textOf(static_cast<CFStringRef>(name)));
    return success;
}

// The element lists read after their count: an application may claim more elements than it
// can build (a spreadsheet's cells), and a table's rows can be many thousands.
bool isCountedList(const QString& attribute) {
    return attribute == attr::children || attribute == attr::rows;
}

// A longer list is read in ranges of this many.
constexpr CFIndex valuesPerRange = 1000;

// The list's count first: a short list (nullopt) is read with the element's other attributes;
// a long one here, in ranges, at most childrenPerElement of its children and all its rows. A
// count refused (no such attribute, …) leaves the list to that read too, which answers the
// same; one that timed out is the list's answer, not waited for twice.
std::optional<Reading> longList(const void* owner, AXUIElementRef ref, const QString& attribute) {
    const Owned<CFStringRef> name = mac::stringOf(attribute);
    CFIndex count = 0;
    if (const AXError code = AXUIElementGetAttributeValueCount(ref, name.get(), &count);
        code != kAXErrorSuccess)
        return code == kAXErrorCannotComplete ? std::optional(Reading{code, {}}) : std::nullopt;
    if (count <= valuesPerRange)
        return std::nullopt;
    const bool rows = attribute == attr::rows;
    if (rows && std::size_t(count) > rowsPerTable)
        return Reading{errorFailure, {}};
    const CFIndex wanted = rows ? count : std::min(count, CFIndex(childrenPerElement));
    std::vector<Element> elements;
    for (CFIndex index = 0; index < wanted; index += valuesPerRange) {
        const CFIndex asked = std::min(valuesPerRange, wanted - index);
        Owned<CFArrayRef> values;
        const AXError code =
            AXUIElementCopyAttributeValues(ref, name.get(), index, asked, values.out());
        if (code == kAXErrorIllegalArgument && index > 0)
            break; // the list has become shorter meanwhile
        if (code != kAXErrorSuccess)
            return Reading{code, {}};
        Reading part = mac::readingOf(owner, values.get());
        auto* got = std::get_if<std::vector<Element>>(&part.value);
        if (!got)
            return Reading{errorFailure, {}};
        elements.insert(elements.end(), got->begin(), got->end());
        if (CFIndex(got->size()) < asked)
            break;
    }
    return Reading{success, std::move(elements)};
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
    // The new reference arrives with a count of its own, which the handle takes over; Rule::get
    // would add a second that nothing releases.
    return elementOf(this, AXUIElementCreateApplication(pid), RetainedElement::Rule::create);
}

ErrorCode MacPlatform::applicationVersion(std::int32_t pid, QString& version) {
    const std::optional<QString> bundle = mac::bundlePath(pid);
    return bundle ? mac::bundleVersion(*bundle, version) : errorInvalidElement;
}

void MacPlatform::setMessagingTimeout(const Element& application, double seconds) {
    timeoutSeconds_ = seconds > 0 ? seconds : defaultMessagingTimeout;
    if (const AXUIElementRef ref = refOf(this, application))
        AXUIElementSetMessagingTimeout(ref, float(seconds));
    const Owned<AXUIElementRef> systemWide(AXUIElementCreateSystemWide());
    AXUIElementSetMessagingTimeout(systemWide.get(), float(seconds));
}

Reading MacPlatform::copyAttributeValue(const Element& element, const QString& attribute) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return {errorInvalidElement, {}};
    if (isCountedList(attribute))
        if (std::optional<Reading> list = longList(this, ref, attribute))
            return std::move(*list);
    Owned<CFTypeRef> value;
    const AXError code =
        AXUIElementCopyAttributeValue(ref, mac::stringOf(attribute).get(), value.out());
    if (code != kAXErrorSuccess)
        return {code, {}};
    return mac::readingOf(this, value.get());
}

// One request with options 0, so a failing attribute answers in its slot and the others
// still read. A failure of the whole request is every attribute's failure. Element lists are
// counted first; a long one is left out of the request and read in ranges.
std::vector<Reading> MacPlatform::copyMultipleAttributeValues(const Element& element,
                                                              const QStringList& attributes) {
    const AXUIElementRef ref = refOf(this, element);
    std::vector<Reading> readings(std::size_t(attributes.size()));
    if (!ref) {
        readings.assign(std::size_t(attributes.size()), Reading{errorInvalidElement, {}});
        return readings;
    }
    QStringList asked;
    std::vector<std::size_t> inRequest;
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        std::optional<Reading> list;
        if (isCountedList(attributes[i]))
            list = longList(this, ref, attributes[i]);
        if (list) {
            readings[std::size_t(i)] = std::move(*list);
        } else {
            asked.append(attributes[i]);
            inRequest.push_back(std::size_t(i));
        }
    }
    if (asked.isEmpty())
        return readings;
    Owned<CFArrayRef> values;
    const AXError code =
        AXUIElementCopyMultipleAttributeValues(ref, mac::stringsOf(asked).get(), 0, values.out());
    const CFIndex count = code == kAXErrorSuccess && values ? CFArrayGetCount(values.get()) : 0;
    for (std::size_t k = 0; k < inRequest.size(); ++k) {
        Reading& reading = readings[inRequest[k]];
        if (code != kAXErrorSuccess || !values)
            reading = {code != kAXErrorSuccess ? code : errorFailure, {}};
        else if (CFIndex(k) < count)
            reading = mac::slotReadingOf(this, CFArrayGetValueAtIndex(values.get(), CFIndex(k)));
        else
            reading = {errorFailure, {}};
    }
    return readings;
}

std::vector<std::vector<Reading>>
MacPlatform::copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                               const QStringList& attributes) {
    // The budget grows with the time-out, so doubling one doubles the other. The cast to the
    // clock's own ticks is needed because now_() plus a duration in double would not be a
    // steady_clock time point.
    const auto budget = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(callBudgetInTimeOuts * timeoutSeconds_.load()));
    // The deadline is fixed once, before the first element; now_ goes along so that progress is
    // measured on the same clock.
    return askEachUntil(elements, attributes, now_() + budget, now_);
}

ErrorCode MacPlatform::copyAttributeNames(const Element& element, QStringList& names) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    Owned<CFArrayRef> list;
    const AXError code = AXUIElementCopyAttributeNames(ref, list.out());
    // Only a success touches `names`; after a failure it still holds what the caller put there.
    return code == kAXErrorSuccess ? namesIn(list, names) : code;
}

ErrorCode MacPlatform::pid(const Element& element, std::int32_t& pid) {
    const AXUIElementRef ref = refOf(this, element);
    if (!ref)
        return errorInvalidElement;
    // Read into a local first, so the caller's `pid` keeps its value when the request fails.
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
    // Converted before anything is sent: a list with one element of another owner ends here as
    // errorIllegalArgument, and the target is not touched.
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
