/*
 * Answers the AXUIElement C functions from the session's application model. A typical request
 * checks its arguments, asks reaches() whether the application responds, calls the matching
 * ax::Platform method and converts the answer with toCF(); an illegal argument is therefore
 * reported before any wait is counted. Failure codes of the model go back to the caller as AXError
 * values. Each UIElement pairs a model element with its own time-out, which is guarded by the
 * State mutex along with the hung and waited settings. That mutex must be free whenever
 * application() is called, because application() locks it too.
 */
#include "Objects.h"
#include "Session.h"
#include "State.h"

#include <functional>

namespace standin::detail {

UIElement::UIElement(ax::Element modelElement, bool isSystemWide)
    : Object(AXUIElementGetTypeID())
    , element(std::move(modelElement))
    , systemWide(isSystemWide) {}

// The cast is unchecked, so `other` must already be known to be a UIElement. Two separately
// created objects are equal when both the model element and the system-wide flag match.
bool UIElement::equals(const Object& other) const {
    const auto& that = static_cast<const UIElement&>(other);
    return systemWide == that.systemWide && element == that.element;
}

CFHashCode UIElement::hash() const {
    // The flag is left out of the hash: equal objects still hash alike, and a system-wide element
    // can at worst collide with another one.
    return std::hash<ax::Element>{}(element);
}

std::string UIElement::describe() const {
    return systemWide ? "AXUIElement (system-wide)" : "AXUIElement";
}

// NULL for NULL or another kind of object (checked by the caller as an illegal argument).
const UIElement* uiElementOf(AXUIElementRef ref) {
    // NULL has to be caught here, since object() aborts on it instead of returning.
    if (!ref)
        return nullptr;
    const Object& found = object(ref, "AXUIElement");
    return found.type() == AXUIElementGetTypeID() ? static_cast<const UIElement*>(&found) : nullptr;
}

AXUIElementRef makeElement(const ax::Element& element) {
    return static_cast<AXUIElementRef>(create<UIElement>(element, false));
}

} // namespace standin::detail

using namespace standin::detail;

namespace {

// Whether a request to `element` reaches the application. A hung one does not: the request
// waits for the object's own time-out, or the process default, and fails.
bool reaches(const UIElement& element) {
    // The lock ends with this function, so the caller can go on to application(), which takes the
    // same mutex.
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.hung)
        return true;
    // The wait is added up, not slept. With an element time-out of 0.5 and a process default of 2
    // this adds 0.5; with the element at 0 it adds 2; with both at 0 it adds systemDefaultTimeout.
    s.waited += element.timeout > 0       ? element.timeout
                : s.systemWideTimeout > 0 ? s.systemWideTimeout
                                          : standin::systemDefaultTimeout;
    return false;
}

// For requests that make no sense on the system-wide element: it yields nullptr just like NULL or
// a foreign object, and the callers turn that into kAXErrorIllegalArgument.
const UIElement* target(AXUIElementRef ref) {
    const UIElement* element = uiElementOf(ref);
    return element && !element->systemWide ? element : nullptr;
}

// The NULL test comes first so that CFGetTypeID is never handed NULL.
bool isString(CFTypeRef ref) {
    return ref && CFGetTypeID(ref) == CFStringGetTypeID();
}

// A plain cast, which relies on ax::ErrorCode using the same numbers as AXError.
AXError codeOf(ax::ErrorCode code) {
    return AXError(code);
}

// A list of names the application gives for an element: its attributes' or its actions'.
AXError copyNames(AXUIElementRef element, CFArrayRef* names, const char* call,
                  ax::ErrorCode (ax::Platform::*read)(const ax::Element&, QStringList&)) {
    const UIElement* found = target(element);
    if (!found || !names)
        return kAXErrorIllegalArgument;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    QStringList list;
    // `read` selects the model's method, so attribute and action names share one path; `call` is
    // the C function named if no session is open. The caller's `names` is written on success
    // alone.
    const ax::ErrorCode code = (application(call).*read)(found->element, list);
    if (code != ax::success)
        return codeOf(code);
    *names = static_cast<CFArrayRef>(toCF(list, {}));
    return kAXErrorSuccess;
}

} // namespace

