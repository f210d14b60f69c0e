/*
 * Keeps power assertions in a process-wide table, so that code using the IOKit calls can be
 * checked for what it holds and releases. Creating adds an entry under a new identifier, releasing
 * removes it, and the two queries report what is still held and how many releases matched nothing.
 * One mutex guards the entries, the next identifier and the counter.
 */
#include "Object.h"
#include "StandinPower.h"
#include "Text.h"

#include <IOKit/pwr_mgt/IOPMLib.h>
#include <map>
#include <mutex>

namespace {

using standin::textOf;

struct Held {
    CFStringRef type; // retained
    CFStringRef name; // retained: an assertion never released leaves live objects behind
};

struct Table {
    std::mutex mutex;
    std::map<IOPMAssertionID, Held> held;
    IOPMAssertionID next = 1;
    int stray = 0;
};

Table& table() {
    static Table t;
    return t;
}

} // namespace

extern "C" {

IOReturn IOPMAssertionCreateWithName(CFStringRef AssertionType, IOPMAssertionLevel AssertionLevel,
                                     CFStringRef AssertionName, IOPMAssertionID* AssertionID) {
    const char* call = "IOPMAssertionCreateWithName";
    standin::as<standin::Object>(AssertionType, call, CFStringGetTypeID());
    standin::as<standin::Object>(AssertionName, call, CFStringGetTypeID());
    if (!AssertionID)
        standin::fail(call, "no place for the assertion's identifier");
    // Arguments are checked before the table is touched: a refused call uses up no identifier and
    // leaves *AssertionID as it was.
    if (!CFEqual(AssertionType, kIOPMAssertionTypePreventUserIdleSystemSleep) ||
        (AssertionLevel != kIOPMAssertionLevelOn && AssertionLevel != kIOPMAssertionLevelOff))
        return kIOReturnBadArgument;
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    *AssertionID = t.next++;
    t.held[*AssertionID] = {static_cast<CFStringRef>(CFRetain(AssertionType)),
                            static_cast<CFStringRef>(CFRetain(AssertionName))};
    return kIOReturnSuccess;
}

IOReturn IOPMAssertionRelease(IOPMAssertionID AssertionID) {
    // Filled under the lock and released after it, so the mutex is not held during the CFRelease
    // calls.
    Held released{};
    {
        Table& t = table();
        const std::lock_guard lock(t.mutex);
        const auto found = t.held.find(AssertionID);
        if (found == t.held.end()) {
            // Releasing the same identifier twice lands here the second time, because the first
            // release erased the entry.
            ++t.stray;
            return kIOReturnNotFound;
        }
        released = found->second;
        t.held.erase(found);
    }
    CFRelease(released.type);
    CFRelease(released.name);
    return kIOReturnSuccess;
}

} // extern "C"

namespace standin {

// Copies the texts out under the lock, in ascending order of identifier, so the result stays valid
// after a later release.
std::vector<Assertion> activeAssertions() {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    std::vector<Assertion> active;
    for (const auto& [id, held] : t.held)
        active.push_back({textOf(held.type), textOf(held.name)});
    return active;
}

int strayReleases() {
    Table& t = table();
    const std::lock_guard lock(t.mutex);
    return t.stray;
}

} // namespace standin
