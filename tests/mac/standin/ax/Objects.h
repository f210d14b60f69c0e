#pragma once

#include "Object.h"
#include "Text.h"
#include "ax/Value.h"

#include <ApplicationServices/ApplicationServices.h>

// The stand-in's accessibility objects and the conversions between the model's values and
// Core Foundation objects.
namespace standin::detail {

using standin::textOf;

// An accessibility object: a model element, or the system-wide element. Every copy made by a
// request is a new object; equal objects name the same model element.
class UIElement final : public Object {
public:
    UIElement(ax::Element modelElement, bool isSystemWide);
    bool equals(const Object& other) const override;
    CFHashCode hash() const override;
    std::string describe() const override;

    const ax::Element element;
    const bool systemWide;
    mutable float timeout =
        0; // this object's own messaging time-out (0: none); under the state's mutex
};

const UIElement* uiElementOf(AXUIElementRef ref);
AXUIElementRef makeElement(const ax::Element& element);

// A value as a request returns it (Create rule), or NULL for an absent one. Numbers of the
// attributes that the platform answers with a CFBoolean become kCFBooleanTrue/False.
CFTypeRef toCF(const ax::Value& value, const QString& attribute);
// A value as the model takes it; false for a kind the model cannot hold.
bool fromCF(CFTypeRef value, ax::Value& out);
CFStringRef makeString(const QString& text);

} // namespace standin::detail
