/*
 * Tracks each live object and its reference count in one table behind one mutex, and builds
 * retain, release, equality and hashing on it. An object enters through adopt with one reference
 * and leaves when CFRelease takes the last one, which also deletes it. Constants enter through
 * adoptConstant or are converted by makeConstant, and keep their first reference for good. The
 * mutex is not recursive, so code holding it must not call anything that takes it again.
 */
#include "Object.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace standin {
namespace {

struct Entry {
    CFIndex references = 1;
    bool constant = false;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<const Object*, Entry> objects;
    // Slot 0 is taken, so the first registered type gets identifier 1 and zero never names a
    // registered type.
    std::vector<std::string> typeNames{"(no type)"};
    std::size_t created = 0;
    std::size_t released = 0;
};

// Never destroyed: objects released during static destruction still find it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

// References are made from an Object pointer, so the cast back from void must name Object too; as
// goes on to the derived type.
const Object* asObject(CFTypeRef ref) {
    return static_cast<const Object*>(ref);
}

} // namespace

std::string Object::describe() const {
    return typeName(type_);
}

CFTypeID registerType(const char* name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.typeNames.emplace_back(name);
    return CFTypeID(r.typeNames.size() - 1);
}

const char* typeName(CFTypeID type) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return type < r.typeNames.size() ? r.typeNames[type].c_str() : "(unknown type)";
}

void fail(const char* call, const std::string& what) {
    std::fprintf(stderr, "Core Foundation stand-in: %s: %s\n", call, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// typeName locks the registry, so the caller must not hold the mutex.
void wrongType(const char* call, CFTypeID expected, CFTypeID found) {
    fail(call, std::string("expected a ") + typeName(expected) + ", got a " + typeName(found));
}

CFTypeRef adopt(Object* object) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects.emplace(object, Entry{});
    ++r.created;
    return object;
}

CFTypeRef adoptConstant(Object* object) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.objects.emplace(object, Entry{1, true});
    return object;
}

CFTypeRef makeConstant(CFTypeRef created) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry& entry = r.objects.at(asObject(created));
    entry.constant = true;
    // adopt counted the object as created, and constants are left out of that total.
    --r.created;
    return created;
}

const Object& object(CFTypeRef ref, const char* call) {
    if (!ref)
        fail(call, "NULL argument");
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The address is looked up before the object is touched, so a dead reference ends in the
    // message and not in a read of freed memory.
    if (!r.objects.contains(asObject(ref)))
        fail(call, "not a live object (released already, or never made)");
    return *asObject(ref);
}

Counts counts() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Counts c{r.created, r.released, 0};
    // An ordinary object counts as 1 however many references it has; a constant counts its
    // surplus, so one with 3 references adds 2.
    for (const auto& [object, entry] : r.objects)
        c.live += entry.constant ? std::size_t(entry.references - 1) : 1;
    return c;
}

std::string describeLive(std::size_t limit) {
    // Pointers are gathered under the lock and described after it, because describe may lock the
    // registry itself, as the base version does through typeName.
    std::vector<const Object*> live;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& [object, entry] : r.objects)
            if (!entry.constant || entry.references > 1)
                live.push_back(object);
    }
    std::string out;
    for (std::size_t i = 0; i < live.size() && i < limit; ++i)
        out += "  " + live[i]->describe() + "\n";
    if (live.size() > limit)
        out += "  ...\n";
    return out;
}

// ---- the polymorphic functions ------------------------------------------------------------

namespace {

// The caller must hold the mutex, and may use the entry only while holding it.
Entry& entryOf(Registry& r, CFTypeRef cf, const char* call) {
    if (!cf)
        fail(call, "NULL argument");
    const auto found = r.objects.find(asObject(cf));
    if (found == r.objects.end())
        fail(call, "over-release or use of a freed object (or of one never made)");
    return found->second;
}

} // namespace
} // namespace standin

extern "C" {

const CFAllocatorRef kCFAllocatorDefault = nullptr;

CFTypeRef CFRetain(CFTypeRef cf) {
    auto& r = standin::registry();
    std::lock_guard lock(r.mutex);
    ++standin::entryOf(r, cf, "CFRetain").references;
    return cf;
}

void CFRelease(CFTypeRef cf) {
    const standin::Object* dying = nullptr;
    {
        auto& r = standin::registry();
        std::lock_guard lock(r.mutex);
        standin::Entry& entry = standin::entryOf(r, cf, "CFRelease");
        const auto* object = standin::asObject(cf);
        if (entry.constant && entry.references == 1)
            standin::fail("CFRelease", "over-release of the constant " + object->describe());
        if (--entry.references == 0) {
            // The entry is erased before the deletion, so the reference already counts as dead
            // while the destructor runs.
            dying = object;
            r.objects.erase(object);
            ++r.released;
        }
    }
    delete dying; // outside the lock: an array releases its elements
}

CFIndex CFGetRetainCount(CFTypeRef cf) {
    auto& r = standin::registry();
    std::lock_guard lock(r.mutex);
    return standin::entryOf(r, cf, "CFGetRetainCount").references;
}

Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2) {
    const standin::Object& a = standin::object(cf1, "CFEqual");
    const standin::Object& b = standin::object(cf2, "CFEqual");
    // Objects of different types are unequal; testing this first lets each equals cast its
    // argument without a check.
    return a.type() == b.type() && a.equals(b);
}

CFHashCode CFHash(CFTypeRef cf) {
    return standin::object(cf, "CFHash").hash();
}

CFTypeID CFGetTypeID(CFTypeRef cf) {
    return standin::object(cf, "CFGetTypeID").type();
}

} // extern "C"
