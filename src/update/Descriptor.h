/*
 * Holds a file descriptor for one owner and closes it on destruction; a negative value means there
 * is nothing to close.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace pelorin::update {

// An open file descriptor, closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(Descriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)) {}
    // Nothing is closed here: the swap hands the old descriptor to `other`, whose destructor
    // closes it.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace pelorin::update
