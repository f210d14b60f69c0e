/*
 * Implements numbers, the two booleans and the null object. CFNumberCreate reads the caller's
 * memory by type into a double, and CFNumberGetValue writes that double back as the type asked for
 * and tells whether it survived. isFloat and sizeOf steer both directions. The booleans and the
 * null object are made once, during static initialization, and shared by the whole process.
 */
#include "Object.h"

#include <CoreFoundation/CFNumber.h>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Integers are kept as 64-bit integers, floating-point types as doubles; CFEqual compares
// values across the two, as documented.
class Number final : public standin::Object {
public:
    Number(CFNumberType made, double madeValue)
        : Object(CFNumberGetTypeID())
        , type(made)
        , value(madeValue) {}
    // Only the value counts, so 1 made as an int equals 1.0 made as a double; hash uses the value
    // alone too, which keeps the hashes of equal numbers equal.
    bool equals(const Object& other) const override {
        return value == static_cast<const Number&>(other).value;
    }
    CFHashCode hash() const override { return std::hash<double>{}(value); }
    std::string describe() const override { return "CFNumber " + std::to_string(value); }

    const CFNumberType type;
    const double value;
};

// Equality stays by identity, which is enough because only the two constants below are made.
class BooleanValue final : public standin::Object {
public:
    explicit BooleanValue(bool made)
        : Object(CFBooleanGetTypeID())
        , value(made) {}
    std::string describe() const override { return value ? "kCFBooleanTrue" : "kCFBooleanFalse"; }
    const bool value;
};

class Null final : public standin::Object {
public:
    Null()
        : Object(CFNullGetTypeID()) {}
    std::string describe() const override { return "kCFNull"; }
};

bool isFloat(CFNumberType type) {
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type ||
           type == kCFNumberFloatType || type == kCFNumberDoubleType ||
           type == kCFNumberCGFloatType;
}

// The size in bytes, with long, CFIndex and CGFloat taken as 64-bit. Zero marks an unsupported
// type, which CFNumberCreate and CFNumberGetValue turn into an abort.
std::size_t sizeOf(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType:
        return 1;
    case kCFNumberSInt16Type:
    case kCFNumberShortType:
        return 2;
    case kCFNumberSInt32Type:
    case kCFNumberIntType:
    case kCFNumberFloat32Type:
    case kCFNumberFloatType:
        return 4;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType:
    case kCFNumberCGFloatType:
        return 8;
    default:
        return 0;
    }
}

// The type must have passed the sizeOf check: an unknown one would fall to the default case and
// read 8 bytes.
double read(CFNumberType type, const void* p) {
    if (isFloat(type))
        return sizeOf(type) == 4 ? double(*static_cast<const float*>(p))
                                 : *static_cast<const double*>(p);
    switch (sizeOf(type)) {
    case 1:
        return *static_cast<const std::int8_t*>(p);
    case 2:
        return *static_cast<const std::int16_t*>(p);
    case 4:
        return *static_cast<const std::int32_t*>(p);
    default:
        return double(*static_cast<const std::int64_t*>(p));
    }
}

// Stores `value` as `type`; false when that loses information.
bool write(double value, CFNumberType type, void* p) {
    if (isFloat(type)) {
        if (sizeOf(type) == 4) {
            // 0.5 comes back unchanged and gives true; 0.1 is rounded to the nearest float and
            // gives false.
            const float f = float(value);
            std::memcpy(p, &f, 4);
            return double(f) == value;
        }
        std::memcpy(p, &value, 8);
        return true;
    }
    // Integer types drop the fraction toward zero: 2.5 is stored as 2 and reported as inexact.
    const auto whole = std::int64_t(std::trunc(value));
    bool exact = double(whole) == value;
    switch (sizeOf(type)) {
    case 1: {
        // The narrowed value is stored even when it does not fit: 300 becomes 44 here, differs
        // from whole and gives false.
        const auto v = std::int8_t(whole);
        std::memcpy(p, &v, 1);
        return exact && v == whole;
    }
    case 2: {
        const auto v = std::int16_t(whole);
        std::memcpy(p, &v, 2);
        return exact && v == whole;
    }
    case 4: {
        const auto v = std::int32_t(whole);
        std::memcpy(p, &v, 4);
        return exact && v == whole;
    }
    default:
        std::memcpy(p, &whole, 8);
        return exact;
    }
}

const Number& numberOf(CFNumberRef ref, const char* call) {
    return standin::as<Number>(ref, call, CFNumberGetTypeID());
}

} // namespace

extern "C" {

CFTypeID CFBooleanGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFBoolean");
    return id;
}

CFTypeID CFNumberGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFNumber");
    return id;
}

CFTypeID CFNullGetTypeID(void) {
    static const CFTypeID id = standin::registerType("CFNull");
    return id;
}

// adoptConstant keeps the first reference for the process, so the pointers stay valid and can be
// compared directly. The type getters and the registry set themselves up on first use, so this
// works during static initialization.
const CFBooleanRef kCFBooleanTrue =
    static_cast<CFBooleanRef>(standin::adoptConstant(new BooleanValue(true)));
const CFBooleanRef kCFBooleanFalse =
    static_cast<CFBooleanRef>(standin::adoptConstant(new BooleanValue(false)));
const CFNullRef kCFNull = static_cast<CFNullRef>(standin::adoptConstant(new Null));

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    return standin::as<BooleanValue>(boolean, "CFBooleanGetValue", CFBooleanGetTypeID()).value;
}

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType, const void* valuePtr) {
    if (allocator != kCFAllocatorDefault || !valuePtr || sizeOf(theType) == 0)
        standin::fail("CFNumberCreate", "bad allocator, type or value pointer");
    return static_cast<CFNumberRef>(standin::create<Number>(theType, read(theType, valuePtr)));
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    return numberOf(number, "CFNumberGetType").type;
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    return isFloat(numberOf(number, "CFNumberIsFloatType").type);
}

// The requested type need not be the one the number was made with: an int 7 can be read as the
// double 7.0.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    const Number& n = numberOf(number, "CFNumberGetValue");
    if (!valuePtr || sizeOf(theType) == 0)
        standin::fail("CFNumberGetValue", "bad type or value pointer");
    return write(n.value, theType, valuePtr);
}

} // extern "C"
