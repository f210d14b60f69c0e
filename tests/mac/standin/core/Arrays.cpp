/*
 * Keeps a fixed list of pointers and applies the caller's callbacks to them: retain on creation,
 * release on freeing, equal on comparison. CFArrayCreate copies the pointers out of the C array,
 * so the caller may reuse that memory at once. The count and index calls go through arrayOf, which
 * aborts on NULL, a dead reference or another type.
 */
#include "CollectionCallBacks.h"
#include "Object.h"

#include <CoreFoundation/CFArray.h>
#include <vector>

namespace {

// Holds its values as its callbacks say: with kCFTypeArrayCallBacks it owns a reference to each
// from creation until it is freed.
class Array final : public standin::Object {
public:
    // The callbacks are copied, so the caller's struct need not outlive the array. Without them
    // the pointers are neither retained nor released, and compare by address.
    Array(std::vector<const void*> made, const CFArrayCallBacks* given)
        : Object(CFArrayGetTypeID())
        , values(std::move(made))
        , callBacks(given ? *given : CFArrayCallBacks{0, nullptr, nullptr, nullptr, nullptr}) {
        // What retain returns is what gets stored and later released, so the loop needs a
        // reference to each element.
        if (callBacks.retain)
            for (const void*& value : values)
                value = callBacks.retain(kCFAllocatorDefault, value);
    }
    ~Array() override {
        if (callBacks.release)
            for (const void* value : values)
                callBacks.release(kCFAllocatorDefault, value);
    }
    bool equals(const Object& other) const override {
        const auto& that = static_cast<const Array&>(other);
        if (values.size() != that.values.size())
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool same = callBacks.equal ? callBacks.equal(values[i], that.values[i])
                                              : values[i] == that.values[i];
            if (!same)
                return false;
        }
        return true;
    }
    // Equal arrays have equal lengths, so the length will do as a hash; two different arrays of 3
    // values share the hash 3.
    CFHashCode hash() const override { return values.size(); }
    std::string describe() const override { return "CFArray of " + std::to_string(values.size()); }

    std::vector<const void*> values;
    const CFArrayCallBacks callBacks;
};

const Array& arrayOf(CFArrayRef ref, const char* call) {
    return standin::as<Array>(ref, call, CFArrayGetTypeID());
}

} // namespace

extern "C" {

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, standin::retainValue, standin::releaseValue,
                                                nullptr, standin::equalValues};

CFTypeID CFArrayGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFArray");
    return id;
}

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    if (allocator != kCFAllocatorDefault || numValues < 0 || (numValues > 0 && !values))
        standin::fail("CFArrayCreate", "bad allocator or values");
    std::vector<const void*> kept(values, values + numValues);
    return static_cast<CFArrayRef>(standin::create<Array>(std::move(kept), callBacks));
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    return CFIndex(arrayOf(theArray, "CFArrayGetCount").values.size());
}

// The value is borrowed: it is not retained here, so a caller that needs it after the array is
// freed must retain it. With 3 values the valid indexes are 0 to 2.
const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    const Array& array = arrayOf(theArray, "CFArrayGetValueAtIndex");
    if (idx < 0 || std::size_t(idx) >= array.values.size())
        standin::fail("CFArrayGetValueAtIndex", "index out of bounds");
    return array.values[std::size_t(idx)];
}

} // extern "C"