extern "C" {

CFTypeID AXUIElementGetTypeID(void) {
    // Registered once, on first use; the UIElement constructor comes through here as well, so the
    // type exists before any object of it.
    static const CFTypeID id = standin::registerType("AXUIElement");
    return id;
}

AXUIElementRef AXUIElementCreateApplication(pid_t pid) {
    return makeElement(application("AXUIElementCreateApplication").applicationElement(pid));
}

AXUIElementRef AXUIElementCreateSystemWide(void) {
    // Carries an empty model element and is recognised by its flag. The model is not consulted, so
    // this works without an open session.
    return static_cast<AXUIElementRef>(standin::create<UIElement>(ax::Element(), true));
}

AXError AXUIElementSetMessagingTimeout(AXUIElementRef element, float timeoutInSeconds) {
    const UIElement* found = uiElementOf(element);
    // Zero is accepted and removes a time-out: reaches() treats 0 as unset and falls through to
    // the next default.
    if (!found || timeoutInSeconds < 0)
        return kAXErrorIllegalArgument;
    {
        // This inner scope releases the mutex before application() below locks it again;
        // std::mutex is not recursive, so holding it across that call would deadlock.
        State& s = state();
        std::lock_guard lock(s.mutex);
        if (found->systemWide)
            s.systemWideTimeout = timeoutInSeconds;
        else
            found->timeout = timeoutInSeconds;
    }
    // The model hears about time-outs of single elements; the process default stays in State.
    if (!found->systemWide)
        application("AXUIElementSetMessagingTimeout")
            .setMessagingTimeout(found->element, timeoutInSeconds);
    return kAXErrorSuccess;
}

AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                      CFTypeRef* value) {
    // uiElementOf() is used here instead of target() so that the system-wide element gets
    // kAXErrorAttributeUnsupported and not an illegal-argument error.
    const UIElement* found = uiElementOf(element);
    if (!found || !isString(attribute) || !value)
        return kAXErrorIllegalArgument;
    if (found->systemWide)
        return kAXErrorAttributeUnsupported;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    const QString name = textOf(attribute);
    const ax::Reading reading =
        application("AXUIElementCopyAttributeValue").copyAttributeValue(found->element, name);
    if (reading.code != ax::success)
        return codeOf(reading.code);
    // A successful reading can still hold an absent value, for which toCF() gives NULL. The name
    // goes along because it decides whether a number becomes a CFBoolean.
    CFTypeRef made = toCF(reading.value, name);
    if (!made)
        return kAXErrorNoValue;
    *value = made;
    return kAXErrorSuccess;
}

AXError AXUIElementCopyMultipleAttributeValues(AXUIElementRef element, CFArrayRef attributes,
                                               AXCopyMultipleAttributeOptions options,
                                               CFArrayRef* values) {
    const UIElement* found = uiElementOf(element);
    if (!found || !attributes || CFGetTypeID(attributes) != CFArrayGetTypeID() || !values)
        return kAXErrorIllegalArgument;
    QStringList names;
    // All names are checked before anything is asked, so one entry that is not a string rejects
    // the whole request without a wait or a model call.
    for (CFIndex i = 0; i < CFArrayGetCount(attributes); ++i) {
        const CFTypeRef name = CFArrayGetValueAtIndex(attributes, i);
        if (!isString(name))
            return kAXErrorIllegalArgument;
        names << textOf(static_cast<CFStringRef>(name));
    }
    if (found->systemWide)
        return kAXErrorAttributeUnsupported;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    const std::vector<ax::Reading> readings =
        application("AXUIElementCopyMultipleAttributeValues")
            .copyMultipleAttributeValues(found->element, names);
    // The call fails as a whole only if there are readings and all of them report an invalid
    // element. For readings {invalid, success} the result is an array with an error entry followed
    // by the value; with no readings at all it is an empty array.
    bool anyValid = readings.empty();
    for (const ax::Reading& reading : readings)
        anyValid |= reading.code != ax::errorInvalidElement;
    if (!anyValid)
        return kAXErrorInvalidUIElement;
    std::vector<CFTypeRef> entries;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        AXError code = codeOf(readings[i].code);
        CFTypeRef made =
            code == kAXErrorSuccess ? toCF(readings[i].value, names[qsizetype(i)]) : nullptr;
        // Gives a successful but absent value the same code as a reported missing one, so both are
        // treated alike below.
        if (code == kAXErrorSuccess && !made)
            code = kAXErrorNoValue;
        // With the stop option even a missing value ends the call. `made` is NULL for any failure,
        // so just the entries collected so far need releasing, and `values` stays unwritten.
        if (code != kAXErrorSuccess && (options & kAXCopyMultipleAttributeOptionStopOnError)) {
            for (CFTypeRef entry : entries)
                CFRelease(entry);
            return code;
        }
        // An absent value shows as kCFNull, any other failure as an error-typed AXValue.
        if (code == kAXErrorNoValue)
            made = CFRetain(kCFNull);
        else if (code != kAXErrorSuccess)
            made = AXValueCreate(kAXValueTypeAXError, &code);
        // Each entry owns one reference, which is why kCFNull is retained above: the release loop
        // below treats all entries the same.
        entries.push_back(made);
    }
    *values = CFArrayCreate(kCFAllocatorDefault, entries.data(), CFIndex(entries.size()),
                            &kCFTypeArrayCallBacks);
    // The array retained its entries through kCFTypeArrayCallBacks, so the references held here
    // are given up.
    for (CFTypeRef entry : entries)
        CFRelease(entry);
    return kAXErrorSuccess;
}

