#pragma once

#include "ax/Element.h"

#include <ApplicationServices/ApplicationServices.h>

namespace ax::mac {

// A handle's payload: one retained AXUIElementRef, released with the last copy of the handle.
// Every read gives a new object for the same element, so handles compare with CFEqual and hash
// with CFHash, never by address.
class RetainedElement final : public ElementPayload {
public:
    enum class Rule { create, get }; // how the reference was obtained
    RetainedElement(AXUIElementRef ref, Rule rule);
    ~RetainedElement() override;
    RetainedElement(const RetainedElement&) = delete;
    RetainedElement& operator=(const RetainedElement&) = delete;

    bool equals(const ElementPayload& other) const override;
    std::size_t hash() const override;
    AXUIElementRef ref() const { return ref_; }

private:
    AXUIElementRef ref_;
};

// Every handle the macOS platform gives is made here; a NULL reference gives a handle that
// answers errorInvalidElement.
Element elementOf(const void* owner, AXUIElementRef ref, RetainedElement::Rule rule);
// The reference a handle of `owner` holds; NULL for any other handle.
AXUIElementRef refOf(const void* owner, const Element& element);

} // namespace ax::mac
