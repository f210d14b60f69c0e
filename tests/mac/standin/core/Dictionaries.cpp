/*
 * Stores key and value pointers as pairs and searches them from the front on each lookup. Creation
 * joins the two C arrays into pairs, then the constructor retains both sides as their callbacks
 * say, and the destructor undoes this. Keys and values have separate callbacks, so one side may be
 * owned while the other is held as bare pointers.
 */
#include "CollectionCallBacks.h"
#include "Object.h"

#include <CoreFoundation/CFDictionary.h>
#include <utility>
#include <vector>

namespace {

// A small immutable dictionary: pairs in creation order, looked up by the key callbacks.
class Dictionary final : public standin::Object {
public:
    // A NULL callback struct becomes one with no functions: that side is not retained or released,
    // and such keys match by address.
    Dictionary(std::vector<std::pair<const void*, const void*>> made,
               const CFDictionaryKeyCallBacks* keyCallBacks,
               const CFDictionaryValueCallBacks* valueCallBacks)
        : Object(CFDictionaryGetTypeID())
        , pairs(std::move(made))
        , keys(keyCallBacks ? *keyCallBacks : CFDictionaryKeyCallBacks{})
        , values(valueCallBacks ? *valueCallBacks : CFDictionaryValueCallBacks{}) {
        // The bindings refer to the stored pair, so the pointer that retain returns replaces the
        // one passed in.
        for (auto& [key, value] : pairs) {
            if (keys.retain)
                key = keys.retain(kCFAllocatorDefault, key);
            if (values.retain)
                value = values.retain(kCFAllocatorDefault, value);
        }
    }
    ~Dictionary() override {
        for (auto& [key, value] : pairs) {
            if (keys.release)
                keys.release(kCFAllocatorDefault, key);
            if (values.release)
                values.release(kCFAllocatorDefault, value);
        }
    }
    // The first match wins. Keys are not compared with each other on creation, so for keys a, b, a
    // the count is 3 and a lookup of a gives the first value. The stored key is passed to the
    // callback first.
    const void* find(const void* key) const {
        for (const auto& [k, v] : pairs)
            if (keys.equal ? keys.equal(k, key) : k == key)
                return v;
        // A stored NULL value gives the same result as a missing key.
        return nullptr;
    }
    std::string describe() const override {
        return "CFDictionary of " + std::to_string(pairs.size());
    }

    std::vector<std::pair<const void*, const void*>> pairs;
    const CFDictionaryKeyCallBacks keys;
    const CFDictionaryValueCallBacks values;
};

const Dictionary& dictionaryOf(CFDictionaryRef ref, const char* call) {
    return standin::as<Dictionary>(ref, call, CFDictionaryGetTypeID());
}

} // namespace

extern "C" {

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {
    0,       standin::retainValue, standin::releaseValue,
    nullptr, standin::equalValues, standin::hashValue};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {
    0, standin::retainValue, standin::releaseValue, nullptr, standin::equalValues};

CFTypeID CFDictionaryGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFDictionary");
    return id;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void** keys, const void** values,
                                   CFIndex numValues, const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    if (allocator != kCFAllocatorDefault || numValues < 0 || (numValues > 0 && (!keys || !values)))
        standin::fail("CFDictionaryCreate", "bad allocator, keys or values");
    std::vector<std::pair<const void*, const void*>> pairs;
    for (CFIndex i = 0; i < numValues; ++i)
        pairs.emplace_back(keys[i], values[i]);
    return static_cast<CFDictionaryRef>(
        standin::create<Dictionary>(std::move(pairs), keyCallBacks, valueCallBacks));
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    return CFIndex(dictionaryOf(theDict, "CFDictionaryGetCount").pairs.size());
}

// The value is borrowed from the dictionary; a caller that keeps it longer must retain it.
const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    return dictionaryOf(theDict, "CFDictionaryGetValue").find(key);
}

} // extern "C"
