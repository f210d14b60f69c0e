/*
 * Converts between the model's values and Core Foundation objects, in both directions. toCF builds
 * what a request hands to its caller, who owns the one reference returned; fromCF reads a borrowed
 * object into a model value and leaves its reference count alone. The two are not exact inverses:
 * truth values are plain numbers in the model, so the attribute's name decides when one goes out
 * as a CFBoolean, and lists of strings go out but are not accepted back.
 */
#include "Objects.h"

#include <QSet>
#include <QUrl>

namespace standin::detail {
namespace {

bool isBooleanAttribute(const QString& attribute) {
    static const QSet<QString> names{QStringLiteral("AXEnabled"),    QStringLiteral("AXFocused"),
                                     QStringLiteral("AXSelected"),   QStringLiteral("AXMain"),
                                     QStringLiteral("AXMinimized"),  QStringLiteral("AXModal"),
                                     QStringLiteral("AXHidden"),     QStringLiteral("AXExpanded"),
                                     QStringLiteral("AXDisclosing"), QStringLiteral("AXFrontmost")};
    return names.contains(attribute);
}

// An array that owns its values; the references given here are handed over to it.
CFArrayRef adoptIntoArray(std::vector<CFTypeRef> values) {
    CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values.data(), CFIndex(values.size()),
                                     &kCFTypeArrayCallBacks);
    // The array has retained each value through its callbacks, so dropping the incoming reference
    // leaves the array as the owner: 1 + 1 - 1 = 1.
    for (CFTypeRef value : values)
        CFRelease(value);
    return array;
}

} // namespace

CFStringRef makeString(const QString& text) {
    // Both sides count UTF-16 units, so a character stored as a surrogate pair adds two to the
    // length.
    return CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text.utf16()), text.size());
}

CFTypeRef toCF(const ax::Value& value, const QString& attribute) {
    if (const auto* element = ax::get<ax::Element>(value))
        return makeElement(*element);
    if (const auto* elements = ax::get<std::vector<ax::Element>>(value)) {
        std::vector<CFTypeRef> made;
        for (const ax::Element& e : *elements)
            made.push_back(makeElement(e));
        return adoptIntoArray(std::move(made));
    }
    if (const auto* text = ax::get<QString>(value))
        return makeString(*text);
    if (const auto* number = ax::get<double>(value)) {
        // 1.0 becomes kCFBooleanTrue for AXEnabled but a CFNumber for a name outside the set. The
        // constant is retained so that the caller can release it like a created object.
        if (isBooleanAttribute(attribute))
            return CFRetain(*number != 0 ? kCFBooleanTrue : kCFBooleanFalse);
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, number);
    }
    if (const auto* url = ax::get<QUrl>(value)) {
        CFStringRef text = makeString(url->toString(QUrl::FullyEncoded));
        CFURLRef made = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
        CFRelease(text);
        return made;
    }
    if (const auto* texts = ax::get<QStringList>(value)) {
        std::vector<CFTypeRef> made;
        for (const QString& text : *texts)
            made.push_back(makeString(text));
        return adoptIntoArray(std::move(made));
    }
    // An absent value ends here; the requests that copy values turn the NULL into kAXErrorNoValue.
    return nullptr;
}

bool fromCF(CFTypeRef value, ax::Value& out) {
    // `value` must not be NULL; AXUIElementSetAttributeValue tests that before calling.
    const CFTypeID type = CFGetTypeID(value);
    if (type == AXUIElementGetTypeID()) {
        out = uiElementOf(static_cast<AXUIElementRef>(value))->element;
    } else if (type == CFStringGetTypeID()) {
        out = textOf(static_cast<CFStringRef>(value));
    } else if (type == CFNumberGetTypeID()) {
        double number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberDoubleType, &number);
        out = number;
    } else if (type == CFBooleanGetTypeID()) {
        out = CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1.0 : 0.0;
    } else if (type == CFNullGetTypeID()) {
        out = std::monostate{};
    } else if (type == CFArrayGetTypeID()) {
        const auto array = static_cast<CFArrayRef>(value);
        std::vector<ax::Element> elements;
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            const auto* element =
                uiElementOf(static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(array, i)));
            // One entry that is not an accessibility object refuses the whole array, and `out`
            // keeps its old value because it is assigned only after the loop.
            if (!element)
                return false;
            elements.push_back(element->element);
        }
        out = std::move(elements);
    } else {
        return false;
    }
    return true;
}

} // namespace standin::detail
