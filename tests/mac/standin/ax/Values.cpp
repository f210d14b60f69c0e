#include "Objects.h"

namespace {

// Only the error type is modelled: the program reads no geometry.
class AXValue final : public standin::Object {
public:
    explicit AXValue(AXError made)
        : Object(AXValueGetTypeID())
        , error(made) {}
    bool equals(const Object& other) const override {
        return error == static_cast<const AXValue&>(other).error;
    }
    CFHashCode hash() const override { return CFHashCode(error); }
    std::string describe() const override { return "AXValue error " + std::to_string(error); }

    const AXError error;
};

} // namespace

extern "C" {

CFTypeID AXValueGetTypeID(void) {
    // Registered once, on the first call; a second identifier would make the type check in as fail
    // for objects made earlier.
    static const CFTypeID id = standin::registerType("AXValue");
    return id;
}

AXValueRef AXValueCreate(AXValueType theType, const void* valuePtr) {
    if (theType != kAXValueTypeAXError || !valuePtr)
        standin::fail("AXValueCreate", "only kAXValueTypeAXError is modelled");
    return static_cast<AXValueRef>(
        standin::create<AXValue>(*static_cast<const AXError*>(valuePtr)));
}

AXValueType AXValueGetType(AXValueRef value) {
    standin::as<AXValue>(value, "AXValueGetType", AXValueGetTypeID());
    return kAXValueTypeAXError;
}

Boolean AXValueGetValue(AXValueRef value, AXValueType theType, void* valuePtr) {
    const auto& v = standin::as<AXValue>(value, "AXValueGetValue", AXValueGetTypeID());
    if (theType != kAXValueTypeAXError || !valuePtr)
        return false;
    *static_cast<AXError*>(valuePtr) = v.error;
    return true;
}

} // extern "C"