AXError AXUIElementGetAttributeValueCount(AXUIElementRef element, CFStringRef attribute,
                                          CFIndex* count) {
    const UIElement* found = target(element);
    if (!found || !isString(attribute) || !count)
        return kAXErrorIllegalArgument;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    std::int64_t values = 0;
    const ax::ErrorCode code = application("AXUIElementGetAttributeValueCount")
                                   .attributeValueCount(found->element, textOf(attribute), values);
    // A failure leaves the caller's count untouched.
    if (code == ax::success)
        *count = CFIndex(values);
    return codeOf(code);
}

AXError AXUIElementCopyAttributeValues(AXUIElementRef element, CFStringRef attribute, CFIndex index,
                                       CFIndex maxValues, CFArrayRef* values) {
    const UIElement* found = target(element);
    // The range is a start index and a limit of at least one: index 0 with maxValues 1 asks for
    // the first value, while maxValues 0 is illegal.
    if (!found || !isString(attribute) || !values || index < 0 || maxValues < 1)
        return kAXErrorIllegalArgument;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    const QString name = textOf(attribute);
    const ax::Reading reading = application("AXUIElementCopyAttributeValues")
                                    .copyAttributeValues(found->element, name, index, maxValues);
    if (reading.code != ax::success)
        return codeOf(reading.code);
    CFTypeRef made = toCF(reading.value, name);
    if (!made)
        return kAXErrorNoValue;
    *values = static_cast<CFArrayRef>(made);
    return kAXErrorSuccess;
}

AXError AXUIElementCopyAttributeNames(AXUIElementRef element, CFArrayRef* names) {
    return copyNames(element, names, "AXUIElementCopyAttributeNames",
                     &ax::Platform::copyAttributeNames);
}

AXError AXUIElementCopyActionNames(AXUIElementRef element, CFArrayRef* names) {
    return copyNames(element, names, "AXUIElementCopyActionNames", &ax::Platform::copyActionNames);
}

AXError AXUIElementGetPid(AXUIElementRef element, pid_t* pid) {
    const UIElement* found = target(element);
    if (!found || !pid)
        return kAXErrorIllegalArgument;
    // Does not go through reaches(), so the pid is still answered for a hung application and no
    // wait is counted.
    std::int32_t answer = 0;
    const ax::ErrorCode code = application("AXUIElementGetPid").pid(found->element, answer);
    if (code == ax::success)
        *pid = answer;
    return codeOf(code);
}

AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                     CFTypeRef value) {
    const UIElement* found = target(element);
    ax::Value converted;
    // The value is converted as part of the argument checks, so a kind the model cannot hold is
    // illegal even when the application is hung.
    if (!found || !isString(attribute) || !value || !fromCF(value, converted))
        return kAXErrorIllegalArgument;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    return codeOf(application("AXUIElementSetAttributeValue")
                      .setAttributeValue(found->element, textOf(attribute), converted));
}

AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action) {
    const UIElement* found = target(element);
    if (!found || !isString(action))
        return kAXErrorIllegalArgument;
    if (!reaches(*found))
        return kAXErrorCannotComplete;
    // The model's code is returned as it is; an action has no value to convert.
    return codeOf(
        application("AXUIElementPerformAction").performAction(found->element, textOf(action)));
}

} // extern "C"
