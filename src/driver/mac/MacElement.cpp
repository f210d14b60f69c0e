/*
 * Ties the reference count of an AXUIElementRef to the life of a shared payload. elementOf wraps a
 * reference for one owner and refOf hands it back to that owner.
 */
#include "MacElement.h"

namespace ax::mac {

RetainedElement::RetainedElement(AXUIElementRef ref, Rule rule)
    : ref_(ref) {
    // A create-rule reference already carries the count the destructor releases; a get-rule one is
    // borrowed and needs its own.
    if (rule == Rule::get)
        CFRetain(ref_);
}

RetainedElement::~RetainedElement() {
    CFRelease(ref_);
}

bool RetainedElement::equals(const ElementPayload& other) const {
    // The cast is unchecked, so `other` must be a RetainedElement.
    return CFEqual(ref_, static_cast<const RetainedElement&>(other).ref_);
}

std::size_t RetainedElement::hash() const {
    return std::size_t(CFHash(ref_));
}

Element elementOf(const void* owner, AXUIElementRef ref, RetainedElement::Rule rule) {
    if (!ref)
        return Element(owner, std::shared_ptr<const ElementPayload>());
    return Element(owner, std::make_shared<const RetainedElement>(ref, rule));
}

// The result is borrowed: it lasts while a copy of the handle does.
AXUIElementRef refOf(const void* owner, const Element& element) {
    const auto* retained = element.payload<RetainedElement>(owner);
    return retained ? retained->ref() : nullptr;
}

} // namespace ax::mac
