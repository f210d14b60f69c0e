#pragma once

// ThreadSanitizer sees only the synchronisation of instrumented code. Qt's event queue and
// QThread's join synchronise inside QtCore, which is not instrumented, so the hand-offs this
// program makes through them are announced here: `handingOn` where one thread passes its work
// on, `takingOver` where the other picks it up. Without the sanitizer both are nothing.
#if defined(__SANITIZE_THREAD__)
#define PELORIN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELORIN_THREAD_SANITIZER 1
#endif
#endif

#ifdef PELORIN_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace pelorin {

inline void handingOn([[maybe_unused]] const void* token) {
#ifdef PELORIN_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void takingOver([[maybe_unused]] const void* token) {
#ifdef PELORIN_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

} // namespace pelorin
