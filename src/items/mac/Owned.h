#pragma once

#include <CoreFoundation/CoreFoundation.h>
#include <utility>

// Header-only, so that each Mac service builds it over the framework it links.
namespace pelorin::cf {

// One reference to a Core Foundation object that this code owns (a Create or Copy result):
// released exactly once, by the last owner, and never when it is NULL.
template <class Ref> class Owned {
public:
    Owned() = default;
    explicit Owned(Ref adopted)
        : ref_(adopted) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept
        : ref_(std::exchange(other.ref_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        if (this != &other) {
            reset();
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Ref get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    // For a Copy function's out-parameter: what it stores there becomes owned.
    Ref* out() {
        reset();
        return &ref_;
    }
    void reset() {
        if (ref_)
            CFRelease(ref_);
        ref_ = nullptr;
    }

private:
    Ref ref_ = nullptr;
};

} // namespace pelorin::cf
