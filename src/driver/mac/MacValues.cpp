#include "MacValues.h"

#include "MacElement.h"

#include <QUrl>
#include <vector>

namespace ax::mac {

namespace {

// The array retains its values (kCFTypeArrayCallBacks); the caller keeps its own references.
Owned<CFArrayRef> arrayOf(const std::vector<CFTypeRef>& values) {
    return Owned<CFArrayRef>(CFArrayCreate(kCFAllocatorDefault,
                                           const_cast<const void**>(values.data()),
                                           CFIndex(values.size()), &kCFTypeArrayCallBacks));
}

Value listOf(const void* owner, CFArrayRef array) {
    const CFIndex count = CFArrayGetCount(array);
    // The first entry decides the kind of list and entries of another kind are dropped: text,
    // element, text gives two texts, but element, text gives one element. An empty array has no
    // first entry and reads as an empty list of elements.
    if (count > 0 && CFGetTypeID(CFArrayGetValueAtIndex(array, 0)) == CFStringGetTypeID()) {
        QStringList texts;
        for (CFIndex i = 0; i < count; ++i) {
            const CFTypeRef entry = CFArrayGetValueAtIndex(array, i); // Get rule
            if (CFGetTypeID(entry) == CFStringGetTypeID())
                texts.append(textOf(static_cast<CFStringRef>(entry)));
        }
        return texts;
    }
    std::vector<Element> elements;
    elements.reserve(std::size_t(count));
    for (CFIndex i = 0; i < count; ++i) {
        const CFTypeRef entry = CFArrayGetValueAtIndex(array, i); // Get rule: retained if kept
        if (CFGetTypeID(entry) == AXUIElementGetTypeID())
            elements.push_back(
                elementOf(owner, static_cast<AXUIElementRef>(entry), RetainedElement::Rule::get));
    }
    return elements;
}

QUrl urlOf(CFURLRef url) {
    // A CFURL may be relative to a base, and its string alone would then lack the base.
    const Owned<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
    if (!absolute)
        return {};
    // Strict parsing leaves a malformed address invalid instead of repairing it; readingOf reports
    // that as errorNoValue.
    return QUrl(textOf(CFURLGetString(absolute.get())), QUrl::StrictMode); // Get rule
}

} // namespace

Reading readingOf(const void* owner, CFTypeRef value) {
    if (!value)
        return {errorNoValue, {}};
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID())
        return {success, textOf(static_cast<CFStringRef>(value))};
    if (type == CFBooleanGetTypeID())
        return {success, CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1.0 : 0.0};
    if (type == CFNumberGetTypeID()) {
        // The port has one number type, so integers beyond 2^53 may be rounded.
        double number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
        return {success, number};
    }
    if (type == AXUIElementGetTypeID())
        return {success,
                elementOf(owner, static_cast<AXUIElementRef>(value), RetainedElement::Rule::get)};
    if (type == CFArrayGetTypeID())
        return {success, listOf(owner, static_cast<CFArrayRef>(value))};
    if (type == CFURLGetTypeID()) {
        const QUrl url = urlOf(static_cast<CFURLRef>(value));
        return url.isValid() ? Reading{success, url} : Reading{errorNoValue, {}};
    }
    return {errorNoValue, {}}; // kCFNull, and kinds the port does not carry
}

Reading slotReadingOf(const void* owner, CFTypeRef slot) {
    if (slot && CFGetTypeID(slot) == AXValueGetTypeID() &&
        AXValueGetType(static_cast<AXValueRef>(slot)) == kAXValueTypeAXError) {
        AXError code = kAXErrorFailure;
        AXValueGetValue(static_cast<AXValueRef>(slot), kAXValueTypeAXError, &code);
        // An error slot holding the success code still has no value, so it is answered as
        // errorFailure rather than as an empty success.
        return {code == kAXErrorSuccess ? errorFailure : ErrorCode(code), {}};
    }
    return readingOf(owner, slot);
}

Owned<CFArrayRef> stringsOf(const QStringList& texts) {
    // `refs` holds bare pointers; `made` keeps the strings alive until the array has retained
    // them.
    std::vector<Owned<CFStringRef>> made;
    std::vector<CFTypeRef> refs;
    for (const QString& text : texts) {
        made.push_back(stringOf(text));
        refs.push_back(made.back().get());
    }
    return arrayOf(refs);
}

Owned<CFTypeRef> cfValueOf(const void* owner, const Value& value) {
    if (const auto* elements = get<std::vector<Element>>(value)) {
        std::vector<CFTypeRef> refs;
        for (const Element& element : *elements) {
            const AXUIElementRef ref = refOf(owner, element);
            // One element without a reference for this owner voids the whole list; a shortened
            // list would write something other than what was asked.
            if (!ref)
                return {};
            refs.push_back(ref);
        }
        Owned<CFArrayRef> array = arrayOf(refs);
        // The extra count is for the returned reference: `array` gives up its own on return, which
        // leaves exactly one. The text branches below work the same way.
        return Owned<CFTypeRef>(CFRetain(array.get()));
    }
    if (const auto* element = get<Element>(value)) {
        const AXUIElementRef ref = refOf(owner, *element);
        return Owned<CFTypeRef>(ref ? CFRetain(ref) : nullptr);
    }
    if (const auto* text = get<QString>(value))
        return Owned<CFTypeRef>(CFRetain(stringOf(*text).get()));
    if (const auto* number = get<double>(value))
        return Owned<CFTypeRef>(CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, number));
    if (const auto* url = get<QUrl>(value)) {
        // CFURLCreateWithString needs percent-encoded text and gives NULL for what it cannot
        // parse, which setAttributeValue turns into errorIllegalArgument.
        const Owned<CFStringRef> text = stringOf(url->toString(QUrl::FullyEncoded));
        return Owned<CFTypeRef>(CFURLCreateWithString(kCFAllocatorDefault, text.get(), nullptr));
    }
    if (const auto* texts = get<QStringList>(value))
        return Owned<CFTypeRef>(CFRetain(stringsOf(*texts).get()));
    // An absent value becomes kCFNull, not NULL, so setAttributeValue sends it instead of refusing
    // it.
    return Owned<CFTypeRef>(CFRetain(kCFNull));
}

} // namespace ax::mac
