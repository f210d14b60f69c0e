#pragma once

#include <CoreFoundation/CFBase.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// The stand-in's object model, for the files that implement its types. Every object is counted
// from creation to its last release; a release past zero, a NULL argument or an object of the
// wrong type aborts with the name of the call, as the real framework would crash there.
namespace standin {

// The base of every stand-in object. Equality and hash default to identity.
class Object {
public:
    explicit Object(CFTypeID type)
        : type_(type) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    CFTypeID type() const { return type_; }
    virtual bool equals(const Object& other) const { return this == &other; }
    virtual CFHashCode hash() const { return CFHashCode(reinterpret_cast<std::uintptr_t>(this)); }
    // For messages about live objects.
    virtual std::string describe() const;

private:
    CFTypeID type_;
};

// A new type identifier with a name for messages ("CFString").
CFTypeID registerType(const char* name);
const char* typeName(CFTypeID type);

// Takes ownership of a newly made object: it is live with one reference (the Create rule).
CFTypeRef adopt(Object* object);
template <class T, class... Args> CFTypeRef create(Args&&... args) {
    return adopt(new T(std::forward<Args>(args)...));
}
// A process-wide constant (kCFBooleanTrue…): never freed, but its retains and releases must
// balance, so a leaked or over-released constant is caught like any other object.
CFTypeRef adoptConstant(Object* object);

[[noreturn]] void wrongType(const char* call, CFTypeID expected, CFTypeID found);
// Turns a newly created object into such a constant (for named constants of other services).
CFTypeRef makeConstant(CFTypeRef created);

// The live object behind a reference; aborts naming `call` for NULL or a dead reference.
const Object& object(CFTypeRef ref, const char* call);
// The same, of one type; aborts naming `call` and both types otherwise.
template <class T> const T& as(CFTypeRef ref, const char* call, CFTypeID expected) {
    const Object& found = object(ref, call);
    if (found.type() != expected)
        wrongType(call, expected, found.type());
    return static_cast<const T&>(found);
}
// Prints "Core Foundation stand-in: <call>: <what>" and aborts.
[[noreturn]] void fail(const char* call, const std::string& what);

struct Counts {
    std::size_t created = 0;  // objects made (constants excluded)
    std::size_t released = 0; // objects freed by their last release
    std::size_t live = 0;     // objects alive plus unbalanced retains of constants
};
Counts counts();
// One line per live object (at most `limit`), for a failing test's message.
std::string describeLive(std::size_t limit = 20);

} // namespace standin
