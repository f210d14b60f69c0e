/*
 * Holds the process-wide State and ties it to one application model at a time. Opening an
 * AccessibilitySession stores a pointer to the model and resets what an earlier session left;
 * application() hands that model to the C functions until the destructor drops it. The model is
 * borrowed and must outlive the session.
 */
#include "Session.h"

#include "Object.h"
#include "State.h"

namespace standin {
namespace detail {

State& state() {
    // Never deleted, so it stays usable while other static objects are destroyed.
    static State* s = new State;
    return *s;
}

ax::Platform& application(const char* call) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (!s.application)
        fail(call, "no application: open a standin::AccessibilitySession first");
    // The lock ends here and does not cover the caller's use of the model.
    return *s.application;
}

} // namespace detail

AccessibilitySession::AccessibilitySession(ax::Platform& application) {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    if (s.application)
        fail("AccessibilitySession", "a session is open already");
    s.application = &application;
    s.hung = false;
    s.waited = 0;
    s.systemWideTimeout = 0;
    s.lastTrusted = false;
    s.bundles.clear();
}

AccessibilitySession::~AccessibilitySession() {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.application = nullptr;
}

void setHung(bool hung) {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.hung = hung;
}

void setApplicationBundle(std::int32_t pid, const QString& path) {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    s.bundles[pid] = path;
}

double waited() {
    detail::State& s = detail::state();
    std::lock_guard lock(s.mutex);
    return s.waited;
}

} // namespace standin
